// The asset library: assets that scenes reference by name (sprites, textures,
// materials, audio clips, avatars, animator controllers, templates), read
// from asset files and from the "assets" section of scene files.
//
// An asset definition names its class and its name and sets the class's
// reflected fields:  {"type": "Material", "name": "Road", "fields": {...}}
// Templates (prefabs) carry objects instead of fields (see docs/SCENES.md).
#pragma once

#include "engine/reflect/reflect.hpp"
#include "engine/scene/document.hpp"
#include "engine/scene/fault.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class AssetLibrary;

// A template (prefab): objects that can be instantiated any number of times.
// Ids inside are local to the template; its one root object is the copy's root.
class Template final : public Asset {
 public:
  Json objects = Json::array();      // validated object definitions
  // The same objects as the builder reads them, made by the loader; a
  // template put together in code leaves it empty and is read from `objects`.
  Document document;
  const AssetLibrary* scope = nullptr;  // where its asset names are looked up
  std::string file;                  // where it was defined (for faults)
  static void reflect(RecordReflector<Template>&) {}
};

// Registers the scene module's classes (the Template asset).
void register_scene_classes();

class AssetLibrary {
 public:
  // Lookups that miss here continue in `parent` (a scene's own assets sit over
  // the shared library).
  explicit AssetLibrary(const AssetLibrary* parent = nullptr) : parent_(parent) {}
  AssetLibrary(const AssetLibrary&) = delete;
  AssetLibrary& operator=(const AssetLibrary&) = delete;

  // The asset of this name that a reference of type `ref_type` can hold.
  Asset* find(std::string_view name, const TypeInfo& ref_type) const;
  // The asset of this name and class.
  Asset* find(std::string_view name, const AssetClassInfo& cls) const;
  // The names of the assets here and in the parents that a reference of
  // type `ref_type` can hold (for "did you mean").
  std::vector<std::string> names(const TypeInfo& ref_type) const;
  template <typename T> T* get(std::string_view name) const {
    return static_cast<T*>(find(name, *detail::type_of<Ref<T>>()));
  }

  // Reads an "assets" array (at JSON path `path` of `file`). All or nothing:
  // with any fault, nothing is added and the faults go to `report`.
  bool load(const Json& assets, const std::string& file, const std::string& path, SceneReport& report);
  // Reads an asset file {"assets": [...]}; each file is read once.
  bool load_file(const std::filesystem::path& path, SceneReport& report);
  bool loaded_file(const std::filesystem::path& path) const;

  // Adds an asset made in code; false (and nothing added) on a duplicate.
  bool add(std::unique_ptr<Asset> asset);
  // Frees every asset; references to them read as null.
  void clear();

  std::size_t size() const { return owned_.size(); }
  const std::vector<std::unique_ptr<Asset>>& assets() const { return owned_; }
  const AssetLibrary* parent() const { return parent_; }
  // The registered class of an asset (null for unregistered classes); the
  // class it was read as when this library loaded it.
  const AssetClassInfo* class_of(const Asset& asset) const;

  // The "assets" array that load() reads back.
  Json save() const;

 private:
  Asset* find_here(std::string_view name, bool (*matches)(const Asset*)) const;
  void insert(std::unique_ptr<Asset> asset, const AssetClassInfo* cls);

  const AssetLibrary* parent_;
  std::vector<std::unique_ptr<Asset>> owned_;
  std::vector<const AssetClassInfo*> classes_;  // parallel to owned_
  std::unordered_multimap<std::string, Asset*> by_name_;
  std::unordered_set<std::string> files_;
};

}  // namespace eng
