// Checking scene data without running it: scene files, asset files and build
// lists; and the checks that the game adds over a built scene (its level logic).
#pragma once

#include "engine/scene/builder.hpp"
#include "engine/scene/fault.hpp"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

struct SceneData;

// The component classes that the scenes of one build list use.
struct BuildListUse {
  std::filesystem::path file;     // the build list
  std::set<std::string> classes;  // every class a component of theirs names
};

struct CheckResult {
  SceneReport report;
  std::size_t files = 0;  // files checked
  // Each build list checked, with the classes its scenes use: the objects of
  // each scene, of the files it includes and the templates of its assets and
  // of the asset files it reads.
  std::vector<BuildListUse> build_lists;
};

// A scene file that passed validation, built on inactive objects in a scratch
// world (no behaviour sees a callback), for checks that look at what the
// objects hold. Faults name the definition of the object they are about.
class BuiltScene {
 public:
  BuiltScene(const SceneData& data, SceneReport& report) : data_(data), report_(report) {}
  const SceneData& data() const { return data_; }
  // The objects without a parent in the data, in file order.
  const std::vector<GameObject*>& roots() const { return roots_; }

  // A fault at the object's definition, or at one of its components' fields
  // (empty `field`: at the component).
  void fault(const GameObject& object, std::string message);
  void fault(const Component& component, std::string_view field, std::string message);

  // Where an object was defined (filled by the build).
  void add_object(const GameObject& object, ObjectSource source) { sources_[&object] = std::move(source); }
  void set_roots(std::vector<GameObject*> roots) { roots_ = std::move(roots); }

 private:
  const SceneData& data_;
  SceneReport& report_;
  std::vector<GameObject*> roots_;
  std::unordered_map<const GameObject*, ObjectSource> sources_;
};

// A check over a built scene; it adds faults through the BuiltScene.
using SceneCheck = std::function<void(BuiltScene&)>;
// Adds a check that check_scene_paths runs on every scene file that passed
// validation (the game adds its level-logic checks this way).
void add_scene_check(SceneCheck check);

// Validates each path: a folder is searched (recursively) for *.scene.json,
// *.assets.json and build_list.json; a file is taken by its name (a build
// list, an asset file, or else a scene file). Every class must be registered.
// Sound scene files then go through the added scene checks. The faults are
// located (line, column, object).
CheckResult check_scene_paths(const std::vector<std::filesystem::path>& paths);

// The classes a scene file names in its components (its objects, its own
// templates, the files it includes and the templates of the asset files it
// reads), added to `into`. Files that do not read add nothing (their check
// reports them).
void collect_scene_classes(const std::filesystem::path& scene, std::set<std::string>& into);

// Of `classes`, those that a scene may place (shared bases are abstract and
// skipped) and that `used` does not name, in the order given.
std::vector<const ClassInfo*> unused_classes(const std::vector<const ClassInfo*>& classes,
                                             const std::set<std::string>& used);

}  // namespace eng
