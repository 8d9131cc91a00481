// Scene documents (the arena the loader reads scene files into): the same
// values as the general reader gives, the same faults, and values read from
// them into fields as the general reader reads them.
#include "engine/scene/scene.hpp"
#include "tests/scene/classes.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using eng::Json;
using st::Recorder;

// Each text goes through both readers, and the arena's tree is turned back into the general form
// to be compared. The general reader is the reference, so no expected values are spelled out.
TEST(SceneDocument, HoldsWhatTheGeneralReaderReads) {
  // The number row sits on the edges of the integer kinds: 18446744073709551615 is the largest
  // unsigned 64-bit value and 18446744073709551616 no longer fits, while -9223372036854775808 is
  // the smallest signed one. The string rows cover escapes, a surrogate pair and a key that must
  // itself be decoded.
  const char* docs[] = {
      "{}",
      "[]",
      " {\"a\": 1, \"b\": [true, false, null], \"c\": {\"d\": \"e\", \"empty\": \"\", \"none\": {}, \"no\": []}} ",
      "[0, -0, 12, -7, 1.5, -2.25e3, 1E-2, 18446744073709551615, -9223372036854775808, 18446744073709551616]",
      R"(["plain", "quote \" backslash \\ slash \/", "\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "caf\u00e9 \"x\" long enough to leave the small buffer"])",
      "{\"order\": 1, \"keeps\": 2, \"keys\": 3, \"as\": 4, \"written\": 5, \"k\\u00e9y\": 6}",
      "\"just a string\"",
      "3",
      "[[[[[[[[[[1]]]]]]]]]]",
  };
  for (const char* d : docs) {
    SCOPED_TRACE(d);
    eng::SceneReport report;
    std::optional<eng::Document> doc = eng::parse_document(d, "t.json", report);
    // An assertion, because the document is dereferenced just below.
    ASSERT_TRUE(doc) << report.to_string();
    const Json general = Json::parse(d);
    const Json mine = eng::to_json(doc->root());
    // The dumped text is compared beside the values because it also shows how a number is written,
    // such as 5 against 5.0.
    EXPECT_EQ(mine.dump(), general.dump());
    EXPECT_EQ(mine, general);
    // The second way into the arena: a document converted from the general value must give the
    // same text as one parsed from the file.
    EXPECT_EQ(eng::to_json(eng::to_document(general).root()).dump(), general.dump());
    EXPECT_EQ(eng::json_kind(doc->root()), eng::json_kind(general));
  }
  // Integer kinds as the general reader has them; members found by key.
  eng::SceneReport report;
  eng::Document doc = *eng::parse_document("{\"n\": [5, -5, 5.0], \"s\": \"x\"}", "t.json", report);
  const eng::DocNode& n = *doc.root().find("n");
  // The kind follows the spelling, not the value: 5 is unsigned, -5 is signed, and 5.0 is a float
  // although it is whole.
  EXPECT_TRUE(n[0].is_number_unsigned());
  EXPECT_TRUE(n[1].is_number_integer() && !n[1].is_number_unsigned());
  EXPECT_TRUE(n[2].is_number_float());
  EXPECT_EQ(doc.root().find("s")->string(), "x");
  EXPECT_EQ(doc.root().find("t"), nullptr);
  EXPECT_EQ(n.find("n"), nullptr);  // not an object
}

TEST(SceneDocument, MalformedTextIsReportedAsTheJsonReaderReportsIt) {
  // In order: empty text, a repeated key, a trailing comma, a missing colon, text after the end, a
  // raw tab inside a string, an unknown escape, an open string, no digit after the point, half a
  // surrogate pair, bytes that are not UTF-8, and a three-byte character cut after two.
  const char* texts[] = {"", "{\"a\": 1,\n \"a\": 2}", "[1, 2,]", "{\"a\" 1}", "{\"a\": 1}\n}", "[\"tab\there\"]",
                         "[\"\\q\"]", "[\"open", "[1.]", "[\"\\ud800\"]", "{\"na\xff\xffme\": 1}", "[\"\xe4\xb8\"]"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    // Two reports, so that the readers' messages can be compared whole, positions included.
    eng::SceneReport general, mine;
    EXPECT_FALSE(eng::parse_json(t, "t.json", general));
    EXPECT_FALSE(eng::parse_document(t, "t.json", mine));
    EXPECT_EQ(mine.to_string(), general.to_string());
    // Without this, two empty reports would pass as equal.
    EXPECT_NE(mine.to_string(), "");
  }
  // Nesting has to end in a fault at a depth limit; 100000 open brackets would otherwise be
  // followed all the way down.
  std::string deep(100000, '[');
  eng::SceneReport report;
  EXPECT_FALSE(eng::parse_document(deep, "t.json", report));
  EXPECT_EQ(report.faults.at(0).message, "malformed JSON: nested too deeply");
}

// Loads a small scene of four objects into the fixture's world and hands the faults back as text.
// A test that loads several scenes clears the world's objects in between, since by_name returns
// the first match and would find an object of the earlier scene.
class SceneValuesTest : public test::WorldFixture {
 protected:
  // Done before any scene is read, because the reader finds "Recorder" and "Marker" by their
  // registered names.
  SceneValuesTest() { st::register_test_classes(); }

  // Object 1 "A" takes `fields` for its Recorder and `placement` among its
  // keys; 2 "B" has a Recorder, 3 "C" only a Marker, and 4 "D" is written
  // last (a forward reference).
  std::string scene(const std::string& fields, const std::string& placement) {
    return fmt::format(R"({{"objects": [
{{"id": 1, "name": "A"{}, "components": [{{"type": "Recorder", "fields": {{{}}}}}]}},
{{"id": 2, "name": "B", "components": [{{"type": "Recorder"}}]}},
{{"id": 3, "name": "C", "components": [{{"type": "Marker"}}]}},
{{"id": 4, "name": "D", "parent": 2}}
]}})",
                       placement.empty() ? "" : ", " + placement, fields);
  }
  // The faults of reading it, located; the scene is built when there are none.
  std::string load(const std::string& text) {
    eng::SceneReport report;
    data = eng::read_scene_text(text, "v.scene.json", shared, report);
    // The reader gives null when there are faults, so a faulty text never reaches the world.
    if (data) eng::build_scene(world, *data);
    // Adds the line, the column and the object to each fault. The key must be the file name given
    // to the reader, and the text the very one that was read.
    eng::locate_faults(report, {{"v.scene.json", text}});
    return report.to_string();
  }
  eng::GameObject* by_name(const std::string& name) {
    for (eng::GameObject* o : world.objects())
      if (o->name == name) return o;
    return nullptr;
  }

  eng::AssetLibrary shared;
  std::unique_ptr<eng::SceneData> data;
};

TEST_F(SceneValuesTest, FieldValuesReadAsTheGeneralReaderReadsThem) {
  struct Case {
    const char* fields;
    const char* fault;  // "" for a sound value
    int column = 71;    // of the first field, or of an array's element
  };
  // Integers are tried at both ends of the 32-bit range and one step past each. A whole 3.0 is
  // accepted for an integer field, but 4.0 is refused as an object id. References are tried as an
  // id, as 0 or null for empty, as a path, and as an object with a component index.
  const Case cases[] = {
      {R"("value": 2147483647)", ""},
      {R"("value": -2147483648)", ""},
      {R"("value": 3.0)", ""},
      {R"("value": 2147483648)", "value (object 1 \"A\"): integer 2147483648 out of 32-bit range"},
      {R"("value": -2147483649)", "value (object 1 \"A\"): integer -2147483649 out of 32-bit range"},
      {R"("value": 3.5)", "value (object 1 \"A\"): expected an integer, got a number"},
      {R"("value": "3")", "value (object 1 \"A\"): expected an integer, got a string"},
      {R"("note": "caf\u00e9")", ""},
      {R"("note": 5)", "note (object 1 \"A\"): expected a string, got an integer"},
      {R"("other": 4, "partner": 2)", ""},
      {R"("other": 0, "partner": null)", ""},
      {R"("other": {"path": "/B/D"}, "partner": {"object": 2, "index": 0})", ""},
      {R"("other": 99)", "other (object 1 \"A\"): dangling reference: no object with id 99"},
      {R"("other": -4)", "other (object 1 \"A\"): expected an object id (or {\"object\": id, \"index\": n}) or null, got an integer"},
      {R"("other": 4.0)", "other (object 1 \"A\"): expected an object id (or {\"object\": id, \"index\": n}) or null, got a number"},
      {R"("partner": 3)", "partner (object 1 \"A\"): object 3 ('C') has no Recorder component"},
      {R"("partner": {"object": 2, "index": 1})", "partner (object 1 \"A\"): object 2 ('B') has no Recorder component at index 1"},
      {R"("list": [4, null, 0, 2])", ""},
      {R"("list": [4, "x", 99])", "list[1] (object 1 \"A\"): expected an object id (or {\"object\": id, \"index\": n}) or null, got a string",
       83},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    world.clear_objects();
    const std::string faults = load(scene(c.fields, ""));
    if (*c.fault) {
      // Only the first fault is compared. The last case has a second one, the dangling 99, which
      // comes after the element of the wrong type.
      EXPECT_EQ(faults.substr(0, faults.find('\n')),
                fmt::format("v.scene.json:2:{}: objects[0].components[0].fields.{}", c.column, c.fault));
      continue;
    }
    ASSERT_EQ(faults, "");
    auto* r = by_name("A")->get_component<Recorder>();
    auto* b = by_name("B")->get_component<Recorder>();
    const Json fields = Json::parse(std::string("{") + c.fields + "}");
    // The one negative sound value is -2147483648, so a negative sign stands for INT32_MIN. The
    // others convert directly, 3.0 giving 3.
    if (fields.contains("value")) { EXPECT_EQ(r->value, fields["value"].get<double>() < 0 ? INT32_MIN : fields["value"].get<int>()); }
    if (fields.contains("note")) { EXPECT_EQ(r->note, fields["note"].get<std::string>()); }
    // Id 4 and the path "/B/D" both lead to D, which is a child of B; 0 leads to nothing.
    if (fields.contains("other")) { EXPECT_EQ(r->other.get(), fields["other"] == 0 ? nullptr : by_name("D")); }
    if (fields.contains("partner")) { EXPECT_EQ(r->partner.get(), fields["partner"].is_null() ? nullptr : b); }
    if (fields.contains("list")) {
      // Empty entries keep their places: [4, null, 0, 2] gives four elements, the middle two null.
      ASSERT_EQ(r->list.size(), 4u);
      EXPECT_EQ(r->list[0].get(), by_name("D"));
      EXPECT_EQ(r->list[1].get(), nullptr);
      EXPECT_EQ(r->list[2].get(), nullptr);
      EXPECT_EQ(r->list[3].get(), by_name("B"));
    }
  }
}

TEST_F(SceneValuesTest, PlacementsReadAsTheGeneralReaderReadsThem) {
  struct Case {
    const char* placement;
    const char* fault;  // "" for a sound value
  };
  // Three rotation numbers are angles in degrees, four are a quaternion with w last. 0.7071068 is
  // the sine and cosine of 45 degrees, half the turn, so the second case is also 90 degrees about
  // y.
  const Case cases[] = {
      {R"("position": [1, -2, 3.5], "rotation": [0, 90, 0], "scale": [2, 2, 2])", ""},
      {R"("rotation": [0, 0.7071068, 0, 0.7071068])", ""},
      {R"("position": [1, 2])", "objects[0].position (object 1 \"A\"): expected [x, y, z], got an array"},
      {R"("position": [1, "2", 3])", "objects[0].position[1] (object 1 \"A\"): expected a number, got a string"},
      {R"("scale": 2)", "objects[0].scale (object 1 \"A\"): expected [x, y, z], got an integer"},
      {R"("rotation": [0, 0, 0, 0])", "objects[0].rotation (object 1 \"A\"): zero quaternion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    world.clear_objects();
    const std::string faults = load(scene("", c.placement));
    if (*c.fault) {
      const std::string first = faults.substr(0, faults.find('\n'));
      // Searched for inside the line, as the column is not checked here; the leading ": " ties the
      // match to the start of the JSON path.
      EXPECT_NE(first.find(std::string(": ") + c.fault), std::string::npos) << first;
      continue;
    }
    ASSERT_EQ(faults, "");
    eng::Transform& t = by_name("A")->transform();
    // Both sound cases describe the same turn, so one check serves the two spellings.
    EXPECT_NEAR(t.local_euler_angles().y, 90.0f, 1e-3f);
    if (std::string(c.placement).find("position") != std::string::npos) {
      EXPECT_TRUE(eng::math::approximately(t.local_position(), eng::Vec3(1, -2, 3.5f)));
      EXPECT_TRUE(eng::math::approximately(t.local_scale(), eng::Vec3(2)));
    }
  }
}

// Ids far apart and many objects: every reference, parent and duplicate is
// found among them, whichever comes first in the file.
TEST_F(SceneValuesTest, ManyObjectsWithSparseIdsFindEachOther) {
  const int n = 300;
  // Ids start at 2 to the 40th and lie 1000003 apart, so they neither fit in 32 bits nor can serve
  // as indexes: id(0) is 1099511627776 and id(1) is 1099512627779.
  auto id = [](int i) { return (std::uint64_t{1} << 40) + static_cast<std::uint64_t>(i) * 1000003u; };
  std::string objects;
  // Objects come in groups of ten whose last member is the parent: 20 to 28 hang under 29, and 29
  // is a root. References point seven ahead and wrap at the end, so 292 refers to 299 and 293 to
  // 0.
  for (int i = 0; i < n; ++i) {
    // Each object's parent and reference are written after it.
    const std::string parent = i % 10 == 9 ? "" : fmt::format(", \"parent\": {}", id(i / 10 * 10 + 9));
    objects += fmt::format(R"({}{{"id": {}, "name": "o{}"{}, "components": [{{"type": "Recorder", "fields": {{"other": {}, "value": {}}}}}]}})",
                           i ? ",\n" : "", id(i), i, parent, id((i + 7) % n), i);
  }
  ASSERT_EQ(load("{\"objects\": [" + objects + "]}"), "");
  for (int i = 0; i < n; ++i) {
    eng::GameObject* o = by_name(fmt::format("o{}", i));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->file_id, id(i));
    EXPECT_EQ(o->get_component<Recorder>()->other.get(), by_name(fmt::format("o{}", (i + 7) % n)));
    if (i % 10 != 9) { EXPECT_EQ(o->transform().parent(), &by_name(fmt::format("o{}", i / 10 * 10 + 9))->transform()); }
  }
  // A duplicate among them names the first holder of its id.
  world.clear_objects();
  // Appended last, this object has index 300 in the array and repeats the id of objects[123].
  objects += fmt::format(",\n{{\"id\": {}, \"name\": \"again\"}}", id(123));
  const std::string faults = load("{\"objects\": [" + objects + "]}");
  EXPECT_NE(faults.find(fmt::format("objects[{}].id (object {} \"again\"): duplicate id {} (also used by objects[123])", n,
                                    id(123), id(123))),
            std::string::npos)
      << faults;
}

}  // namespace
