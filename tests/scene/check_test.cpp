// Checking scene folders as `mission check` does, and the game's own scenes.
#include "engine/scene/check.hpp"
#include "tests/scene/classes.hpp"

#include <fmt/format.h>

namespace {

class CheckTest : public ::testing::Test {
 protected:
  CheckTest() { st::register_test_classes(); }
  st::TempDir dir;
};

TEST_F(CheckTest, AFolderIsSearchedForSceneFilesAssetFilesAndTheBuildList) {
  dir.write("build_list.json", R"({"scenes": [{"index": 0, "name": "A", "file": "A.scene.json"}]})");
  dir.write("A.scene.json", R"({"asset_files": ["shared/common.assets.json"], "objects": [
      {"id": 1, "components": [{"type": "Recorder", "fields": {"picture": "p"}}]}]})");
  dir.write("shared/common.assets.json", R"({"assets": [{"type": "Picture", "name": "p"}]})");
  dir.write("notes.json", "not even JSON");  // not scene data: skipped
  eng::CheckResult r = eng::check_scene_paths({dir.path()});
  EXPECT_EQ(r.report.to_string(), "");
  EXPECT_EQ(r.files, 3u);
}

TEST_F(CheckTest, EveryFaultyFileIsReportedOnce) {
  dir.write("a/One.scene.json", R"({"asset_files": ["../bad.assets.json"], "objects": []})");
  dir.write("b/Two.scene.json", R"({"asset_files": ["../bad.assets.json"], "objects": [{"id": 1, "parent": 3}]})");
  dir.write("bad.assets.json", R"({"assets": [{"type": "Picture", "name": "p", "fields": {"width": "wide"}}]})");
  eng::CheckResult r = eng::check_scene_paths({dir.path()});
  std::string bad = (dir.path() / "bad.assets.json").string();
  EXPECT_EQ(r.files, 3u);
  // Reached from two scenes and checked on its own: reported once, at its
  // line and column. The second scene's objects are not checked against a
  // faulty asset file.
  EXPECT_EQ(r.report.to_string(), bad + ":1:57: assets[0].fields.width: expected an integer, got a string\n");
}

TEST_F(CheckTest, ABuildListIsCheckedWithTheScenesItNamesWhateverItsFileIsCalled) {
  // A scene cut short, as an interrupted copy leaves it, and one that is sound.
  dir.write("Cut.scene.json", R"({"objects": [{"id": 1, "name": "Lev)");
  dir.write("Fine.scene.json", R"({"objects": [{"id": 1}]})");
  const std::string list = R"({"scenes": [{"index": 0, "name": "Fine", "file": "Fine.scene.json"},
                                          {"index": 1, "name": "Cut", "file": "Cut.scene.json"}]})";
  dir.write("build_list.json", list);
  dir.write("release-scenes.json", list);
  const std::string cut = (dir.path() / "Cut.scene.json").string();
  for (const char* name : {"build_list.json", "release-scenes.json"}) {
    SCOPED_TRACE(name);
    eng::CheckResult r = eng::check_scene_paths({dir.path() / name});
    ASSERT_EQ(r.report.faults.size(), 1u) << r.report.to_string();
    EXPECT_EQ(r.report.faults[0].file, cut) << r.report.to_string();
    EXPECT_EQ(r.files, 3u);  // the list and its two scenes
  }
  // Named with the list, a scene is checked once.
  eng::CheckResult r = eng::check_scene_paths({dir.path() / "Cut.scene.json", dir.path() / "build_list.json"});
  EXPECT_EQ(r.report.faults.size(), 1u) << r.report.to_string();
  EXPECT_EQ(r.files, 3u);
}

TEST_F(CheckTest, MissingPathsAreFaults) {
  eng::CheckResult r = eng::check_scene_paths({dir.path() / "nope.scene.json"});
  EXPECT_EQ(r.report.to_string(), (dir.path() / "nope.scene.json").string() + ": no such file or folder\n");
}

TEST_F(CheckTest, AddedChecksSeeTheBuiltSceneAndFaultAtTheDefinition) {
  // Faults only in scenes with an object named "Flagged", so that the other
  // tests of this binary are not touched.
  static bool added = false;
  if (!added) {
    added = true;
    eng::add_scene_check([](eng::BuiltScene& scene) {
      for (eng::GameObject* root : scene.roots())
        for (eng::Transform* child : root->transform().children())
          if (child->game_object().name == "Flagged")
            if (auto* r = child->game_object().get_component<st::Recorder>())
              scene.fault(*r, "value", fmt::format("value {} is flagged", r->value));
    });
  }
  dir.write("A.scene.json", "{\"objects\": [\n  {\"id\": 1, \"name\": \"root\"},\n"
                            "  {\"id\": 2, \"name\": \"Flagged\", \"parent\": 1, \"components\": [{\"type\": \"Marker\"}, "
                            "{\"type\": \"Recorder\", \"fields\": {\"value\": 7}}]}\n]}\n");
  eng::CheckResult r = eng::check_scene_paths({dir.path() / "A.scene.json"});
  EXPECT_EQ(r.report.to_string(), (dir.path() / "A.scene.json").string() +
                                      ":3:112: objects[1].components[1].fields.value (object 2 \"Flagged\"): value 7 is "
                                      "flagged\n");
}

TEST_F(CheckTest, TheSampleSceneIsSound) {
  // Tests run in the project folder. (The game's own scenes and the build list
  // name game classes and scenes; `mission check` checks them with every
  // class registered.)
  eng::CheckResult r = eng::check_scene_paths({"scenes/common.assets.json", "scenes/Sample.scene.json"});
  EXPECT_EQ(r.report.to_string(), "");
  EXPECT_EQ(r.files, 2u);
}

}  // namespace

namespace {

TEST_F(CheckTest, ABuildListKnowsTheClassesItsScenesUseAndWhichRegisteredOnesNoneUses) {
  // Used three ways: by a scene's object, by an included file's, by a
  // template of an asset file a scene reads. Spawner is used by nothing here.
  dir.write("build_list.json", R"({"scenes": [{"index": 0, "name": "A", "file": "A.scene.json"}]})");
  dir.write("A.scene.json", R"({"asset_files": ["shared/t.assets.json"], "objects": [
      {"id": 1, "name": "root", "components": [{"type": "Marker"}]},
      {"id": 2, "include": "parts/part.scene.json", "parent": 1}]})");
  dir.write("parts/part.scene.json", R"({"objects": [{"id": 1, "components": [{"type": "Recorder"}]}]})");
  dir.write("shared/t.assets.json", R"({"assets": [{"type": "Template", "name": "T", "objects": [
      {"id": 1, "components": [{"type": "Marker"}, {"type": "Spawner"}]}]}]})");
  dir.write("Unlisted.scene.json", R"({"objects": [{"id": 1, "components": [{"type": "Spawner"}]}]})");
  eng::CheckResult r = eng::check_scene_paths({dir.path() / "build_list.json"});
  ASSERT_EQ(r.report.to_string(), "");
  ASSERT_EQ(r.build_lists.size(), 1u);
  EXPECT_EQ(r.build_lists[0].classes, (std::set<std::string>{"Marker", "Recorder", "Spawner"}));

  // Without the template, Spawner is listed; the abstract Shape never is (a
  // shared base is not placed), and the order is the one given.
  dir.write("shared/t.assets.json", R"({"assets": []})");
  r = eng::check_scene_paths({dir.path() / "build_list.json"});
  ASSERT_EQ(r.build_lists.size(), 1u);
  const eng::Registry& reg = eng::Registry::global();
  std::vector<const eng::ClassInfo*> unused = eng::unused_classes(
      {reg.find("Shape"), reg.find("Spawner"), reg.find("Recorder"), reg.find("Marker")}, r.build_lists[0].classes);
  ASSERT_EQ(unused.size(), 1u);
  EXPECT_EQ(unused[0]->name, "Spawner");
}

}  // namespace
