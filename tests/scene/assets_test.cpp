// The asset library: asset files, assets by name and class, references
// between assets, templates checked when they are read, all-or-nothing files.
#include "engine/scene/assets.hpp"
#include "engine/scene/scene.hpp"
#include "tests/scene/classes.hpp"

namespace {

using eng::Json;

// Loads asset lists from JSON text or files into asset libraries and compares the lookups and the
// exact fault reports. Loading a list is all or nothing: references are resolved against the whole
// list and the parent library, and one fault keeps every asset of that list out. The test classes
// have to be registered first, since the lists name them by type. The shared library is new for
// each test and also serves as the parent of a scene's own library.
class AssetsTest : public test::WorldFixture {
 protected:
  AssetsTest() { st::register_test_classes(); }
  st::TempDir dir;
  eng::AssetLibrary shared;
};

TEST_F(AssetsTest, AssetFilesAreReadOnceAndFoundByNameAndClass) {
  // "tile" refers to "paper", which comes after it, so the order within a file does not matter.
  auto file = dir.write("common.assets.json", R"({"assets": [
    {"type": "Picture", "name": "tile", "fields": {"width": 16, "base": "paper"}},
    {"type": "Picture", "name": "paper"},
    {"type": "Template", "name": "tile", "objects": [{"id": 1, "name": "Tile"}]}
  ]})");
  eng::SceneReport report;
  ASSERT_TRUE(shared.load_file(file, report)) << report.to_string();
  // Reading the file again succeeds without a duplicate fault, and the size stays at 3.
  EXPECT_TRUE(shared.load_file(file, report));  // once only
  EXPECT_EQ(shared.size(), 3u);
  auto* tile = shared.get<st::Picture>("tile");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->width, 16);
  EXPECT_EQ(tile->base.get(), shared.get<st::Picture>("paper"));
  // The same name may name assets of different classes.
  auto* tmpl = shared.get<eng::Template>("tile");
  ASSERT_NE(tmpl, nullptr);
  // Compared as the common base class, since pointers to two unrelated classes cannot be compared
  // directly.
  EXPECT_NE(static_cast<eng::Asset*>(tmpl), static_cast<eng::Asset*>(tile));
  EXPECT_EQ(shared.get<st::Picture>("nothing"), nullptr);
}

TEST_F(AssetsTest, AFaultyAssetListAddsNothing) {
  eng::SceneReport report;
  Json list = Json::parse(R"([{"type": "Picture", "name": "ok"}, {"type": "Picture", "name": "bad", "fields": {"base": "gone"}}])");
  EXPECT_FALSE(shared.load(list, "pack.assets.json", "assets", report));
  EXPECT_EQ(report.to_string(), "pack.assets.json: assets[1].fields.base: unknown Picture asset \"gone\"\n");
  EXPECT_EQ(shared.size(), 0u);
  EXPECT_EQ(shared.get<st::Picture>("ok"), nullptr);
}

TEST_F(AssetsTest, SceneAssetsSitOverTheSharedOnesAndMayNotRedefineThem) {
  eng::SceneReport report;
  ASSERT_TRUE(shared.load(Json::parse(R"([{"type": "Picture", "name": "paper", "fields": {"width": 3}}])"), "shared", "assets", report));
  // Lookups that fail here go on to the shared library, but not the other way round, so "note"
  // stays unknown to the shared one.
  eng::AssetLibrary scene(&shared);
  ASSERT_TRUE(scene.load(Json::parse(R"([{"type": "Picture", "name": "note", "fields": {"base": "paper"}}])"), "s", "assets", report));
  EXPECT_EQ(scene.get<st::Picture>("note")->base->width, 3);
  EXPECT_EQ(scene.get<st::Picture>("paper"), shared.get<st::Picture>("paper"));
  EXPECT_EQ(shared.get<st::Picture>("note"), nullptr);
  EXPECT_FALSE(scene.load(Json::parse(R"([{"type": "Picture", "name": "paper"}])"), "s", "assets", report));
  EXPECT_EQ(report.to_string(), "s: assets[0].name: duplicate asset \"paper\" (Picture)\n");
}

TEST_F(AssetsTest, ReferencesToFreedAssetsReadAsNull) {
  eng::SceneReport report;
  ASSERT_TRUE(shared.load(Json::parse(R"([{"type": "Picture", "name": "p"}])"), "f", "assets", report));
  // The reference does not keep the asset alive: once the library is cleared it tests false
  // instead of dangling.
  eng::Ref<st::Picture> ref = shared.get<st::Picture>("p");
  ASSERT_TRUE(ref);
  shared.clear();
  EXPECT_FALSE(ref);
}

TEST_F(AssetsTest, TemplatesAreCheckedWhenRead) {
  struct Case {
    const char* objects;
    const char* report;
  };
  // The third case names a picture listed after the template, and the last a template that spawns
  // itself; both are sound, because references are checked against the complete list.
  const Case cases[] = {
      {R"([{"id": 1, "components": [{"type": "Recorder", "fields": {"other": 2}}]}])",
       "t.assets.json: assets[0].objects[0].components[0].fields.other: dangling reference: no object with id 2\n"},
      {R"([{"id": 1}, {"id": 2}])", "t.assets.json: assets[0].objects: a template needs exactly one root object, found 2\n"},
      {R"([{"id": 1, "components": [{"type": "Recorder", "fields": {"picture": "paper"}}]}])", ""},
      {R"([{"id": 1, "components": [{"type": "Spawner", "fields": {"prefab": "t"}}]}])", ""},  // itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    // A new library for each case, as every list defines "t" and "paper" again and would otherwise
    // be refused as duplicates.
    eng::AssetLibrary lib;
    eng::SceneReport report;
    std::string text = std::string(R"([{"type": "Template", "name": "t", "objects": )") + c.objects +
                       R"(}, {"type": "Picture", "name": "paper"}])";
    bool loaded = lib.load(Json::parse(text), "t.assets.json", "assets", report);
    EXPECT_EQ(loaded, report.ok());
    EXPECT_EQ(lib.get<eng::Template>("t") != nullptr, loaded);
    EXPECT_EQ(report.to_string(), c.report);
  }
}

TEST_F(AssetsTest, SavedAssetsReadBackTheSame) {
  eng::SceneReport report;
  // The texts are compared exactly, so the list is written the way save() writes it, with the
  // empty reference of "b" spelled out as null.
  Json list = Json::parse(R"([
    {"type": "Picture", "name": "a", "fields": {"width": 5, "base": "b"}},
    {"type": "Picture", "name": "b", "fields": {"width": 8, "base": null}},
    {"type": "Template", "name": "t", "objects": [{"id": 1, "name": "T"}]}
  ])");
  ASSERT_TRUE(shared.load(list, "f", "assets", report)) << report.to_string();
  EXPECT_EQ(shared.save().dump(), list.dump());
}

}  // namespace
