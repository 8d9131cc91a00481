// Scene tools of the executable: check scene data, list and describe classes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mission {

// Validates scene files, asset files and build lists (default: scenes/);
// prints every fault and returns non-zero when there is any.
// `paths` empty: the scenes/ folder of the data folder (`data`, else the one find_data_dir finds).
int run_check(const std::vector<std::string>& paths, const std::filesystem::path& data = {});
// Prints every registered class, one per line.
int run_classes();
// Prints a class's fields (name, type, default) and operations.
int run_describe(const std::string& class_name);

}  // namespace mission
