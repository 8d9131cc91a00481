// Loading a scene in one visit per object: the objects the check builds are
// the ones that go live, references reach objects written later, faults keep
// their order, and ids of any spread find each other.
#include "engine/scene/scene.hpp"
#include "tests/scene/classes.hpp"

#include <fmt/format.h>

namespace {

using st::Recorder;

class SceneLoadTest : public test::WorldFixture {
 protected:
  SceneLoadTest() {
    st::register_test_classes();
    st::events().clear();
  }
  std::unique_ptr<eng::SceneData> read(const std::string& text, std::string* faults = nullptr) {
    eng::SceneReport report;
    auto data = eng::read_scene_text(text, "load.scene.json", shared, report);
    eng::locate_faults(report, {{"load.scene.json", text}});
    if (faults) {
      *faults = report.to_string();
    } else {
      EXPECT_EQ(report.to_string(), "");
    }
    return data;
  }
  static eng::GameObject* by_name(eng::World& w, const std::string& name) {
    for (eng::GameObject* o : w.objects())
      if (o->name == name) return o;
    return nullptr;
  }
  eng::AssetLibrary shared;
};

// A child written before its parent, references to objects further on, an
// inactive object and a disabled behaviour.
const char* kScene = R"({"objects": [
  {"id": 3, "name": "Hand", "parent": 1, "tag": "Player",
   "components": [{"type": "Recorder", "fields": {"value": 4, "other": 2, "partner": 2,
                                                  "onClick": [{"target": 2, "component": "Recorder", "op": "bump"}]}}]},
  {"id": 1, "name": "Body", "components": [{"type": "Marker", "fields": {"label": "torso"}}]},
  {"id": 2, "name": "Buddy", "components": [{"type": "Recorder", "fields": {"value": 7, "partner": 3}}]},
  {"id": 4, "name": "Asleep", "active": false, "components": [{"type": "Recorder", "enabled": false}]},
  {"id": 5, "name": "Under", "parent": 4, "components": [{"type": "Recorder"}]}
]})";

TEST_F(SceneLoadTest, TheCheckedObjectsGoLiveWithTheirFieldsReferencesAndLifecycle) {
  make("before");
  auto data = read(kScene);
  ASSERT_TRUE(data);
  EXPECT_TRUE(st::events().empty());  // checking runs nothing
  std::vector<eng::GameObject*> roots = eng::build_scene(world, *data);

  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0]->name, "Body");
  EXPECT_EQ(roots[1]->name, "Buddy");
  EXPECT_EQ(roots[2]->name, "Asleep");
  ASSERT_EQ(world.objects().size(), 6u);
  EXPECT_EQ(world.objects()[0]->name, "before");
  for (eng::GameObject* o : world.objects()) {
    EXPECT_EQ(&o->world(), &world);
    EXPECT_EQ(o->scene(), &world.active_scene());
  }
  // Parents are made first, then the rest in file order.
  EXPECT_EQ(world.objects()[1]->name, "Body");
  EXPECT_EQ(world.objects()[2]->name, "Hand");

  eng::GameObject* hand = by_name(world, "Hand");
  eng::GameObject* body = by_name(world, "Body");
  eng::GameObject* buddy = by_name(world, "Buddy");
  ASSERT_TRUE(hand && body && buddy);
  EXPECT_EQ(hand->transform().parent(), &body->transform());
  EXPECT_EQ(body->transform().parent(), nullptr);
  EXPECT_EQ(world.find_with_tag("Player"), hand);
  EXPECT_EQ(world.find("Body/Hand"), hand);
  EXPECT_EQ(body->get_component<st::Marker>()->label, "torso");
  auto* r = hand->get_component<Recorder>();
  auto* b = buddy->get_component<Recorder>();
  EXPECT_EQ(r->value, 4);
  EXPECT_EQ(r->other.get(), buddy);
  EXPECT_EQ(r->partner.get(), b);
  EXPECT_EQ(b->partner.get(), r);
  EXPECT_EQ(r->partner_value_at_awake, 7);  // awake after every field of the load is read
  ASSERT_EQ(r->on_click.calls.size(), 1u);
  r->on_click.calls[0].call();
  EXPECT_EQ(b->bumps, 1);

  // The inactive object and its child stay as the file says, not awake.
  eng::GameObject* asleep = by_name(world, "Asleep");
  eng::GameObject* under = by_name(world, "Under");
  ASSERT_TRUE(asleep && under);
  EXPECT_FALSE(asleep->active_self());
  EXPECT_FALSE(under->active_in_hierarchy());
  EXPECT_FALSE(asleep->get_component<Recorder>()->enabled());
  EXPECT_EQ(std::count(st::events().begin(), st::events().end(), "Hand.awake"), 1);
  EXPECT_EQ(std::count(st::events().begin(), st::events().end(), "Under.awake"), 0);
  asleep->set_active(true);
  EXPECT_EQ(std::count(st::events().begin(), st::events().end(), "Under.awake"), 1);
  EXPECT_EQ(std::count(st::events().begin(), st::events().end(), "Asleep.enable"), 0);

  // The same data built again builds it anew, into any world.
  eng::World other;
  std::vector<eng::GameObject*> again = eng::build_scene(other, *data);
  ASSERT_EQ(again.size(), 3u);
  ASSERT_EQ(other.objects().size(), 5u);
  eng::GameObject* hand2 = by_name(other, "Hand");
  ASSERT_NE(hand2, nullptr);
  EXPECT_NE(hand2, hand);
  EXPECT_EQ(hand2->get_component<Recorder>()->other.get(), by_name(other, "Buddy"));
  EXPECT_EQ(world.objects().size(), 6u);
}

TEST_F(SceneLoadTest, DataReadButNeverBuiltLeavesNothingBehind) {
  {
    auto data = read(kScene);
    ASSERT_TRUE(data);
  }
  EXPECT_TRUE(st::events().empty());
  EXPECT_TRUE(world.objects().empty());
}

// Faults come in the order of the passes (the index, each object made in
// creation order, each object's components, each component's fields in file
// order) though the load visits each object once: here the child is written
// first and is made after its parent.
TEST_F(SceneLoadTest, FaultsKeepTheirOrderWhateverOrderTheObjectsAreMadeIn) {
  make("existing");
  std::string faults;
  auto data = read(R"({"objects": [
  {"id": 1, "name": 10, "parent": 2, "components": [{"type": "Ghost"}, {"type": "Recorder", "fields": {"other": 8, "value": "x", "note": 3}}]},
  {"id": 2, "name": 20, "components": [{"type": "Recorder", "fields": {"partner": 1, "valu": 1, "list": [9]}}, {"type": "Spook"}]},
  {"id": 2}
]})",
                   &faults);
  EXPECT_FALSE(data);
  EXPECT_EQ(faults,
            "load.scene.json:4:4: objects[2].id (object 2): duplicate id 2 (also used by objects[1])\n"
            "load.scene.json:3:13: objects[1].name (object 2): expected a string, got an integer\n"
            "load.scene.json:2:13: objects[0].name (object 1): expected a string, got an integer\n"
            "load.scene.json:2:54: objects[0].components[0].type (object 1): unknown class \"Ghost\"\n"
            "load.scene.json:3:113: objects[1].components[1].type (object 2): unknown class \"Spook\"\n"
            "load.scene.json:2:104: objects[0].components[1].fields.other (object 1): dangling reference: no object with id 8\n"
            "load.scene.json:2:116: objects[0].components[1].fields.value (object 1): expected an integer, got a string\n"
            "load.scene.json:2:130: objects[0].components[1].fields.note (object 1): expected a string, got an integer\n"
            "load.scene.json:3:86: objects[1].components[0].fields.valu (object 2): unknown field \"valu\" of Recorder; did you mean \"value\"?\n"
            "load.scene.json:3:106: objects[1].components[0].fields.list[0] (object 2): dangling reference: no object with id 9\n")
      << faults;
  // The world is as it was.
  ASSERT_EQ(world.objects().size(), 1u);
  EXPECT_EQ(world.objects()[0]->name, "existing");
  EXPECT_TRUE(st::events().empty());
}

// Ids that share their low bits (multiples of a large power of two) and ids
// in far-apart ranges: every reference, parent and duplicate is still found.
TEST_F(SceneLoadTest, IdsOfAnySpreadFindEachOther) {
  for (int spread : {0, 1, 2}) {
    SCOPED_TRACE(spread);
    const int n = 200;
    auto id = [&](int i) -> std::uint64_t {
      switch (spread) {
        case 0: return static_cast<std::uint64_t>(i + 1) << 24;
        case 1: return (i % 2 ? 45000u : 1u) + static_cast<std::uint64_t>(i);
        default: return static_cast<std::uint64_t>(i + 1);
      }
    };
    std::string objects;
    for (int i = 0; i < n; ++i) {
      const std::string parent = i % 10 == 0 ? "" : fmt::format(", \"parent\": {}", id(i / 10 * 10));
      objects += fmt::format(R"({}{{"id": {}, "name": "o{}"{}, "components": [{{"type": "Recorder", "fields": {{"other": {}}}}}]}})",
                             i ? ",\n" : "", id(i), i, parent, id((i * 7 + 3) % n));
    }
    eng::World w;
    auto data = read("{\"objects\": [" + objects + "]}");
    ASSERT_TRUE(data);
    eng::build_scene(w, *data);
    ASSERT_EQ(w.objects().size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      eng::GameObject* o = w.objects()[static_cast<std::size_t>(i)];
      ASSERT_EQ(o->file_id, id(i));
      EXPECT_EQ(o->get_component<Recorder>()->other.get(), w.objects()[static_cast<std::size_t>((i * 7 + 3) % n)]);
      if (i % 10) {
        EXPECT_EQ(o->transform().parent(), &w.objects()[static_cast<std::size_t>(i / 10 * 10)]->transform());
      }
    }
    std::string faults;
    read("{\"objects\": [" + objects + fmt::format(",\n{{\"id\": {}}}]}}", id(150)), &faults);
    EXPECT_NE(faults.find(fmt::format("duplicate id {} (also used by objects[150])", id(150))), std::string::npos) << faults;
  }
}

}  // namespace
