#include "engine/scene/check.hpp"

#include "engine/scene/scene.hpp"
#include "engine/scene/scene_manager.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace eng {

void BuiltScene::fault(const GameObject& object, std::string message) {
  auto it = sources_.find(&object);
  if (it == sources_.end()) {
    report_.add(data_.file, {}, fmt::format("'{}': {}", object.path(), message));
    return;
  }
  report_.add(it->second.file, it->second.path, std::move(message));
}

void BuiltScene::fault(const Component& component, std::string_view field, std::string message) {
  const GameObject& object = component.game_object();
  auto it = sources_.find(&object);
  const ClassInfo* info = Registry::global().of(component);
  if (it == sources_.end() || !info || !it->second.json) return fault(object, std::move(message));
  // The component's entry: the n-th of its class on the object is the n-th
  // entry of that type in the definition.
  int nth = 0;
  for (const Component* c : object.components()) {
    if (c == &component) break;
    if (c->class_id() == component.class_id()) ++nth;
  }
  std::string path = it->second.path;
  const DocNode* list = it->second.json->find("components");
  if (list && list->is_array())
    for (std::size_t k = 0; k < list->size(); ++k) {
      const DocNode& c = (*list)[k];
      const DocNode* type = c.find("type");
      if (!type || !type->is_string() || type->string() != info->name || nth-- > 0) continue;
      path += fmt::format(".components[{}]", k);
      if (!field.empty()) path += fmt::format(".fields.{}", field);
      break;
    }
  report_.add(it->second.file, std::move(path), std::move(message));
}

namespace {

std::vector<SceneCheck>& scene_checks() {
  static std::vector<SceneCheck> checks;
  return checks;
}

// Builds a sound scene on inactive objects and runs the added checks over it.
void run_scene_checks(const SceneData& data, SceneReport& report) {
  World scratch;
  BuildOptions o;
  o.file = data.file;
  o.assets = data.assets.get();
  o.validate_only = true;
  o.trusted = true;
  o.includes = &data.includes;
  SceneBuilder builder(scratch, data.objects(), std::move(o));
  builder.run();
  BuiltScene built(data, report);
  const std::vector<GameObject*>& objects = builder.objects();
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (objects[i]) built.add_object(*objects[i], builder.source_of(i));
  built.set_roots(builder.roots());
  for (const SceneCheck& check : scene_checks()) check(built);
}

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

// A file named on its own goes by its content when its name says nothing: a
// build list under another name ({"scenes": [...]} without "objects") is
// checked as one, anything else as a scene.
Kind kind_of_named(const std::filesystem::path& p) {
  const Kind by_name = kind_of(p);
  if (by_name != Kind::Other) return by_name;
  SceneReport ignored;  // a file that does not read is reported by the scene check
  if (std::optional<Json> doc = read_json_file(p, ignored); doc && doc->is_object() && doc->contains("scenes") &&
                                                             !doc->contains("objects"))
    return Kind::BuildList;
  return Kind::Scene;
}

std::vector<std::filesystem::path> scene_files_under(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->is_regular_file() && kind_of(it->path()) != Kind::Other) found.push_back(it->path().lexically_normal());
  std::sort(found.begin(), found.end());
  return found;
}

// Which scene files include which, directly or not.
class Includes {
 public:
  // Whether `scene` includes `file`.
  bool includes(const std::filesystem::path& scene, const std::filesystem::path& file) {
    return scene != file && of(scene).count(file.string()) > 0;
  }
  // The scenes of `scenes` that none of the others includes. Of files that
  // include each other (a cycle, which their check reports) the one highest
  // in the folders counts, as includes usually go down into a subfolder.
  std::vector<std::filesystem::path> tops(const std::vector<std::filesystem::path>& scenes) {
    auto depth = [](const std::filesystem::path& p) { return std::distance(p.begin(), p.end()); };
    auto first = [&](const std::filesystem::path& a, const std::filesystem::path& b) {
      return depth(a) != depth(b) ? depth(a) < depth(b) : a < b;
    };
    std::vector<std::filesystem::path> out;
    for (const std::filesystem::path& s : scenes) {
      bool inside = false;
      for (const std::filesystem::path& by : scenes)
        if (includes(by, s) && (!includes(s, by) || first(by, s))) inside = true;
      if (!inside) out.push_back(s);
    }
    return out;
  }

 private:
  const std::set<std::string>& of(const std::filesystem::path& scene) {
    auto [it, fresh] = files_.try_emplace(scene.string());
    if (!fresh) return it->second;
    SceneReport ignored;  // the scene's own check reports its faults
    IncludedFiles read;
    if (std::optional<Document> doc = read_document_file(scene, ignored))
      if (const DocNode* objects = doc->root().find("objects")) read_included_files(*objects, scene.string(), read, ignored);
    for (const auto& [name, included] : read) it->second.insert(name);
    return it->second;
  }
  std::map<std::string, std::set<std::string>> files_;
};

// The outermost scenes that include `file`, found in the scene folder above it
// (the nearest folder holding a build list); none when there is none.
std::vector<std::filesystem::path> includers_of(const std::filesystem::path& file, Includes& graph) {
  std::filesystem::path dir = file.parent_path();
  std::error_code ec;
  while (!dir.empty() && !std::filesystem::exists(dir / "build_list.json", ec)) {
    if (dir == dir.parent_path()) return {};
    dir = dir.parent_path();
  }
  if (dir.empty()) return {};
  std::vector<std::filesystem::path> scenes;
  for (const std::filesystem::path& s : scene_files_under(dir))
    if (kind_of(s) == Kind::Scene) scenes.push_back(s);
  std::vector<std::filesystem::path> out;
  for (const std::filesystem::path& s : graph.tops(scenes))
    if (graph.includes(s, file) && !graph.includes(file, s)) out.push_back(s);
  return out;
}

// The class names of every component in a scene, include or asset file
// (templates too).
void collect_component_types(const DocNode& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (const DocNode* it = j.find("components"); it && it->is_array())
      for (const DocNode& c : it->items())
        if (const DocNode* type = c.find("type"); type && type->is_string()) out.emplace(type->string());
    for (const DocMember& m : j.members()) collect_component_types(m.value, out);
  } else if (j.is_array()) {
    for (const DocNode& value : j.items()) collect_component_types(value, out);
  }
}

}  // namespace

void collect_scene_classes(const std::filesystem::path& scene, std::set<std::string>& into) {
  SceneReport ignored;  // a file that does not read is reported by its own check
  std::optional<Document> read_doc = read_document_file(scene, ignored);
  if (!read_doc || !read_doc->root().is_object()) return;
  const DocNode& doc = read_doc->root();
  collect_component_types(doc, into);
  if (const DocNode* objects = doc.find("objects")) {
    IncludedFiles read;
    read_included_files(*objects, scene.string(), read, ignored);
    for (const auto& [name, included] : read) collect_component_types(included.root(), into);
  }
  if (const DocNode* files = doc.find("asset_files"); files && files->is_array())
    for (const DocNode& f : files->items())
      if (f.is_string())
        if (std::optional<Document> assets = read_document_file(scene.parent_path() / std::string(f.string()), ignored))
          collect_component_types(assets->root(), into);
}

std::vector<const ClassInfo*> unused_classes(const std::vector<const ClassInfo*>& classes,
                                             const std::set<std::string>& used) {
  std::vector<const ClassInfo*> out;
  for (const ClassInfo* c : classes)
    if (c->create && used.count(c->name) == 0) out.push_back(c);
  return out;
}

void add_scene_check(SceneCheck check) { scene_checks().push_back(std::move(check)); }

CheckResult check_scene_paths(const std::vector<std::filesystem::path>& paths) {
  CheckResult result;
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& p : paths) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      std::vector<std::filesystem::path> found = scene_files_under(p);
      if (found.empty()) result.report.add(p.string(), {}, "no scene files here");
      files.insert(files.end(), found.begin(), found.end());
    } else if (std::filesystem::exists(p, ec)) {
      files.push_back(p.lexically_normal());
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
  // A file that a scene includes is checked as part of that scene (its
  // references into the scene are resolved there); one checked without them
  // (named on its own, or in a folder of its own) goes through the scenes
  // that include it.
  Includes graph;
  std::vector<Kind> kinds;
  std::vector<std::filesystem::path> scenes;
  for (const std::filesystem::path& f : files) {
    kinds.push_back(kind_of_named(f));
    if (kinds.back() == Kind::Scene) scenes.push_back(f);
  }
  const std::vector<std::filesystem::path> tops = graph.tops(scenes);
  std::set<std::filesystem::path> checked;
  auto check_scene = [&](const std::filesystem::path& f) {
    if (!checked.insert(f).second) return false;
    SceneReport r;
    if (std::unique_ptr<SceneData> data = read_scene(f, shared, r); data && !scene_checks().empty())
      run_scene_checks(*data, r);
    merge(r);
    return true;
  };
  // The scenes a build list names are checked with it, after the files named
  // here (a scene named both ways is checked once).
  std::vector<std::filesystem::path> listed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path& f = files[i];
    ++result.files;
    SceneReport r;
    switch (kinds[i]) {
      case Kind::BuildList:
        if (std::optional<BuildList> list = BuildList::read(f, r)) {
          BuildListUse& use = result.build_lists.emplace_back();
          use.file = f;
          for (const BuildListEntry& e : list->entries())
            if (std::error_code ec; std::filesystem::is_regular_file(e.file, ec)) {
              listed.push_back(e.file.lexically_normal());
              collect_scene_classes(e.file, use.classes);
            }
        }
        break;
      case Kind::Assets: shared.load_file(f, r); break;
      default: {
        if (std::find(tops.begin(), tops.end(), f) == tops.end()) break;
        const std::vector<std::filesystem::path> includers = includers_of(f, graph);
        if (includers.empty()) check_scene(f);
        for (const std::filesystem::path& by : includers) check_scene(by);
        break;
      }
    }
    merge(r);
  }
  for (const std::filesystem::path& f : listed)
    if (check_scene(f)) ++result.files;
  locate_faults(result.report);
  return result;
}

}  // namespace eng
