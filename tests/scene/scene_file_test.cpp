// Scene files: building objects, their hierarchy, components, references and
// bound calls from a file, and saving them back (load, save, load gives the same).
#include "engine/scene/scene.hpp"
#include "tests/scene/classes.hpp"

#include <set>

namespace {

using eng::Json;
using st::Recorder;

// Feeds scene texts through the reader and the builder into the fixture's world, then checks the
// resulting objects, the events their behaviours recorded, and the JSON the saver writes back.
// load() is the way in for the tests: it reads the text into `data`, expects an empty fault
// report, and builds the objects from it. What the tests look at afterwards is the world itself,
// found by object name, and `data`, whose asset library the saving test hands to the saver. The
// larger level text serves the building, saving and fresh id tests.
class SceneFileTest : public test::WorldFixture {
 protected:
  SceneFileTest() {
    st::register_test_classes();
    // The event list is not part of the fixture, so entries left by an earlier test would upset
    // the exact comparisons below.
    st::events().clear();
  }
  // Reads and builds a scene; fails the test on any fault.
  std::vector<eng::GameObject*> load(const std::string& text) {
    eng::SceneReport report;
    // Kept in the fixture and not in a local, because the saving test still needs data->assets
    // after load() has returned.
    data = eng::read_scene_text(text, "test.scene.json", shared, report);
    // ASSERT macros can't be used in a function that returns a value, so a fault is only noted
    // here and the null check below ends the load.
    EXPECT_EQ(report.to_string(), "");
    if (!data) return {};
    return eng::build_scene(world, *data);
  }
  // Finds inactive objects too, such as Buddy; the first match wins, and an unknown name gives
  // null.
  eng::GameObject* by_name(const std::string& name) {
    for (eng::GameObject* o : world.objects())
      if (o->name == name) return o;
    return nullptr;
  }

  eng::AssetLibrary shared;
  std::unique_ptr<eng::SceneData> data;
};

// The order is awkward on purpose of the checks: Arm comes before its parent Player, and "hero"
// before the "paper" it is based on. References appear both as a plain id and as {"object": id},
// and "Empty" holds three ways to write no reference: null, 0 and "".
const char* kLevel = R"({
  "name": "Level",
  "assets": [
    {"type": "Picture", "name": "hero", "fields": {"width": 64, "base": "paper"}},
    {"type": "Picture", "name": "paper"}
  ],
  "objects": [
    {"id": 12, "name": "Arm", "parent": 10, "position": [1, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "Marker", "fields": {"label": "left"}}]},
    {"id": 10, "name": "Player", "tag": "Player", "layer": 8, "position": [0, 1, 5],
     "components": [
       {"type": "Recorder", "fields": {"value": 3, "other": 12, "partner": {"object": 11}, "picture": "hero",
                                       "list": [12, null, 10], "note": "hi",
                                       "onClick": [{"target": 11, "component": "Recorder", "op": "add", "arg": 2},
                                                   {"target": 12, "op": "SetActive", "arg": false}]}}
     ]},
    {"id": 11, "name": "Buddy", "active": false,
     "components": [{"type": "Recorder", "enabled": false, "fields": {"value": 9, "partner": 10}}]},
    {"id": 13, "name": "Empty", "components": [{"type": "Recorder", "fields": {"other": null, "partner": 0, "picture": ""}}]}
  ]
})";

TEST_F(SceneFileTest, BuildsObjectsHierarchyComponentsAndReferences) {
  std::vector<eng::GameObject*> roots = load(kLevel);
  // Four objects but three roots, since Arm hangs under Player.
  ASSERT_EQ(roots.size(), 3u);
  eng::GameObject* player = by_name("Player");
  eng::GameObject* arm = by_name("Arm");
  eng::GameObject* buddy = by_name("Buddy");
  ASSERT_TRUE(player && arm && buddy);
  EXPECT_EQ(player->file_id, 10u);
  EXPECT_TRUE(player->compare_tag("Player"));
  EXPECT_EQ(player->layer, 8);
  EXPECT_EQ(arm->transform().parent(), &player->transform());  // the child was listed first
  // Player stands at (0, 1, 5) without rotation or scale, so Arm's local (1, 0, 0) ends at (1, 1,
  // 5) and its scale stays 2.
  EXPECT_TRUE(eng::math::approximately(arm->transform().position(), eng::Vec3(1, 1, 5)));
  EXPECT_TRUE(eng::math::approximately(arm->transform().lossy_scale(), eng::Vec3(2)));
  EXPECT_NEAR(arm->transform().local_euler_angles().y, 90.0f, 1e-3f);
  EXPECT_EQ(arm->get_component<st::Marker>()->label, "left");
  EXPECT_FALSE(buddy->active_self());

  auto* r = player->get_component<Recorder>();
  auto* b = buddy->get_component<Recorder>();
  EXPECT_EQ(r->value, 3);
  EXPECT_EQ(r->note, "hi");
  EXPECT_EQ(r->other.get(), arm);
  // The file names only object 11; the field's type makes it the Recorder on that object, while
  // `other` with id 12 gives the object itself.
  EXPECT_EQ(r->partner.get(), b);
  EXPECT_EQ(b->partner.get(), r);
  EXPECT_FALSE(b->enabled());
  ASSERT_NE(r->picture.get(), nullptr);
  EXPECT_EQ(r->picture->width, 64);
  ASSERT_NE(r->picture->base.get(), nullptr);  // defined after the picture that uses it
  EXPECT_EQ(r->picture->base->name, "paper");
  ASSERT_EQ(r->list.size(), 3u);
  EXPECT_EQ(r->list[0].get(), arm);
  // A null entry keeps its place in the list, so the entry after it stays at index 2.
  EXPECT_EQ(r->list[1].get(), nullptr);
  EXPECT_EQ(r->list[2].get(), player);
  auto* empty = by_name("Empty")->get_component<Recorder>();
  EXPECT_EQ(empty->other.get(), nullptr);
  EXPECT_EQ(empty->picture.get(), nullptr);

  // Runs both bound calls: "add" with 2 takes Buddy's value from 9 to 11, although Buddy is
  // inactive and its Recorder disabled, and SetActive turns Arm off.
  r->on_click.invoke();
  EXPECT_EQ(b->value, 11);
  EXPECT_FALSE(arm->active_self());
}

TEST_F(SceneFileTest, BehavioursAwakeTogetherAfterTheWholeSceneIsBuiltAndStartBeforeTheirFirstUpdate) {
  load(R"({"objects": [
    {"id": 1, "name": "a", "components": [{"type": "Recorder", "fields": {"partner": {"object": 2}}}]},
    {"id": 2, "name": "b", "components": [{"type": "Recorder", "fields": {"value": 42}}]},
    {"id": 3, "name": "off", "active": false, "components": [{"type": "Recorder"}]}
  ]})");
  // The inactive object "off" leaves no event at all.
  EXPECT_EQ(st::events(), (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
  // a's awake ran after b's fields were set.
  EXPECT_EQ(by_name("a")->get_component<Recorder>()->partner_value_at_awake, 42);
  st::events().clear();
  frames(1);
  // Both starts come before either update, not start and update object by object.
  EXPECT_EQ(st::events(), (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update"}));
}

TEST_F(SceneFileTest, SavingAndLoadingAgainGivesTheSameScene) {
  load(kLevel);
  eng::SaveOptions opt;
  opt.name = "Level";
  opt.assets = data->assets.get();
  Json first = eng::save_scene(world, opt);

  // Load what was saved into a fresh world and save again.
  eng::World again;
  eng::SceneReport report;
  // A second world and a second library, so that the reload can't lean on anything from the first
  // one.
  eng::AssetLibrary shared2;
  auto data2 = eng::read_scene_text(first.dump(2), "saved.scene.json", shared2, report);
  ASSERT_TRUE(data2) << report.to_string();
  eng::build_scene(again, *data2);
  // The pictures in `again` belong to data2, so the saver must be given that library and not the
  // first.
  opt.assets = data2->assets.get();
  Json second = eng::save_scene(again, opt);
  // Compared as text, so the order of objects and keys counts as well as the values.
  EXPECT_EQ(first.dump(2), second.dump(2));

  // The saved form keeps what the file said.
  const Json& objects = first["objects"];
  ASSERT_EQ(objects.size(), 4u);
  const Json* player = nullptr;
  for (const Json& o : objects)
    if (o["name"] == "Player") player = &o;
  ASSERT_NE(player, nullptr);
  EXPECT_EQ((*player)["id"], 10);
  EXPECT_EQ((*player)["tag"], "Player");
  const Json& f = (*player)["components"][0]["fields"];
  EXPECT_EQ(f["other"], 12);
  // The file had {"object": 11}; the saved form is the plain id.
  EXPECT_EQ(f["partner"], 11);
  EXPECT_EQ(f["picture"], "hero");
  EXPECT_EQ(f["list"].dump(), "[12,null,10]");
  EXPECT_EQ(f["onClick"][0].dump(), R"({"target":11,"component":"Recorder","op":"add","arg":2})");
  EXPECT_EQ(first["assets"][0].dump(), R"({"type":"Picture","name":"hero","fields":{"width":64,"base":"paper"}})");
}

TEST_F(SceneFileTest, ObjectsMadeAtRunTimeGetFreshIdsWhenSaved) {
  load(kLevel);
  eng::GameObject* extra = make("extra");
  eng::GameObject* child = make("child", extra);
  Json saved = eng::save_scene(world);
  // A set drops duplicates, so equal sizes below mean that the ids of all six objects differ.
  std::set<std::uint64_t> ids;
  for (const Json& o : saved["objects"]) ids.insert(o["id"].get<std::uint64_t>());
  EXPECT_EQ(ids.size(), saved["objects"].size());
  EXPECT_EQ(ids.count(0), 0u);
  EXPECT_EQ(extra->file_id, 0u);  // saving does not change the objects
  (void)child;
}

}  // namespace
