// Scene files that include other files as subtrees: ids local to each file,
// references into the including scene by a path of names, faults that name
// the file they are in, and checking included files through their includers.
#include "engine/scene/check.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"
#include "tests/scene/classes.hpp"

#include <fmt/format.h>

namespace {

// Writes scene files into a folder of its own, then reads and builds them through load. Relative
// include names are resolved on disk, so the files an include names must be written before load is
// called.
class IncludeTest : public test::WorldFixture {
 protected:
  IncludeTest() { st::register_test_classes(); }

  // Reads and builds `main` (a file of `dir`); the report's text on a fault.
  std::string load(const std::string& main) {
    // An empty string means the scene was read and built, and roots then holds its root objects.
    // On a fault data is null and the world is not touched; roots keeps what it held before.
    eng::SceneReport report;
    data = eng::read_scene(dir.path() / main, shared, report);
    if (!data) return report.to_string();
    roots = eng::build_scene(world, *data);
    return "";
  }
  // The index counts Recorders over all objects of that name, in the world's order. It can
  // therefore pick the second copy of an included object, or the second Recorder on a single
  // object. Past the end the result is null.
  st::Recorder* recorder(const std::string& name, int index = 0) {
    std::vector<st::Recorder*> all;
    for (eng::GameObject* o : world.objects())
      if (o->name == name) o->get_components<st::Recorder>(all);
    return index < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(index)] : nullptr;
  }
  std::vector<std::string> children_of(const eng::GameObject& o) const {
    std::vector<std::string> out;
    for (eng::Transform* t : o.transform().children()) out.push_back(t->game_object().name);
    return out;
  }

  st::TempDir dir;
  eng::AssetLibrary shared;
  std::unique_ptr<eng::SceneData> data;
  std::vector<eng::GameObject*> roots;
};

TEST_F(IncludeTest, AnIncludedFileIsASubtreeWithIdsOfItsOwn) {
  // The same file is included twice, as ids 2 and 4, which gives two separate copies. The Selector
  // refers to both include ids, and so to the roots of the copies.
  dir.write("main.scene.json", R"({"objects": [
      {"id": 1, "name": "Levels"},
      {"id": 2, "include": "levels/one.scene.json", "parent": 1},
      {"id": 3, "name": "Selector", "components": [{"type": "Recorder", "fields": {"other": 2, "list": [4, 1]}}]},
      {"id": 4, "include": "levels/one.scene.json", "parent": 1}]})");
  // The same numbers as the including file, meaning its own objects.
  dir.write("levels/one.scene.json", R"({"objects": [
      {"id": 1, "name": "One", "components": [{"type": "Recorder", "fields": {"other": 2, "partner": 3}}]},
      {"id": 2, "name": "Gate", "parent": 1},
      {"id": 3, "name": "Guard", "parent": 2, "components": [{"type": "Recorder", "fields": {"value": 7}}]}]})");
  ASSERT_EQ(load("main.scene.json"), "");

  // Two roots and not four: the roots of the included copies hang under "Levels", because their
  // includes give it as the parent.
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name, "Levels");
  EXPECT_EQ(roots[1]->name, "Selector");
  EXPECT_EQ(children_of(*roots[0]), (std::vector<std::string>{"One", "One"}));
  // Each copy's references point into that copy.
  for (int copy : {0, 1}) {
    SCOPED_TRACE(copy);
    st::Recorder* one = recorder("One", copy);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->transform().parent(), &roots[0]->transform());
    ASSERT_NE(one->other.get(), nullptr);
    EXPECT_EQ(one->other->name, "Gate");
    EXPECT_EQ(one->other->transform().parent(), &one->transform());
    ASSERT_NE(one->partner.get(), nullptr);
    // The value 7 is set on the Guard alone, so it shows that partner 3 means the included file's
    // object 3 and not the Selector, which is 3 in the including file.
    EXPECT_EQ(one->partner->value, 7);
    // The Guard must lie under the Gate of the same copy. Names and values are equal in both
    // copies, so only comparing transforms can show a reference that crossed over.
    EXPECT_EQ(one->partner->transform().parent(), &one->other->transform());
  }
  // The including file names an included root by the include's id.
  st::Recorder* selector = recorder("Selector");
  // Include id 2 stands for the first copy's root and 4 for the second's, while 1 is an ordinary
  // object of the including file.
  EXPECT_EQ(selector->other.get(), &recorder("One", 0)->game_object());
  ASSERT_EQ(selector->list.size(), 2u);
  EXPECT_EQ(selector->list[0].get(), &recorder("One", 1)->game_object());
  EXPECT_EQ(selector->list[1].get(), roots[0]);
}

TEST_F(IncludeTest, PathsNameObjectsOfTheIncludingSceneAndOfIncludedFiles) {
  // "Hud" has two Recorders so that an index has something to choose between. The include has no
  // parent, which makes "Level" a root of the scene and "/Level/Inside" a path that leads from the
  // including file into the included one.
  dir.write("main.scene.json", R"({"objects": [
      {"id": 7, "name": "Hud", "components": [{"type": "Recorder"}, {"type": "Recorder", "fields": {"value": 5}}]},
      {"id": 8, "name": "Button", "parent": 7, "components": [{"type": "Recorder"}]},
      {"id": 9, "include": "level.scene.json"},
      {"id": 10, "name": "Watcher", "components": [{"type": "Recorder", "fields": {"other": {"path": "/Level/Inside"}}}]}]})");
  // Paths and ids are mixed on purpose: a path starts at the roots of the whole scene, while the
  // bare 2 and the call target 1 are this file's own "Inside" and "Level".
  dir.write("level.scene.json", R"({"objects": [
      {"id": 1, "name": "Level", "components": [{"type": "Recorder", "fields": {
        "other": {"path": "/Hud/Button"},
        "partner": {"path": "/Hud", "index": 1},
        "list": [{"path": "/Hud"}, 2],
        "onClick": [{"target": {"path": "/Hud/Button"}, "component": "Recorder", "op": "bump"},
                    {"target": 1, "component": "Recorder", "op": "point", "arg": {"path": "/Hud"}}]}}]},
      {"id": 2, "name": "Inside", "parent": 1}]})");
  ASSERT_EQ(load("main.scene.json"), "");

  st::Recorder* level = recorder("Level");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->other->name, "Button");
  // Index 1 with the path picks the second Recorder on "Hud", counted from zero.
  EXPECT_EQ(level->partner.get(), recorder("Hud", 1));
  ASSERT_EQ(level->list.size(), 2u);
  EXPECT_EQ(level->list[0]->name, "Hud");
  EXPECT_EQ(level->list[1]->name, "Inside");
  // Runs both calls: the first bumps the Button, the second points "other" at the Hud. The check
  // that "other" is the Button has to come before this, since the call overwrites it.
  level->on_click.invoke();
  EXPECT_EQ(recorder("Button")->bumps, 1);
  EXPECT_EQ(level->other->name, "Hud");  // the call's object argument
  EXPECT_EQ(recorder("Watcher")->other->name, "Inside");
}

TEST_F(IncludeTest, AnAsynchronousLoadBuildsTheIncludedFilesOverSeveralFrames) {
  dir.write("build_list.json", R"({"scenes": [{"index": 0, "name": "Main", "file": "main.scene.json"}]})");
  dir.write("main.scene.json", R"({"objects": [{"id": 1, "name": "Hud"}, {"id": 2, "name": "Levels"},
      {"id": 3, "include": "levels/part.scene.json", "parent": 2}]})");
  std::string part = R"({"id": 1, "name": "Part", "components": [{"type": "Recorder", "fields": {"other": {"path": "/Hud"}}}]})";
  // The part has 30 objects: its root and the pieces 2 to 30 below it, which is where the 29
  // children expected at the end come from.
  for (int i = 2; i <= 30; ++i) part += fmt::format(R"(, {{"id": {}, "name": "piece{}", "parent": 1}})", i, i);
  dir.write("levels/part.scene.json", "{\"objects\": [" + part + "]}");
  auto& scenes = world.add_service<eng::SceneManager>(world, dir.path() / "build_list.json");
  // A small budget is what spreads the build over frames; the test wants more than 3 of them.
  scenes.set_async_budget(5);
  auto load = scenes.load_scene_async("Main");
  int frames_taken = 0;
  // The cap makes a load that never finishes fail the test and not hang it.
  while (!load->is_done() && frames_taken < 100) {
    frames(1);
    ++frames_taken;
  }
  ASSERT_TRUE(load->is_done());
  EXPECT_FALSE(load->failed()) << load->report().to_string();
  EXPECT_GT(frames_taken, 3);
  st::Recorder* p = recorder("Part");
  ASSERT_NE(p, nullptr);
  // The include's parent is kept when the build is spread over frames, as is the path to "Hud", an
  // object of the other file.
  EXPECT_EQ(p->transform().parent()->game_object().name, "Levels");
  EXPECT_EQ(p->transform().children().size(), 29u);
  EXPECT_EQ(p->other->name, "Hud");
}

TEST_F(IncludeTest, FaultsNameTheFileTheyAreIn) {
  struct Case {
    const char* what;
    std::string main;   // the objects of main.scene.json
    std::string level;  // level.scene.json as a whole
    std::string report;  // with {main} and {level} for the files' paths
  };
  // Ends with a comma, so a case must add at least one object after it. "Hud" and "Button" take
  // the indexes 0 and 1, which makes the usual include objects[2].
  const std::string hud = R"({"id": 7, "name": "Hud"}, {"id": 8, "name": "Button", "parent": 7}, )";
  const std::string include = R"({"id": 9, "include": "level.scene.json"})";
  auto level_with = [](const std::string& fields) {
    return R"({"objects": [{"id": 1, "name": "Level", "components": [{"type": "Recorder", "fields": )" + fields +
           "}]}]}";
  };
  // A fault is charged to the file whose text has to change. A bad path, id or value belongs to
  // the level, a missing file or a key too many on the include belongs to the main file. A cycle
  // is charged to the include that closes it, with the whole chain in the message. Id 7 exists in
  // the main file, yet is dangling in the level, because ids do not cross files.
  const Case cases[] = {
      {"a path to no object", hud + include, level_with(R"({"other": {"path": "/Hud/Buton"}})"),
       "{level}: objects[0].components[0].fields.other.path: dangling reference: no object at \"/Hud/Buton\": "
       "'/Hud' has no child \"Buton\"\n"},
      {"a path to no root", hud + include, level_with(R"({"other": {"path": "/Hub"}})"),
       "{level}: objects[0].components[0].fields.other.path: dangling reference: no object at \"/Hub\": "
       "the scene has no root object \"Hub\"\n"},
      {"a path to two objects", hud + R"({"id": 6, "name": "Button", "parent": 7}, )" + include,
       level_with(R"({"onClick": [{"target": {"path": "/Hud/Button"}, "component": "Recorder", "op": "bump"}]})"),
       "{level}: objects[0].components[0].fields.onClick[0].target.path: dangling reference: \"/Hud/Button\" names "
       "more than one object: '/Hud' has 2 children \"Button\"\n"},
      {"a path that is not one", hud + include, level_with(R"({"other": {"path": "Hud"}})"),
       "{level}: objects[0].components[0].fields.other.path: expected a path of object names from the scene's roots "
       "(\"/HUD/Button\"), got \"Hud\"\n"},
      {"the includer's id", hud + include, level_with(R"({"other": 7})"),
       "{level}: objects[0].components[0].fields.other: dangling reference: no object with id 7\n"},
      {"a wrong value", hud + include, level_with(R"({"value": "seven"})"),
       "{level}: objects[0].components[0].fields.value: expected an integer, got a string\n"},
      {"malformed JSON", hud + include, "{\"objects\": [\n  {\"id\": 1,}\n]}",
       "{level}:2:12: malformed JSON: unexpected '}'; expected a key string\n"},
      {"a missing file", hud + R"({"id": 9, "include": "nope.scene.json"})", "",
       "{main}: objects[2].include: cannot read the included file {dir}nope.scene.json\n"},
      {"an include cycle", hud + include,
       R"({"objects": [{"id": 1, "name": "Level"}, {"id": 2, "include": "main.scene.json", "parent": 1}]})",
       "{level}: objects[1].include: include cycle: {main} -> {level} -> {main}\n"},
      {"two roots", hud + include, R"({"objects": [{"id": 1, "name": "A"}, {"id": 2, "name": "B"}]})",
       "{level}: objects: an included file has one root object; this one has 2 (ids 1, 2)\n"},
      {"an include that places its root", hud + R"({"id": 9, "include": "level.scene.json", "active": false})",
       level_with("{}"),
       "{main}: objects[2].active: an include takes only id, include and parent; \"active\" belongs in the included "
       "file\n"},
      {"more than objects in an included file", hud + include, R"({"name": "L", "objects": [{"id": 1}]})",
       "{level}: name: unknown key \"name\" in an included file (known: objects)\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, so that an include cannot pick up the level file of an earlier one.
    const std::string folder = "case" + std::to_string(n++) + "/";
    const std::string main = dir.write(folder + "main.scene.json", "{\"objects\": [" + c.main + "]}").string();
    const std::string level = (dir.path() / folder / "level.scene.json").string();
    // The missing file case has no level text, and nothing is written for it.
    if (!c.level.empty()) dir.write(folder + "level.scene.json", c.level);
    std::string want = c.report;
    auto put = [&](const std::string& key, const std::string& value) {
      // Replaces each occurrence and not just the first: the cycle message holds {main} twice.
      for (std::size_t at; (at = want.find(key)) != std::string::npos;) want.replace(at, key.size(), value);
    };
    put("{main}", main);
    put("{level}", level);
    // The folder name ends in a slash and the joined path keeps it, which is why the expected text
    // has {dir} directly before the file name.
    put("{dir}", (dir.path() / folder).string());
    EXPECT_EQ(load(folder + "main.scene.json"), want);
    EXPECT_EQ(data, nullptr);
  }
  // The world is not cleared between the cases, so a single object built by any of them would show
  // up here.
  EXPECT_TRUE(world.objects().empty()) << "a faulty scene builds nothing";
}

TEST_F(IncludeTest, TemplatesIncludeNothing) {
  dir.write("part.scene.json", R"({"objects": [{"id": 1, "name": "Part"}]})");
  // The included file exists and is sound, so the fault can only come from where the include
  // stands: inside a template and not in a scene's own objects.
  dir.write("main.scene.json", st::scene_text(R"([{"id": 1, "name": "Spawn",
      "components": [{"type": "Spawner", "fields": {"prefab": "Coin"}}]}])",
                                                R"([{"type": "Template", "name": "Coin", "objects": [
      {"id": 1, "name": "Coin"},
      {"id": 2, "include": "part.scene.json", "parent": 1}]}])"));
  const std::string main = (dir.path() / "main.scene.json").string();
  EXPECT_EQ(load("main.scene.json"),
            main + ": assets[0].objects[1].include: only scene files include other files\n");
}

TEST_F(IncludeTest, IncludedFilesAreCheckedThroughTheScenesThatIncludeThem) {
  // The build list lies in the folder that is checked and counts as one of its files, beside the
  // main scene and the level.
  dir.write("build_list.json", R"({"scenes": [{"index": 0, "name": "Main", "file": "main.scene.json"}]})");
  dir.write("main.scene.json", R"({"objects": [{"id": 7, "name": "Hud"}, {"id": 9, "include": "levels/level-01.scene.json"}]})");
  // Its path into the including scene resolves only there.
  const std::string level = dir.write("levels/level-01.scene.json", R"({"objects": [
      {"id": 1, "name": "Level", "components": [{"type": "Recorder", "fields": {"other": {"path": "/Hud"}, "valeu": 1}}]}]})")
                                .string();
  // Located in the level's own file.
  const std::string fault = level +
                            ":2:108: objects[0].components[0].fields.valeu (object 1 \"Level\"): unknown field \"valeu\" "
                            "of Recorder; did you mean \"value\"?\n";

  // The level is both a file of the folder and a part of the main scene, yet its fault is expected
  // once. Its path "/Hud" gives no fault, which shows that it was checked inside the main scene,
  // where "Hud" is a root.
  eng::CheckResult folder = eng::check_scene_paths({dir.path()});
  EXPECT_EQ(folder.report.to_string(), fault);
  EXPECT_EQ(folder.files, 3u);
  // Named on its own, the level is checked as part of the scene that includes it.
  eng::CheckResult alone = eng::check_scene_paths({level});
  // Only the level is named here, so the check has to find the scene that includes it; otherwise
  // "/Hud" would be reported as dangling too.
  EXPECT_EQ(alone.report.to_string(), fault);
  EXPECT_EQ(eng::check_scene_paths({dir.path() / "levels"}).report.to_string(), fault) << "and so is its folder";
  // Files that include each other: the cycle is reported once, from the file
  // higher up.
  st::TempDir loop;
  loop.write("main.scene.json", R"({"objects": [{"id": 1, "include": "levels/a.scene.json"}]})");
  const std::string a = loop.write("levels/a.scene.json", R"({"objects": [{"id": 1, "name": "A"},
      {"id": 2, "include": "../main.scene.json", "parent": 1}]})").string();
  const std::string main = (loop.path() / "main.scene.json").string();
  // Both files lie on the cycle, but the walk starts at the main scene, so the chain begins and
  // ends with it and the fault points at the include in the deeper file that leads back.
  EXPECT_EQ(eng::check_scene_paths({loop.path()}).report.to_string(),
            a + ":2:17: objects[1].include (object 2): include cycle: " + main + " -> " + a + " -> " + main + "\n");
  // Without an including scene, it is checked as a scene of its own.
  std::filesystem::remove(dir.path() / "main.scene.json");
  // With the main scene gone, the level's own objects are all there is to search, and "/Hud"
  // becomes a second fault. It follows the unknown field in the report although it stands earlier
  // on the line, at column 91 against 108.
  EXPECT_EQ(eng::check_scene_paths({level}).report.to_string(),
            fault + level +
                ":2:91: objects[0].components[0].fields.other.path (object 1 \"Level\"): dangling reference: no object "
                "at \"/Hud\": the scene has no root object \"Hud\"\n");
}

}  // namespace
