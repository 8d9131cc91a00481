// The scene manager: loads by name and build index at the end of the frame,
// scene replacement order, two loads in one frame, unknown and faulty scenes,
// and asynchronous loads with progress and activation.
#include "engine/scene/scene_manager.hpp"
#include "tests/scene/classes.hpp"

#include <fmt/format.h>

namespace {

using eng::SceneManager;
using Events = std::vector<std::string>;

// Runs the scene manager on small scene files in a temporary directory and judges it by the active
// scene, the object names and the events the scenes' Recorders leave. The fixture writes a build
// list of four scenes, one with an unknown class and one generated with many objects, so that an
// asynchronous load has work for several frames. Queued loads act only when a frame is played, so
// tests request, call frames(), then look. take() empties the shared event list as it returns it,
// so a check sees just what happened since the last one.
std::string big_scene(int n) {
  std::string objects = "[";
  for (int i = 1; i <= n; ++i)
    objects += fmt::format(R"({}{{"id": {}, "name": "big{}", "components": [{{"type": "Recorder", "fields": {{"value": {}}}}}]}})",
                           i > 1 ? "," : "", i, i, i);
  return st::scene_text(objects + "]");
}

class SceneManagerTest : public test::WorldFixture {
 protected:
  SceneManagerTest() {
    st::register_test_classes();
    st::events().clear();
    // Each index equals the entry's place in the list, counted from 0; the reader reports a
    // mismatch as a fault, as the last test shows.
    dir.write("build_list.json", R"({"scenes": [
      {"index": 0, "name": "Menu", "file": "Menu.scene.json"},
      {"index": 1, "name": "Level", "file": "levels/Level.scene.json"},
      {"index": 2, "name": "Broken", "file": "Broken.scene.json"},
      {"index": 3, "name": "Big", "file": "Big.scene.json"}
    ]})");
    // The single object of each small scene has its own letter (m, l, x), so an event such as
    // "m.destroy" tells which scene it came from.
    dir.write("Menu.scene.json", st::scene_text(R"([{"id": 1, "name": "m", "components": [{"type": "Recorder"}]}])"));
    dir.write("levels/Level.scene.json",
              st::scene_text(R"([{"id": 1, "name": "l", "components": [{"type": "Recorder", "fields": {"picture": "tile"}}]}])",
                             R"([{"type": "Picture", "name": "tile"}])"));
    // Well-formed JSON whose only fault is the class "Ghost", so the refusal comes from checking
    // the content and not from parsing.
    dir.write("Broken.scene.json", st::scene_text(R"([{"id": 1, "name": "x", "components": [{"type": "Ghost"}]}])"));
    dir.write("Big.scene.json", big_scene(40));
    // Created after the files are written, so the build list is on disk whenever the manager reads
    // it.
    scenes = &world.add_service<SceneManager>(world, dir.path() / "build_list.json");
  }
  Events take() { return std::exchange(st::events(), {}); }
  // Loads Menu and plays a frame, so that a scene is running.
  void start_in_menu() {
    ASSERT_TRUE(scenes->load_scene("Menu"));
    // The first frame carries out the load at its end, and the second lets the behaviours start
    // and update. take() then throws these events away, so that a test begins with an empty list.
    frames(2);
    take();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (eng::GameObject* o : world.objects()) out.push_back(o->name);
    return out;
  }

  st::TempDir dir;
  SceneManager* scenes = nullptr;
};

TEST_F(SceneManagerTest, LoadsByNameOrBuildIndexAtTheEndOfTheFrame) {
  // No scene has been loaded yet, which the index shows as -1.
  EXPECT_EQ(scenes->active_scene_index(), -1);
  ASSERT_TRUE(scenes->load_scene("Menu"));
  EXPECT_TRUE(world.objects().empty());  // not yet
  frames(1);
  EXPECT_EQ(names(), std::vector<std::string>{"m"});
  EXPECT_EQ(scenes->active_scene_name(), "Menu");
  EXPECT_EQ(scenes->active_scene_index(), 0);
  EXPECT_EQ(world.active_scene().name, "Menu");
  ASSERT_TRUE(scenes->load_scene(1));
  frames(1);
  EXPECT_EQ(names(), std::vector<std::string>{"l"});
  EXPECT_EQ(scenes->active_scene_name(), "Level");
  EXPECT_EQ(scenes->active_scene_index(), 1);
  // The scene's own asset came with it.
  EXPECT_EQ(world.objects()[0]->get_component<st::Recorder>()->picture->name, "tile");
}

TEST_F(SceneManagerTest, TheOldSceneIsDestroyedBeforeTheNewOneIsBuilt) {
  start_in_menu();
  scenes->load_scene("Level");
  frames(1);
  // Tearing down and building happen at the end of the same frame, so the new objects are awake
  // and enabled but start and update only in the next one.
  EXPECT_EQ(take(), (Events{"m.disable", "m.destroy", "l.awake", "l.enable"}));
  frames(1);
  EXPECT_EQ(take(), (Events{"l.start", "l.update"}));
}

TEST_F(SceneManagerTest, TwoLoadsInOneFrameAreCarriedOutInOrderAndTheLastStays) {
  start_in_menu();
  scenes->load_scene("Level");
  scenes->load_scene("Menu");
  frames(1);
  // Level is really built and torn down again, not skipped. It has no start or update event,
  // because both loads run at the end of one frame and it never lives into the next.
  EXPECT_EQ(take(), (Events{"m.disable", "m.destroy", "l.awake", "l.enable", "l.disable", "l.destroy", "m.awake",
                            "m.enable"}));
  EXPECT_EQ(scenes->active_scene_name(), "Menu");
  EXPECT_EQ(names(), std::vector<std::string>{"m"});
}

TEST_F(SceneManagerTest, AnUnknownSceneIsRefusedWithAClearLogLine) {
  start_in_menu();
  EXPECT_FALSE(scenes->load_scene("Levle"));
  EXPECT_TRUE(log.contains("Scene 'Levle' couldn't be loaded because it is not in the build list (4 scenes)"));
  EXPECT_FALSE(scenes->load_scene(9));
  EXPECT_TRUE(log.contains("Scene with build index 9 couldn't be loaded because it is not in the build list"));
  // The asynchronous form returns an operation that is already done and failed instead of null, so
  // a caller can poll it without a special case.
  auto async = scenes->load_scene_async("Nowhere");
  ASSERT_NE(async, nullptr);
  EXPECT_TRUE(async->is_done());
  EXPECT_TRUE(async->failed());
  frames(2);
  EXPECT_EQ(scenes->active_scene_name(), "Menu");
  // Frames in a running menu add no events by themselves once its Recorder has started, so an
  // empty list shows that no refused request touched the scene.
  EXPECT_TRUE(take().empty());
}

TEST_F(SceneManagerTest, AFaultySceneIsRefusedWithItsReportAndTheCurrentSceneStays) {
  start_in_menu();
  eng::GameObject* m = world.find("m");
  // The reference becomes null when its object is destroyed, so it tells the surviving object from
  // a rebuilt one that is also named "m".
  eng::Ref<eng::GameObject> ref = m;
  // True only means that the name is in the build list; the file's faults come out when the load
  // is carried out.
  ASSERT_TRUE(scenes->load_scene("Broken"));  // checked at the end of the frame
  frames(1);
  EXPECT_EQ(ref.get(), m);
  EXPECT_EQ(scenes->active_scene_name(), "Menu");
  EXPECT_EQ(names(), std::vector<std::string>{"m"});
  EXPECT_TRUE(take().empty());  // no disable, no destroy, nothing of the new scene
  // The log line gives the place in the file and the object.
  EXPECT_TRUE(log.contains("Broken.scene.json:1:67: objects[0].components[0].type (object 1 \"x\"): unknown class \"Ghost\""));
  EXPECT_TRUE(log.contains("Scene 'Broken' was not loaded: 1 fault; the current scene stays"));

  // A good load after a refused one in the same frame still happens.
  scenes->load_scene("Broken");
  // The refused load ahead of it in the queue must not take this one down with it.
  scenes->load_scene("Level");
  frames(1);
  EXPECT_EQ(scenes->active_scene_name(), "Level");

  // The same when loading at once.
  eng::SceneReport report;
  // No frame is played before the checks: load_scene_now gives its answer and fills the caller's
  // report within the call.
  EXPECT_FALSE(scenes->load_scene_now("Broken", &report));
  EXPECT_EQ(report.faults.size(), 1u);
  EXPECT_EQ(scenes->active_scene_name(), "Level");
  EXPECT_EQ(names(), std::vector<std::string>{"l"});
}

TEST_F(SceneManagerTest, StaticReferencesToTheOldSceneBecomeNull) {
  start_in_menu();
  // A static is not part of any scene, so nothing but the destruction of the object it refers to
  // can make it null here.
  st::Statics::instance = world.find("m")->get_component<st::Recorder>();
  ASSERT_TRUE(st::Statics::instance);
  scenes->load_scene("Level");
  frames(1);
  EXPECT_FALSE(st::Statics::instance);
  EXPECT_EQ(st::Statics::instance.get(), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadReportsProgressEachFrameAndWaitsForActivation) {
  start_in_menu();
  // A small budget against 40 objects spreads the load over several frames; the test below wants
  // at least five.
  scenes->set_async_budget(10);
  auto op = scenes->load_scene_async("Big");
  // Must be set before the next frame is played, or the scene could take over as soon as it is
  // loaded.
  op->allow_scene_activation = false;
  EXPECT_EQ(op->progress(), 0.0f);
  std::vector<float> seen;
  // The limit of 100 frames makes a load that gets stuck fail the test instead of hanging it.
  for (int frame = 0; frame < 100 && op->progress() < 0.9f; ++frame) {
    frames(1);
    seen.push_back(op->progress());
    EXPECT_EQ(scenes->active_scene_name(), "Menu");  // the menu plays on meanwhile
  }
  ASSERT_GE(seen.size(), 5u);  // spread over frames
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // Leaves out the last value, the only one that may reach 0.9. Writing i + 1 < size() avoids
  // size() - 1, which would wrap round for an empty list.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_LT(seen[i], 0.9f);
  // 0.9 stands for loaded but not activated; the last step to 1.0 comes with the activation.
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  // Not allowed: it waits at 0.9.
  frames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(names(), std::vector<std::string>{"m"});
  EXPECT_TRUE(take().empty());
  op->allow_scene_activation = true;
  // One frame is enough after the permission: the loaded scene replaces the menu at once.
  frames(1);
  EXPECT_TRUE(op->is_done());
  EXPECT_FALSE(op->failed());
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(scenes->active_scene_name(), "Big");
  EXPECT_EQ(scenes->active_scene_index(), 3);
  EXPECT_EQ(world.objects().size(), 40u);
  Events events = take();
  ASSERT_GE(events.size(), 2u);
  // The old scene goes first here too; the events of the 40 new objects follow and are not checked
  // one by one.
  EXPECT_EQ(events[0], "m.disable");
  EXPECT_EQ(events[1], "m.destroy");
}

TEST_F(SceneManagerTest, AFaultyAsyncLoadEndsFailedAndTheCurrentSceneStays) {
  start_in_menu();
  auto op = scenes->load_scene_async(2);
  // Stops at the end of the load or after ten frames, so a load that never ends shows up in the
  // check below.
  for (int i = 0; i < 10 && !op->is_done(); ++i) frames(1);
  EXPECT_TRUE(op->is_done());
  EXPECT_TRUE(op->failed());
  // A failed load is done without ever reaching 1.0, so progress alone can't tell a caller that
  // the load is over.
  EXPECT_LT(op->progress(), 1.0f);
  // ASSERT, because the next line reads the first fault.
  ASSERT_EQ(op->report().faults.size(), 1u);
  EXPECT_EQ(op->report().faults[0].path, "objects[0].components[0].type");
  EXPECT_EQ(scenes->active_scene_name(), "Menu");
  EXPECT_TRUE(take().empty());
}

TEST_F(SceneManagerTest, LoadsRequestedBehindAWaitingAsyncLoadWaitForIt) {
  start_in_menu();
  auto op = scenes->load_scene_async("Level");
  op->allow_scene_activation = false;
  frames(3);
  scenes->load_scene("Menu");
  frames(3);
  EXPECT_EQ(scenes->active_scene_name(), "Menu");
  // The active name is "Menu" with or without the queued load, so only the empty list proves that
  // it is still waiting: a reload would have left "m.disable" first.
  EXPECT_TRUE(take().empty());
  op->allow_scene_activation = true;
  // Both loads are carried out in this one frame, in the order they were requested.
  frames(1);
  // Level, then the Menu load queued behind it.
  EXPECT_EQ(take(), (Events{"m.disable", "m.destroy", "l.awake", "l.enable", "l.disable", "l.destroy", "m.awake",
                            "m.enable"}));
}

TEST_F(SceneManagerTest, AFaultyBuildListIsReported) {
  // The first entry says index 1 at place 0 and names a file that isn't there. The second has the
  // right index, 1, but repeats the name "A" and has no file, which makes four faults in all.
  dir.write("bad_list.json", R"({"scenes": [{"index": 1, "name": "A", "file": "missing.scene.json"}, {"index": 1, "name": "A"}]})");
  eng::SceneReport report;
  EXPECT_FALSE(eng::BuildList::read(dir.path() / "bad_list.json", report));
  std::string f = (dir.path() / "bad_list.json").string() + ": ";
  // Reading goes on after a fault, so one pass lists all four, entry by entry, each line opening
  // with the path of the list.
  EXPECT_EQ(report.to_string(),
            f + "scenes[0].index: build index 1 does not match the entry's place in the list (0)\n" + f + "scenes[0].file: no scene file " +
                (dir.path() / "missing.scene.json").string() + "\n" + f +
                "scenes[1].name: duplicate scene name \"A\" (also index 0)\n" + f +
                "scenes[1].file: a scene entry needs a file name\n");
}

}  // namespace
