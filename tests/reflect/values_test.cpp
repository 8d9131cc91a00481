// Reading designer values from JSON and writing them back: every field type,
// enumerations by name and by value, and the faults with their paths.
#include "tests/reflect/classes.hpp"
#include "tests/support/fixture.hpp"

#include <nlohmann/json.hpp>

#include <map>

namespace {

using eng::Json;
using rt::Everything;

// Objects by id and assets by name, as a scene loader would give them.
class TestContext final : public eng::ReadContext {
 public:
  // Null stands for an id the scene does not have. Only ids 1 and 2 are listed, so reading 99 into
  // "obj" ends in the dangling reference fault.
  eng::GameObject* object_by_id(std::uint64_t id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }
  // Name and type must both match, and the first match wins. Null is what turns "moon" into an
  // unknown asset fault.
  eng::Asset* asset_by_name(std::string_view name, const eng::TypeInfo& type) override {
    for (eng::Asset* a : assets)
      if (a->name == name && type.asset_matches(a)) return a;
    return nullptr;
  }
  // Neither container owns what it points to: the constructor of the fixture fills them with its
  // own objects and its `sticker` member.
  std::map<std::uint64_t, eng::GameObject*> objects;
  std::vector<eng::Asset*> assets;
};

// Writes a reference as the object's `file_id`. The fixture gives its two objects the same ids
// that TestContext finds them by, so a reference read from 2 is written back as 2.
class IdsByFileId final : public eng::WriteContext {
 public:
  std::uint64_t id_of(const eng::GameObject& o) override { return o.file_id; }
};

// Holds one object with an Everything component (id 1) and a second object (id 2) that the
// reference fields point at. Tests go through read() and write(), which find a field by name and
// work on its address inside `holder`.
class ValuesTest : public test::WorldFixture {
 protected:
  ValuesTest() {
    // Registration comes first, because the class description on the next line is taken from the
    // registry.
    rt::register_test_classes();
    info = eng::Registry::info_of<Everything>();
    holder = make_with<Everything>("holder");
    holder->game_object().file_id = 1;
    other = make("other");
    other->file_id = 2;
    // Two components of one class make the index matter: {"object":2,"index":1} means t2, and
    // index 2 is one past the end. The holder's object has no Target, which gives the fault for
    // plain id 1.
    t1 = other->add_component<rt::Target>();
    t2 = other->add_component<rt::Target>();
    ctx.objects = {{1, &holder->game_object()}, {2, other}};
    sticker.name = "star";
    ctx.assets.push_back(&sticker);
  }
  // Reads `text` into field `field` of the holder.
  void read(const char* field, const std::string& text) {
    // A failed ASSERT returns from this helper only; the calling test goes on to its next line.
    const eng::FieldInfo* f = info->field(field);
    ASSERT_NE(f, nullptr) << field;
    // The field name is the root of the path, so faults inside it read like "stops[1].wait". They
    // collect in `ctx` until a test clears them.
    eng::read_value(*f->type, f->address(holder), Json::parse(text), field, ctx);
  }
  Json write(const char* field) {
    // The name must be a registered field, since the result is used unchecked here. The callers
    // pass one they have just read.
    const eng::FieldInfo* f = info->field(field);
    return eng::write_value(*f->type, f->address(holder), &ids);
  }
  // One line per fault. Comparing the whole string therefore also catches an extra fault, and an
  // empty string means there was none.
  std::string faults() const {
    std::string out;
    for (const eng::Fault& f : ctx.faults) out += f.path + ": " + f.message + "\n";
    return out;
  }

  const eng::ClassInfo* info = nullptr;
  Everything* holder = nullptr;
  eng::GameObject* other = nullptr;
  rt::Target* t1 = nullptr;
  rt::Target* t2 = nullptr;
  rt::Sticker sticker;
  TestContext ctx;
  IdsByFileId ids;
};

// Each row is read into the holder, then written from it. Rows with a third entry have more than
// one accepted spelling and come back in a single form.
TEST_F(ValuesTest, EveryFieldTypeReadsAndWritesBack) {
  struct Case {
    const char* field;
    const char* text;
    const char* written;  // null: as read
  };
  // Examples of the written form: 3.0 becomes 3, the value 7 becomes "Sleepy", a quaternion of
  // four numbers becomes three angles, and a colour of three channels gains alpha 1.
  const Case cases[] = {
      {"b", "false", nullptr},
      {"i", "-12", nullptr},
      {"i", "3.0", "3"},
      {"f", "0.25", nullptr},
      {"s", "\"a b\"", nullptr},
      {"mood", "\"Sleepy\"", nullptr},
      {"mood", "3", "\"Angry\""},
      {"v2", "[1,-2]", nullptr},
      {"v3", "[1,2.5,-3]", nullptr},
      {"q", "[0,90,0]", nullptr},
      {"q", "[0,0,0,1]", "[0,0,0]"},
      {"c", "[0,0.5,1]", "[0,0.5,1,1]"},
      {"c", "\"#FF000080\"", nullptr},
      {"obj", "2", nullptr},
      {"obj", "null", nullptr},
      {"obj", "0", "null"},
      {"xform", "2", nullptr},
      {"target", "2", nullptr},
      {"target", "{\"object\":2,\"index\":1}", nullptr},
      {"sticker", "\"star\"", nullptr},
      {"sticker", "\"\"", "null"},
      {"floats", "[]", nullptr},
      {"floats", "[1,2.5]", nullptr},
      {"bools", "[true,false,true]", nullptr},
      {"moods", "[\"Calm\",7]", "[\"Calm\",\"Sleepy\"]"},
      {"objs", "[1,null,2]", nullptr},
      {"stops", "[{\"label\":\"x\",\"wait\":2,\"mood\":\"Angry\",\"marker\":2,\"codes\":[4,5]}]", nullptr},
      {"stop", "{\"label\":\"only\"}", "{\"label\":\"only\",\"wait\":1,\"mood\":\"Calm\",\"marker\":null,\"codes\":[]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.text);
    read(c.field, c.text);
    EXPECT_EQ(faults(), "");
    // Cleared so that a fault in one row is not reported again by the rows after it.
    ctx.faults.clear();
    Json expected = Json::parse(c.written ? c.written : c.text);
    Json got = write(c.field);
    if (std::string(c.field) == "c") {
      // Colours are written as numbers; compare channel by channel.
      if (expected.is_string()) expected = Json::array({1, 0, 0, 128.0 / 255.0});
      // The size is checked before the loop indexes four channels. For "#FF000080" the last one is
      // 0x80, so 128/255 or about 0.502.
      ASSERT_EQ(got.size(), 4u);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k].get<double>(), expected[k].get<double>(), 1e-6);
    } else if (std::string(c.field) == "q") {
      // The angles have been through a quaternion and back, so they are compared with a tolerance
      // instead of as text.
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k].get<double>(), expected[k].get<double>(), 1e-3);
    } else {
      // Text is stricter than comparing the Json values, where 3 and 3.0 count as equal.
      EXPECT_EQ(got.dump(), expected.dump());
    }
  }
  // The rows above prove only that the JSON survives. These reads check which component the
  // reference really reached; the index counts from zero, so 1 is the second Target.
  read("target", "{\"object\":2,\"index\":1}");
  EXPECT_EQ(holder->target.get(), t2);
  read("xform", "2");
  EXPECT_EQ(holder->xform.get(), &other->transform());
}

TEST_F(ValuesTest, EnumerationsByNameAndByValue) {
  struct Case {
    const char* text;
    rt::Mood value;
    const char* fault;
  };
  // 4294967299 is 2^32 + 3. Cut to 32 bits it would be 3, a valid Angry, so the fault shows that
  // the full number is checked.
  const Case cases[] = {
      {"\"Calm\"", rt::Mood::Calm, ""},
      {"\"Sleepy\"", rt::Mood::Sleepy, ""},
      {"3", rt::Mood::Angry, ""},
      {"7", rt::Mood::Sleepy, ""},
      {"\"calm\"", rt::Mood::Angry, "mood: unknown Mood value \"calm\" (one of: Calm, Angry, Sleepy); did you mean \"Calm\"?\n"},
      {"5", rt::Mood::Angry, "mood: Mood has no value 5\n"},
      {"4294967299", rt::Mood::Angry, "mood: Mood has no value 4294967299\n"},
      {"true", rt::Mood::Angry, "mood: expected an enumeration name or value, got a boolean\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every row starts from Angry, so the "calm" row also shows that a faulty read leaves the old
    // value alone.
    holder->mood = rt::Mood::Angry;
    ctx.faults.clear();
    read("mood", c.text);
    EXPECT_EQ(faults(), c.fault);
    EXPECT_EQ(holder->mood, c.value);
  }
}

TEST_F(ValuesTest, FaultsNameThePathAndWhatIsWrong) {
  struct Case {
    const char* field;
    const char* text;
    const char* fault;
  };
  // Paths grow by ".name" for a field and "[n]" for an element. An index of 4294967296 is 2^32,
  // which would wrap to the valid index 0 if it were narrowed before the range check.
  const Case cases[] = {
      {"b", "1", "b: expected a boolean, got an integer"},
      {"i", "\"7\"", "i: expected an integer, got a string"},
      {"i", "2.5", "i: expected an integer, got a number"},
      // Out of range is a fault whatever the number's form (a float is never cast out of range,
      // an unsigned never wraps to a negative).
      {"i", "3000000000", "i: integer 3000000000 out of 32-bit range"},
      {"i", "-2147483649", "i: integer -2147483649 out of 32-bit range"},
      {"i", "3e9", "i: integer 3000000000.0 out of 32-bit range"},
      {"i", "-1e30", "i: integer -1e+30 out of 32-bit range"},
      {"i", "18446744073709551615", "i: integer 18446744073709551615 out of 32-bit range"},
      {"target", "{\"object\":2,\"index\":4294967296}", "target.index: integer 4294967296 out of 32-bit range"},
      {"f", "null", "f: expected a number, got null"},
      {"s", "5", "s: expected a string, got an integer"},
      {"v3", "[1,2]", "v3: expected [x, y, z], got an array"},
      {"v3", "[1,\"a\",3]", "v3[1]: expected a number, got a string"},
      {"q", "[0,0,0,0]", "q: zero quaternion"},
      {"c", "\"#12345\"", "c: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
      {"c", "\"#GG0000\"", "c: bad hex digit in colour"},
      {"obj", "99", "obj: dangling reference: no object with id 99"},
      {"obj", "\"other\"", "obj: expected an object id (or {\"object\": id, \"index\": n}) or null, got a string"},
      {"target", "1", "target: object 1 ('holder') has no Target component"},
      {"target", "{\"object\":2,\"index\":2}", "target: object 2 ('other') has no Target component at index 2"},
      {"sticker", "\"moon\"", "sticker: unknown Sticker asset \"moon\""},
      {"sticker", "3", "sticker: expected an asset name or null, got an integer"},
      {"floats", "{}", "floats: expected an array, got an object"},
      {"bools", "[true,0]", "bools[1]: expected a boolean, got an integer"},
      {"stops", "[{},{\"wait\":\"long\"}]", "stops[1].wait: expected a number, got a string"},
      {"stop", "{\"lable\":\"x\"}", "stop.lable: unknown field \"lable\" of Stop; did you mean \"label\"?"},
      {"stop", "{\"codes\":[1,2,\"3\"]}", "stop.codes[2]: expected an integer, got a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.text);
    ctx.faults.clear();
    read(c.field, c.text);
    // The added newline matches the one faults() puts after each entry, so exactly one fault is
    // allowed per row.
    EXPECT_EQ(faults(), std::string(c.fault) + "\n");
  }
}

TEST_F(ValuesTest, AssetsReadTheirRecordFieldsIncludingReferencesToOtherAssets) {
  const eng::AssetClassInfo* cls = eng::Registry::global().find_asset("Sticker");
  ASSERT_NE(cls, nullptr);
  std::unique_ptr<eng::Asset> a = cls->create();
  EXPECT_TRUE(cls->is_instance(a.get()));
  // The values go into the record inside the asset, not to the asset pointer itself. "star" is
  // resolved by name through `ctx`, which gives the fixture's own sticker.
  eng::read_value(*cls->fields, cls->record(a.get()), Json::parse(R"({"size": 4, "next": "star"})"), "fields", ctx);
  EXPECT_EQ(faults(), "");
  auto* s = static_cast<rt::Sticker*>(a.get());
  EXPECT_EQ(s->size, 4);
  EXPECT_EQ(s->next.get(), &sticker);
  // No write context is needed here: the record holds a number and an asset, and the asset is
  // written by its name, not by an object id.
  EXPECT_EQ(eng::write_value(*cls->fields, cls->record(a.get()), nullptr).dump(), R"({"size":4,"next":"star"})");
}

}  // namespace
