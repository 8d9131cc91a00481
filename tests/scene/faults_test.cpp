// Every validation fault of a scene file, with its file, JSON path and
// message; and that a faulty file touches nothing.
#include "engine/scene/scene.hpp"
#include "tests/scene/classes.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Reads texts without building them, so a test sees what checking alone reports. The report stays
// unlocated here: JSON paths but no lines, unless a test calls locate_faults itself or the parser
// gives a position.
class FaultsTest : public test::WorldFixture {
 protected:
  FaultsTest() {
    st::register_test_classes();
    // The log is shared by the whole process and may still hold events of an earlier test.
    st::events().clear();
  }
  std::string faults_of(const std::string& text) {
    eng::SceneReport report;
    auto data = eng::read_scene_text(text, "bad.scene.json", shared, report);
    // Checked for each text that passes through: data is null exactly when the report holds a
    // fault. A reader that returned data beside a fault, or null without one, fails here whatever
    // the test is about.
    EXPECT_EQ(data == nullptr, !report.ok());
    return report.to_string();
  }
  eng::AssetLibrary shared;
};

// One object with a Recorder whose fields are `fields`, and a second object (id 2).
std::string recorder_with(const std::string& fields) {
  // Object 1 carries the Recorder and object 2 has no components, so 2 is a sound target for
  // "other" but a faulty one for "partner".
  return st::scene_text(R"([{"id": 1, "name": "a", "components": [{"type": "Recorder", "fields": )" + fields +
                        R"(}]}, {"id": 2, "name": "b"}])");
}

// The whole report is compared, so an extra fault or a missing line end fails a case as surely as
// a wrong message does.
TEST_F(FaultsTest, EachFaultIsReportedWithFilePathAndMessage) {
  struct Case {
    const char* what;
    std::string text;
    std::string report;
  };
  const std::string f = "bad.scene.json: ";
  const Case cases[] = {
      {"malformed JSON", "{\n  \"objects\": [\n    {\"id\": 1,}\n  ]\n}",
       "bad.scene.json:3:14: malformed JSON: unexpected '}'; expected a key string\n"},
      {"not an object", "[1, 2]", f + "a scene file is an object {\"objects\": [...]}, got an array\n"},
      {"no objects", "{}", f + "objects: a scene file needs an \"objects\" array\n"},
      {"unknown top-level key", R"({"objects": [], "lights": 1})",
       f + "lights: unknown key \"lights\" in a scene file (known: name, asset_files, assets, objects)\n"},
      {"unknown class", st::scene_text(R"([{"id": 1, "components": [{"type": "Ghost"}]}])"),
       f + "objects[0].components[0].type: unknown class \"Ghost\"\n"},
      {"abstract class", st::scene_text(R"([{"id": 1, "components": [{"type": "Shape"}]}])"),
       f + "objects[0].components[0].type: class \"Shape\" cannot be created (it is abstract)\n"},
      {"component without type", st::scene_text(R"([{"id": 1, "components": [{"fields": {}}]}])"),
       f + "objects[0].components[0].type: a component needs a type (a class name)\n"},
      {"unknown field", recorder_with(R"({"valeu": 3})"),
       f + "objects[0].components[0].fields.valeu: unknown field \"valeu\" of Recorder; did you mean \"value\"?\n"},
      {"wrong value type", recorder_with(R"({"value": "three"})"),
       f + "objects[0].components[0].fields.value: expected an integer, got a string\n"},
      {"wrong element type", recorder_with(R"({"list": [2, "b"]})"),
       f + "objects[0].components[0].fields.list[1]: expected an object id (or {\"object\": id, \"index\": n}) or null, got a string\n"},
      {"dangling id", recorder_with(R"({"other": 7})"),
       f + "objects[0].components[0].fields.other: dangling reference: no object with id 7\n"},
      {"missing component on target", recorder_with(R"({"partner": 2})"),
       f + "objects[0].components[0].fields.partner: object 2 ('b') has no Recorder component\n"},
      {"unknown asset", recorder_with(R"({"picture": "sky"})"),
       f + "objects[0].components[0].fields.picture: unknown Picture asset \"sky\"\n"},
      {"unknown operation", recorder_with(R"({"onClick": [{"target": 1, "component": "Recorder", "op": "jump"}]})"),
       f + "objects[0].components[0].fields.onClick[0].op: unknown operation \"jump\" of Recorder; did you mean \"bump\"?\n"},
      {"unknown object operation", recorder_with(R"({"onClick": [{"target": 2, "op": "Destroy"}]})"),
       f + "objects[0].components[0].fields.onClick[0].op: unknown operation \"Destroy\" on an object (objects have: SetActive)\n"},
      {"dangling call target", recorder_with(R"({"onClick": [{"target": 5, "component": "Recorder", "op": "bump"}]})"),
       f + "objects[0].components[0].fields.onClick[0].target: dangling reference: no object with id 5\n"},
      {"duplicate id", st::scene_text(R"([{"id": 4}, {"id": 5}, {"id": 4}])"),
       f + "objects[2].id: duplicate id 4 (also used by objects[0])\n"},
      {"missing id", st::scene_text(R"([{"name": "x"}])"), f + "objects[0].id: an object needs an id (a positive integer)\n"},
      {"bad id", st::scene_text(R"([{"id": -3}])"), f + "objects[0].id: expected a positive integer id, got -3\n"},
      {"dangling parent", st::scene_text(R"([{"id": 1, "parent": 9}])"),
       f + "objects[0].parent: dangling reference: no object with id 9\n"},
      {"parent cycle", st::scene_text(R"([{"id": 1, "parent": 2}, {"id": 2, "parent": 1}])"),
       f + "objects[0].parent: parent cycle: object 1 is its own ancestor\n"},
      {"own parent", st::scene_text(R"([{"id": 1, "parent": 1}])"), f + "objects[0].parent: an object cannot be its own parent\n"},
      {"unknown object key", st::scene_text(R"([{"id": 1, "colour": 2}])"),
       f + "objects[0].colour: unknown key \"colour\" in an object (known: id, name, tag, layer, active, parent, position, "
           "rotation, scale, components, include)\n"},
      {"bad transform", st::scene_text(R"([{"id": 1, "position": [1, 2], "scale": "big"}])"),
       f + "objects[0].position: expected [x, y, z], got an array\n" + f +
           "objects[0].scale: expected [x, y, z], got a string\n"},
      {"bad layer", st::scene_text(R"([{"id": 1, "layer": 40}])"), f + "objects[0].layer: expected a layer number 0..31, got 40\n"},
      {"enabled on a plain component", st::scene_text(R"([{"id": 1, "components": [{"type": "Marker", "enabled": false}]}])"),
       f + "objects[0].components[0].enabled: Marker is not a behaviour and has no enabled flag\n"},
      {"unknown asset class", st::scene_text("[]", R"([{"type": "Mesh", "name": "m"}])"),
       f + "assets[0].type: unknown asset class \"Mesh\"\n"},
      {"duplicate asset", st::scene_text("[]", R"([{"type": "Picture", "name": "p"}, {"type": "Picture", "name": "p"}])"),
       f + "assets[1].name: duplicate asset \"p\" (Picture)\n"},
      {"bad asset field", st::scene_text("[]", R"([{"type": "Picture", "name": "p", "fields": {"width": true}}])"),
       f + "assets[0].fields.width: expected an integer, got a boolean\n"},
      {"missing asset file", R"({"asset_files": ["nowhere.assets.json"], "objects": []})",
       "nowhere.assets.json: cannot read the file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(faults_of(c.text), c.report);
  }
}

// Suggestions are made for a near name only. "Recordr" leads to "Recorder" here, while "Ghost" in
// the test above gets no suggestion. A name that differs by case alone counts as near.
TEST_F(FaultsTest, UnknownNamesGetTheClosestKnownOne) {
  const std::string f = "bad.scene.json: ";
  // Passed to the asset case alone, where "sunst" needs a known name one letter away.
  const std::string picture = R"([{"type": "Picture", "name": "sunset"}])";
  struct Case {
    const char* what;
    std::string text;
    std::string report;
  };
  // Where the message lists the known names, the suggestion follows the list. Each kind of name is
  // looked up among its own: a misspelt asset class is matched with asset classes, and an
  // operation on an object with the object's operations.
  const Case cases[] = {
      {"class", st::scene_text(R"([{"id": 1, "components": [{"type": "Recordr"}]}])"),
       f + "objects[0].components[0].type: unknown class \"Recordr\"; did you mean \"Recorder\"?\n"},
      {"class, case only", st::scene_text(R"([{"id": 1, "components": [{"type": "recorder"}]}])"),
       f + "objects[0].components[0].type: unknown class \"recorder\"; did you mean \"Recorder\"?\n"},
      {"object key", st::scene_text(R"([{"id": 1, "nmae": "x"}])"),
       f + "objects[0].nmae: unknown key \"nmae\" in an object (known: id, name, tag, layer, active, parent, position, "
           "rotation, scale, components, include); did you mean \"name\"?\n"},
      {"component key", st::scene_text(R"([{"id": 1, "components": [{"type": "Recorder", "feilds": {}}]}])"),
       f + "objects[0].components[0].feilds: unknown key \"feilds\" in a component (known: type, enabled, fields); did "
           "you mean \"fields\"?\n"},
      {"asset", st::scene_text(R"([{"id": 1, "components": [{"type": "Recorder", "fields": {"picture": "sunst"}}]}])",
                               picture),
       f + "objects[0].components[0].fields.picture: unknown Picture asset \"sunst\"; did you mean \"sunset\"?\n"},
      {"asset class", st::scene_text("[]", R"([{"type": "Pictre", "name": "m"}])"),
       f + "assets[0].type: unknown asset class \"Pictre\"; did you mean \"Picture\"?\n"},
      {"call's class", recorder_with(R"({"onClick": [{"target": 1, "component": "Recoder", "op": "bump"}]})"),
       f + "objects[0].components[0].fields.onClick[0].component: unknown class \"Recoder\"; did you mean \"Recorder\"?\n"},
      {"object operation", recorder_with(R"({"onClick": [{"target": 2, "op": "setActive"}]})"),
       f + "objects[0].components[0].fields.onClick[0].op: unknown operation \"setActive\" on an object (objects have: "
           "SetActive); did you mean \"SetActive\"?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(faults_of(c.text), c.report);
  }
}

TEST_F(FaultsTest, LocatedFaultsGiveTheLineTheColumnAndTheObject) {
  // The scene objects below are faulty too, yet only the template's fault is expected: faults
  // among the assets end the read before the objects are checked. That is why the test goes on
  // with a second text whose assets are sound.
  const std::string text = R"({"assets": [
  {"type": "Template", "name": "Coin", "objects": [
    {"id": 7, "name": "Spin", "components": [{"type": "Recorder", "fields": {"vlue": 1}}]}]}
], "objects": [
  {"id": 3, "name": "Gate"},
  {"id": 4, "name": "Lever \"L\"", "parent": 9,
   "components": [{"type": "Recorder", "fields": {"note": "a, [b] {c}", "value": "high"}}]},
  {"name": "nameless"}
]})";
  eng::SceneReport report;
  EXPECT_FALSE(eng::read_scene_text(text, "bad.scene.json", shared, report));
  eng::locate_faults(report, {{"bad.scene.json", text}});
  EXPECT_EQ(report.to_string(),
            // A template's object is named like a scene object.
            "bad.scene.json:3:78: assets[0].objects[0].components[0].fields.vlue (object 7 \"Spin\"): unknown field "
            "\"vlue\" of Recorder; did you mean \"value\"?\n");
  // The report is used again, and faults left from the first text would be printed with the new
  // ones.
  report.faults.clear();
  const std::string sound_assets = R"({"assets": [], "objects": [
  {"id": 3, "name": "Gate"},
  {"id": 4, "name": "Lever \"L\"", "parent": 9,
   "components": [{"type": "Recorder", "fields": {"note": "a, [b] {c}", "value": "high"}}]},
  {"name": "nameless"}
]})";
  EXPECT_FALSE(eng::read_scene_text(sound_assets, "bad.scene.json", shared, report));
  eng::locate_faults(report, {{"bad.scene.json", sound_assets}});
  EXPECT_EQ(report.to_string(),
            // The path leads to the key of what is wrong, past strings that
            // hold brackets and commas.
            "bad.scene.json:5:3: objects[2].id (object \"nameless\"): an object needs an id (a positive integer)\n"
            "bad.scene.json:3:36: objects[1].parent (object 4 \"Lever \\\"L\\\"\"): dangling reference: no object with id 9\n"
            "bad.scene.json:4:73: objects[1].components[0].fields.value (object 4 \"Lever \\\"L\\\"\"): expected an "
            "integer, got a string\n");
}

TEST_F(FaultsTest, EveryFaultOfAFileIsReportedNotJustTheFirst) {
  std::string report = faults_of(st::scene_text(R"([
    {"id": 1, "components": [{"type": "Ghost"}, {"type": "Recorder", "fields": {"value": [], "other": 3}}]},
    {"id": 1, "name": 5}
  ])"));
  // The objects' own keys are checked first, for both objects, and the components after that. So
  // the two faults of objects[1] come before those of objects[0]. The unknown class does not stop
  // the check of the next component, nor does the bad value stop the reference after it.
  EXPECT_EQ(report,
            "bad.scene.json: objects[1].id: duplicate id 1 (also used by objects[0])\n"
            "bad.scene.json: objects[1].name: expected a string, got an integer\n"
            "bad.scene.json: objects[0].components[0].type: unknown class \"Ghost\"\n"
            "bad.scene.json: objects[0].components[1].fields.value: expected an integer, got an array\n"
            "bad.scene.json: objects[0].components[1].fields.other: dangling reference: no object with id 3\n");
}

TEST_F(FaultsTest, CheckingAFaultyFileRunsNoBehaviourAndLeavesTheWorldAlone) {
  // Something must already be in the world, or the test could not tell a world left alone from one
  // that was emptied.
  make("existing");
  // The first Recorder is sound and the second is not. If the reader built objects as it went, the
  // sound one would already have left events and a second object in the world.
  std::string report = faults_of(st::scene_text(R"([
    {"id": 1, "name": "new", "components": [{"type": "Recorder"}, {"type": "Recorder", "fields": {"other": 99}}]}
  ])"));
  EXPECT_NE(report, "");
  EXPECT_TRUE(st::events().empty());
  // An assertion, as the first element is read next.
  ASSERT_EQ(world.objects().size(), 1u);
  EXPECT_EQ(world.objects()[0]->name, "existing");
  // A sound file is checked the same way: nothing runs until it is built.
  EXPECT_EQ(faults_of(st::scene_text(R"([{"id": 1, "name": "new", "components": [{"type": "Recorder"}]}])")), "");
  // Faults are therefore not the reason that nothing ran in the first half: reading never builds,
  // whether the text is sound or not.
  EXPECT_TRUE(st::events().empty());
}

// An empty reference is a value and not a fault. Both spellings are tried in the list, null and 0,
// and a call whose target is null is accepted even though it names a class and an operation.
TEST_F(FaultsTest, EmptyReferencesAreAllowed) {
  EXPECT_EQ(faults_of(recorder_with(R"({"other": null, "partner": null, "picture": null, "list": [null, 0],
                                       "onClick": [{"target": null, "component": "Recorder", "op": "bump"}]})")),
            "");
}

// Scene, asset and build-list files are read only when regular and of bounded size: /dev/zero
// as a file name once grew the process to many gigabytes.
TEST(SceneFiles, OnlyARegularFileOfBoundedSizeIsRead) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("scene-files-" + std::to_string(::getpid()));
  // A folder with a scene file's name, so that it is refused for what it is and not for its
  // ending.
  fs::create_directories(dir / "folder.scene.json");
  const fs::path big = dir / "big.scene.json";
  { std::ofstream(big) << "{}"; }
  // One byte past the limit is the smallest size that must be refused.
  fs::resize_file(big, eng::kMaxJsonFileBytes + 1);  // sparse: nothing is written
  struct Case { fs::path path; const char* fault; };
  // A device and a folder share one message, while a missing file has its own, so a user can tell
  // a wrong path from a path to the wrong kind of thing.
  const Case cases[] = {
      {"/dev/zero", "not a regular file (a folder or a device is never read)"},
      {dir / "folder.scene.json", "not a regular file (a folder or a device is never read)"},
      {big, "the file is larger than 64 MiB"},
      {dir / "missing.scene.json", "cannot read the file"},
  };
  for (const Case& c : cases) {
    eng::SceneReport report;
    EXPECT_FALSE(eng::read_json_file(c.path, report).has_value()) << c.path;
    // Exactly one fault, and an assertion because the fault is indexed next: a refused file must
    // not also be reported as malformed JSON.
    ASSERT_EQ(report.faults.size(), 1u) << c.path;
    EXPECT_EQ(report.faults[0].to_string(), c.path.string() + ": " + c.fault);
  }
  fs::remove_all(dir);
}

}  // namespace
