// Scene files as `mission check` reads them: any bytes give faults or a sound
// scene, never a crash, a hang or an unbounded allocation. The game's classes
// and level checks are registered, so fields, references, includes and the
// level logic are all reached. The scene is written to a folder of its own
// in the temporary folder, removed at the end.
#include "engine/scene/check.hpp"
#include "game/level/level_checks.hpp"
#include "game/registry.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
std::filesystem::path scene_file;
struct RemoveAtExit {
  ~RemoveAtExit() {
    std::error_code ec;
    if (!scene_file.empty()) std::filesystem::remove_all(scene_file.parent_path(), ec);
  }
} remove_at_exit;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game::register_all_classes();
  game::register_level_checks();
  const auto dir = std::filesystem::temp_directory_path() / ("mission-fuzz-scene-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The shipped asset files beside it, so that scenes naming them read on.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(MISSION_SOURCE_DIR) / "scenes"))
    if (e.path().filename().string().ends_with(".assets.json"))
      std::filesystem::copy_file(e.path(), dir / e.path().filename(), std::filesystem::copy_options::overwrite_existing);
  scene_file = dir / "Fuzz.scene.json";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(scene_file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  eng::CheckResult r = eng::check_scene_paths({scene_file});
  (void)r.report.to_string();
  return 0;
}
