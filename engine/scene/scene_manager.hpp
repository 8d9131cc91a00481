// The build list and the scene manager: loading scenes by name or build
// index, at the end of the frame or asynchronously over several frames.
#pragma once

#include "engine/scene/scene.hpp"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct BuildListEntry {
  std::string name;
  int index = 0;
  std::filesystem::path file;  // the scene file, resolved against the list's folder
};

// scenes/build_list.json: {"scenes": [{"index": 0, "name": "Menu", "file": "Menu.scene.json"}, ...]}
class BuildList {
 public:
  static std::optional<BuildList> read(const std::filesystem::path& file, SceneReport& report);
  static std::optional<BuildList> parse(const Json& doc, const std::filesystem::path& file, SceneReport& report);
  const BuildListEntry* find(std::string_view name) const;
  const BuildListEntry* at(int index) const;
  const std::vector<BuildListEntry>& entries() const { return entries_; }
  void add(std::string name, std::filesystem::path file);  // next index

 private:
  std::vector<BuildListEntry> entries_;
};

// An asynchronous load, polled once per frame.
class AsyncSceneLoad {
 public:
  // 0..0.9 while reading and checking; stays at 0.9 while activation is not
  // allowed; 1 once the scene is active.
  float progress() const { return progress_; }
  bool is_done() const { return done_; }
  // Done without loading: the scene was faulty or unknown (see report()).
  bool failed() const { return failed_; }
  const SceneReport& report() const { return report_; }
  const std::string& scene_name() const { return name_; }
  // When false, the load stops at 0.9 until it is set again.
  bool allow_scene_activation = true;

 private:
  friend class SceneManager;
  std::string name_;
  int index_ = -1;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  SceneReport report_;
  std::unique_ptr<ScenePreparation> prep_;
};

class SceneManager final : public Service {
 public:
  // Reads `build_list` (faults are logged; the list is then empty).
  SceneManager(World& world, std::filesystem::path build_list);
  // With a list made in code.
  SceneManager(World& world, BuildList list);

  // Loads at the end of this frame. Two loads requested in one frame are
  // carried out in order, so the last one stays. An unknown name or index is
  // refused at once with an error line (false).
  bool load_scene(std::string_view name);
  bool load_scene(int build_index);
  // Loads over the following frames; never null (an unknown scene gives a load
  // that is done and failed).
  std::shared_ptr<AsyncSceneLoad> load_scene_async(std::string_view name);
  std::shared_ptr<AsyncSceneLoad> load_scene_async(int build_index);
  // Loads now, outside the frame (start-up, tools, tests); false and the
  // current scene kept when the scene is faulty.
  bool load_scene_now(std::string_view name, SceneReport* report = nullptr);

  const std::string& active_scene_name() const { return world_.active_scene().name; }
  int active_scene_index() const { return world_.active_scene().build_index; }
  const BuildList& build_list() const { return list_; }
  // Assets shared by every scene (asset files), and the active scene's own.
  AssetLibrary& shared_assets() { return shared_; }
  const AssetLibrary* scene_assets() const { return scene_ ? scene_->assets.get() : nullptr; }
  const SceneData* active_scene_data() const { return scene_.get(); }
  // Work units (objects per phase) an asynchronous load does per frame.
  void set_async_budget(std::size_t units) { async_budget_ = units ? units : 1; }
  bool busy() const { return !queue_.empty(); }
  // Loads requested for a frame and refused (a faulty or unknown scene) so far,
  // and the last one's scene as the log names it ("'Menu'", "with build index
  // 9"): a flow polls these to end or turn back
  // rather than wait on a scene that never comes.
  std::size_t refused_loads() const { return refused_loads_; }
  const std::string& last_refused_scene() const { return last_refused_; }

  void end_of_frame() override;

 private:
  std::shared_ptr<AsyncSceneLoad> request(const BuildListEntry* entry, std::string_view asked, bool async);
  // Replaces the current scene with a validated one.
  void activate(std::unique_ptr<SceneData> data, const BuildListEntry& entry);
  void refuse(AsyncSceneLoad& load);

  World& world_;
  BuildList list_;
  AssetLibrary shared_;
  std::unique_ptr<SceneData> scene_;
  struct Request {
    std::shared_ptr<AsyncSceneLoad> load;
    bool async;
  };
  std::deque<Request> queue_;
  std::size_t async_budget_ = 400;
  std::size_t refused_loads_ = 0;
  std::string last_refused_;
};

}  // namespace eng
