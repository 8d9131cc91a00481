// The folder the game's data is read from: the one holding scenes/ (the build
// list, the scene and asset files).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace mission {

// The data folder: `given` when set (--data; it must hold scenes/), else
// `built_in` (the source tree the build was configured from) when it holds
// scenes/, else `current` when it does. None: an error naming every folder
// tried.
std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& given,
                                                   const std::filesystem::path& built_in,
                                                   const std::filesystem::path& current, std::string& error);

// The same with this build's own folder and the current folder.
std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& given, std::string& error);

// The folder of the image and sound files that assets name by `file`: assets/
// beside the scenes/ folder that holds `build_list`, wherever the game is run
// from. (The clips the build makes come from its own clip folder.)
std::filesystem::path assets_dir_of(const std::filesystem::path& build_list);

}  // namespace mission
