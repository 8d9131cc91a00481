// Checking scene data without running it: scene files, asset files and build lists.
#pragma once

#include "engine/scene/fault.hpp"

#include <filesystem>
#include <vector>

namespace eng {

struct CheckResult {
  SceneReport report;
  std::size_t files = 0;  // files checked
};

// Validates each path: a folder is searched (recursively) for *.scene.json,
// *.assets.json and build_list.json; a file is taken by its name (a build
// list, an asset file, or else a scene file). Every class must be registered.
CheckResult check_scene_paths(const std::vector<std::filesystem::path>& paths);

}  // namespace eng
