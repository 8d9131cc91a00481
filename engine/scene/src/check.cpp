#include "engine/scene/check.hpp"

#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"

#include <algorithm>
#include <set>

namespace eng {

namespace {

enum class Kind { Scene, Assets, BuildList, Other };

bool ends_with(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Kind kind_of(const std::filesystem::path& p) {
  std::string name = p.filename().string();
  if (name == "build_list.json") return Kind::BuildList;
  if (ends_with(name, ".assets.json")) return Kind::Assets;
  if (ends_with(name, ".scene.json")) return Kind::Scene;
  return Kind::Other;
}

}  // namespace

CheckResult check_scene_paths(const std::vector<std::filesystem::path>& paths) {
  CheckResult result;
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& p : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      std::vector<std::filesystem::path> found;
      for (auto it = std::filesystem::recursive_directory_iterator(p, ec); !ec && it != std::filesystem::end(it);
           it.increment(ec))
        if (it->is_regular_file() && kind_of(it->path()) != Kind::Other) found.push_back(it->path());
      std::sort(found.begin(), found.end());
      if (found.empty()) result.report.add(p.string(), {}, "no scene files here");
      files.insert(files.end(), found.begin(), found.end());
    } else if (std::filesystem::exists(p, ec)) {
      files.push_back(p);
    } else {
      result.report.add(p.string(), {}, "no such file or folder");
    }
  }
  AssetLibrary shared;
  std::set<std::string> seen;  // an asset file used by several scenes is reported once
  auto merge = [&](const SceneReport& r) {
    for (const SceneFault& f : r.faults)
      if (seen.insert(f.to_string()).second) result.report.faults.push_back(f);
  };
  for (const std::filesystem::path& f : files) {
    ++result.files;
    SceneReport r;
    switch (kind_of(f)) {
      case Kind::BuildList: BuildList::read(f, r); break;
      case Kind::Assets: shared.load_file(f, r); break;
      default: read_scene(f, shared, r); break;
    }
    merge(r);
  }
  return result;
}

}  // namespace eng
