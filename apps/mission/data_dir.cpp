/*
 * Picks the data folder by probing candidates for scenes/, and derives the assets folder from the
 * build list's path. The shorter lookup supplies the configured and current folders to the longer
 * one, which writes `error` only when it fails.
 */
#include "apps/mission/data_dir.hpp"

#include <fmt/format.h>

#include <vector>

#ifndef MISSION_DATA_DIR
#define MISSION_DATA_DIR "."
#endif

namespace mission {

namespace {
bool holds_scenes(const std::filesystem::path& dir) {
  // With an error_code, a path that cannot be examined counts as a no instead of throwing.
  std::error_code ec;
  return std::filesystem::is_directory(dir / "scenes", ec);
}
}  // namespace

std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& given,
                                                   const std::filesystem::path& built_in,
                                                   const std::filesystem::path& current, std::string& error) {
  // A given folder that fails ends the search, so a mistyped --data cannot quietly run on other
  // data.
  if (!given.empty()) {
    if (holds_scenes(given)) return given;
    error = fmt::format("--data {}: no scenes/ folder there", given.string());
    return std::nullopt;
  }
  std::vector<std::string> tried;
  for (const auto& [dir, what] : {std::pair{built_in, "the build's source tree"}, std::pair{current, "the current folder"}}) {
    if (dir.empty()) continue;
    if (holds_scenes(dir)) return dir;
    tried.push_back(fmt::format("{} ({})", dir.string(), what));
  }
  error = "no scenes/ folder in ";
  for (std::size_t i = 0; i < tried.size(); ++i) error += (i == 0 ? "" : i + 1 == tried.size() ? " nor in " : ", ") + tried[i];
  error += "; give the game's folder with --data DIR";
  return std::nullopt;
}

std::optional<std::filesystem::path> find_data_dir(const std::filesystem::path& given, std::string& error) {
  std::error_code ec;
  // If the current folder cannot be read, current_path returns an empty path, which the search
  // skips.
  return find_data_dir(given, MISSION_DATA_DIR, std::filesystem::current_path(ec), error);
}

std::filesystem::path assets_dir_of(const std::filesystem::path& build_list) {
  std::error_code ec;
  // Made absolute first because a bare build_list.json has no parent: run from /g/scenes, it still
  // gives /g/assets.
  std::filesystem::path scenes = std::filesystem::absolute(build_list, ec).parent_path();
  if (ec) scenes = build_list.parent_path();
  return scenes.parent_path() / "assets";
}

}  // namespace mission
