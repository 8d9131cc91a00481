// Builds objects from their scene-file definitions, in steps so that a load
// can spread the work over frames. Used by scene loading, validation and
// template instantiation.
#pragma once

#include "engine/reflect/reflect.hpp"
#include "engine/scene/fault.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class AssetLibrary;

struct BuildOptions {
  std::string file;                  // named in faults
  std::string path = "objects";      // JSON path of the objects array
  const AssetLibrary* assets = nullptr;
  Transform* parent = nullptr;       // root objects go under it
  // Build under an inactive staging object: no behaviour sees a callback.
  // Used to validate data without touching anything live.
  bool validate_only = false;
  // The data was validated already (a live build after the check): the
  // checks that only find faults are skipped.
  bool trusted = false;
  // Non-zero: the objects get fresh file ids from here on (copies).
  std::uint64_t fresh_ids_from = 0;
  // Ids that are not among the built objects (a copy's references to objects
  // outside it); null for scene files, where such an id is dangling.
  std::function<GameObject*(std::uint64_t id)> external;
};

class SceneBuilder {
 public:
  // `objects` must outlive the builder. For a live build the caller holds a
  // World::Batch open until run() is done, so awake and enable come together.
  SceneBuilder(World& world, const Json& objects, BuildOptions options);
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Does up to `budget` units of work (one object in one phase); true when done.
  bool run(std::size_t budget = SIZE_MAX);
  bool done() const { return phase_ == Phase::Done; }
  float progress() const;  // 0..1
  SceneReport& report() { return report_; }

  // Built objects by their index in the array (null where none was made).
  const std::vector<GameObject*>& objects() const { return built_; }
  // Objects without a parent in the data, in file order.
  std::vector<GameObject*> roots() const;

 private:
  enum class Phase { Index, Create, Components, Fields, Done };
  struct Entry {
    const Json* json = nullptr;
    // The object's keys, found in one pass.
    const Json* name = nullptr;
    const Json* tag = nullptr;
    const Json* layer = nullptr;
    const Json* active = nullptr;
    const Json* position = nullptr;
    const Json* rotation = nullptr;
    const Json* scale = nullptr;
    const Json* components = nullptr;
    std::uint64_t id = 0;
    std::uint64_t parent_id = 0;
    int parent = -1;  // index of the parent entry
    bool valid = false;
  };
  struct PendingFields {
    Component* component;
    const ClassInfo* info;
    const Json* fields;
    std::uint32_t entry;
    std::uint32_t index;
  };
  class Context;
  friend class Context;

  void index_all();
  void create(std::uint32_t i);
  void add_components(std::uint32_t i);
  void read_fields(const PendingFields& p);
  std::string entry_path(std::uint32_t i) const;
  // Reads a value with a short path and gives any fault its full path.
  void read(const TypeInfo& type, void* value, const Json& j, std::string_view key, std::uint32_t entry,
            const std::string* component_base);

  World& world_;
  const Json& source_;
  BuildOptions opt_;
  SceneReport report_;
  Phase phase_ = Phase::Index;
  std::size_t cursor_ = 0;
  std::size_t work_done_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> order_;  // parents before children
  std::vector<GameObject*> built_;
  std::vector<PendingFields> pending_;
  std::unordered_map<std::uint64_t, std::uint32_t> by_id_;
  GameObject* staging_ = nullptr;
  std::unique_ptr<Context> ctx_;
};

// Validates object definitions by building them on inactive objects in a
// scratch world; returns the faults.
SceneReport validate_objects(const Json& objects, const std::string& file, const std::string& path,
                             const AssetLibrary* assets);

}  // namespace eng
