// Scene files: reading and validating them, building them into a world, and
// saving a world back. The file format is described in docs/SCENES.md.
#pragma once

#include "engine/scene/assets.hpp"
#include "engine/scene/builder.hpp"
#include "engine/scene/fault.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

// A scene file that passed validation, ready to build.
struct SceneData {
  SceneData() = default;
  ~SceneData();
  SceneData(const SceneData&) = delete;
  SceneData& operator=(const SceneData&) = delete;
  std::string file;
  std::string name;                       // the file's "name" (may be empty)
  Document doc;                           // the whole file
  std::vector<std::string> asset_files;   // as written in the file
  std::unique_ptr<AssetLibrary> assets;   // the scene's own assets, over the shared library
  IncludedFiles includes;                 // the files its objects include, and theirs
  const DocNode& objects() const;

  // The objects as the check built them, inactive in a world of their own:
  // the first build moves them into the live world rather than building the
  // same objects again. Any later build of the same data builds anew.
  struct Prepared {
    std::unique_ptr<World> world;
    GameObject* staging = nullptr;
    std::vector<GameObject*> roots;
  };
  mutable std::unique_ptr<Prepared> prepared;  // last: goes before the document and assets
};

// Reads the files that the objects of `file` include ({"include": "..."}),
// and the files those include, each once, into `into`. A file that cannot be
// read is a fault of the include naming it; malformed JSON is a fault of the
// included file.
void read_included_files(const DocNode& objects, const std::string& file, IncludedFiles& into, SceneReport& report);

// Reads and validates a scene file in steps (an asynchronous load spreads the
// steps over frames). Asset files it names are read into `shared`; its own
// assets go into a library of its own. Nothing live is touched: objects are
// validated by building them on inactive objects in a scratch world.
class ScenePreparation {
 public:
  ScenePreparation(std::filesystem::path file, AssetLibrary& shared);
  // From text instead of a file (`file` names it in faults; asset files are
  // looked up relative to its folder).
  ScenePreparation(std::string text, std::filesystem::path file, AssetLibrary& shared);
  ~ScenePreparation();
  ScenePreparation(const ScenePreparation&) = delete;
  ScenePreparation& operator=(const ScenePreparation&) = delete;

  // Does up to `budget` units of work; true once finished (sound or faulty).
  bool step(std::size_t budget = SIZE_MAX);
  bool finished() const { return stage_ == Stage::Finished; }
  bool ok() const { return finished() && report_.ok(); }
  float progress() const;  // 0..1
  const SceneReport& report() const { return report_; }
  // The validated scene (once finished and sound).
  std::unique_ptr<SceneData> take() { return std::move(data_); }

 private:
  enum class Stage { Read, Assets, Objects, Finished };
  void read();
  void assets();

  std::filesystem::path path_;
  std::optional<std::string> text_;
  AssetLibrary& shared_;
  Stage stage_ = Stage::Read;
  SceneReport report_;
  std::unique_ptr<SceneData> data_;
  std::unique_ptr<World> scratch_;
  std::unique_ptr<SceneBuilder> builder_;
};

// Reads and validates a whole scene file at once; null with the faults in
// `report` when it is faulty.
std::unique_ptr<SceneData> read_scene(const std::filesystem::path& file, AssetLibrary& shared, SceneReport& report);
std::unique_ptr<SceneData> read_scene_text(std::string text, const std::filesystem::path& file, AssetLibrary& shared,
                                           SceneReport& report);

// Builds a validated scene into `world`; its behaviours get awake and enable
// together when the build is done. Returns the root objects.
std::vector<GameObject*> build_scene(World& world, const SceneData& scene);

// --- Saving ------------------------------------------------------------------------------

// Object definitions for `objects`, in that order; `ctx` gives the ids. A
// parent outside the list is left out (the object becomes a root).
Json save_objects(const std::vector<GameObject*>& objects, WriteContext& ctx);

struct SaveOptions {
  std::string name;
  std::vector<std::string> asset_files;
  const AssetLibrary* assets = nullptr;  // the scene's own assets
};
// The world's objects as a scene file. Objects keep their file ids; objects
// without one (made at run time) get fresh ones.
Json save_scene(const World& world, const SaveOptions& options = {});

}  // namespace eng
