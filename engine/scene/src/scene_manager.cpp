/*
 * Loads scenes named in the build list. Requests queue up, and end_of_frame works through them in
 * order, preparing each scene and then replacing the world's objects with it. A scene that is
 * unknown or faulty is refused before the world is touched, so the current one stays.
 * load_scene_now goes around the queue and does the whole load inside the call.
 */
#include "engine/scene/scene_manager.hpp"

#include <fmt/format.h>

namespace eng {

namespace {
// A faulty list becomes an empty one, so the manager still works but refuses lookups.
BuildList read_list(const std::filesystem::path& file) {
  SceneReport report;
  std::optional<BuildList> list = BuildList::read(file, report);
  if (!list) {
    report.log();
    Log::error("The build list {} is faulty; no scene can be loaded by name", file.string());
    return {};
  }
  return std::move(*list);
}
}  // namespace

SceneManager::SceneManager(World& world, std::filesystem::path build_list)
    : world_(world), list_(read_list(build_list)) {}

SceneManager::SceneManager(World& world, BuildList list) : world_(world), list_(std::move(list)) {}

// Always returns a handle. For an unknown scene it is already done and failed and is not queued;
// `asked` serves only for messages.
std::shared_ptr<AsyncSceneLoad> SceneManager::request(const BuildListEntry* entry, std::string_view asked, bool async) {
  auto load = std::make_shared<AsyncSceneLoad>();
  if (!entry) {
    std::string msg = fmt::format("Scene {} couldn't be loaded because it is not in the build list ({} scenes)", asked,
                                  list_.entries().size());
    Log::error("{}", msg);
    load->name_ = std::string(asked);
    load->done_ = true;
    load->failed_ = true;
    ++refused_loads_;
    last_refused_ = std::string(asked);
    load->report_.add("build list", {}, msg);
    return load;
  }
  load->name_ = entry->name;
  load->index_ = entry->index;
  load->prep_ = std::make_unique<ScenePreparation>(entry->file, shared_);
  queue_.push_back({load, async});
  return load;
}

// True means that the request was queued; faults in the scene itself show up only at the end of a
// frame.
bool SceneManager::load_scene(std::string_view name) {
  return !request(list_.find(name), fmt::format("'{}'", name), false)->failed();
}

bool SceneManager::load_scene(int build_index) {
  return !request(list_.at(build_index), fmt::format("with build index {}", build_index), false)->failed();
}

std::shared_ptr<AsyncSceneLoad> SceneManager::load_scene_async(std::string_view name) {
  return request(list_.find(name), fmt::format("'{}'", name), true);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::load_scene_async(int build_index) {
  return request(list_.at(build_index), fmt::format("with build index {}", build_index), true);
}

void SceneManager::refuse(AsyncSceneLoad& load) {
  // Copied out before prep_, which owns the report, is dropped.
  load.report_ = load.prep_->report();
  locate_faults(load.report_);
  load.prep_.reset();
  load.done_ = true;
  load.failed_ = true;
  ++refused_loads_;
  last_refused_ = fmt::format("'{}'", load.name_);
  load.report_.log();
  Log::error("Scene '{}' was not loaded: {} fault{}; the current scene stays", load.name_, load.report_.faults.size(),
             load.report_.faults.size() == 1 ? "" : "s");
}

void SceneManager::activate(std::unique_ptr<SceneData> data, const BuildListEntry& entry) {
  // Every object of the old scene goes first, with its disable and destroy
  // callbacks; then the old scene's own assets.
  world_.clear_objects();
  scene_ = std::move(data);
  // Set before the build, so that callbacks run during it read the new scene's name and index.
  Scene& s = world_.active_scene();
  s.name = entry.name;
  s.build_index = entry.index;
  s.path = entry.file.string();
  build_scene(world_, *scene_);
}

// On success the old objects are gone when this returns, so the caller must not keep pointers to
// them. A failure is logged and, if asked for, appended to `report`.
bool SceneManager::load_scene_now(std::string_view name, SceneReport* report) {
  const BuildListEntry* entry = list_.find(name);
  if (!entry) {
    std::string msg = fmt::format("Scene '{}' couldn't be loaded because it is not in the build list ({} scenes)", name,
                                  list_.entries().size());
    Log::error("{}", msg);
    if (report) report->add("build list", {}, msg);
    return false;
  }
  ScenePreparation prep(entry->file, shared_);
  prep.step();
  if (!prep.ok()) {
    SceneReport faults = prep.report();
    locate_faults(faults);
    faults.log();
    Log::error("Scene '{}' was not loaded: {} fault(s); the current scene stays", entry->name, faults.faults.size());
    if (report) report->faults.insert(report->faults.end(), faults.faults.begin(), faults.faults.end());
    return false;
  }
  activate(prep.take(), *entry);
  return true;
}

void SceneManager::end_of_frame() {
  // Requests made while these are carried out (by the new scene's awake, say)
  // wait for the next frame.
  std::size_t n = queue_.size();
  for (std::size_t k = 0; k < n && !queue_.empty(); ++k) {
    Request& r = queue_.front();
    AsyncSceneLoad& load = *r.load;
    // A plain request is prepared to the end in one go; an async one gets a fixed budget each
    // frame.
    load.prep_->step(r.async ? async_budget_ : SIZE_MAX);
    if (!load.prep_->finished()) {
      // Preparation fills the first 0.9: half prepared shows as 0.45, and 1.0 comes only after
      // activation.
      load.progress_ = 0.9f * load.prep_->progress();
      break;  // later requests wait behind this one
    }
    if (!load.prep_->ok()) {
      // Comes before the pop, since the queue may hold the last reference to `load`.
      refuse(load);
      queue_.pop_front();
      continue;
    }
    load.progress_ = 0.9f;
    // A load held back here also holds up the requests behind it.
    if (r.async && !load.allow_scene_activation) break;
    // `r` refers into the queue and dies with the pop, so the handle is copied first. Popping
    // before activation means that the new scene's callbacks find this request already gone.
    std::shared_ptr<AsyncSceneLoad> keep = r.load;
    queue_.pop_front();
    const BuildListEntry* entry = list_.at(keep->index_);
    activate(keep->prep_->take(), *entry);
    keep->prep_.reset();
    keep->progress_ = 1.0f;
    keep->done_ = true;
  }
}

}  // namespace eng
