// Builds objects from their scene-file definitions, in steps so that a load
// can spread the work over frames. Used by scene loading, validation and
// template instantiation.
#pragma once

#include "engine/reflect/reflect.hpp"
#include "engine/scene/document.hpp"
#include "engine/scene/fault.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class AssetLibrary;

// Files that scene files include, read before the build: each file's name as
// include_key() gives it, and its document ({"objects": [...]}).
using IncludedFiles = std::map<std::string, Document>;
// The name an include entry ({"include": "levels/level-01.scene.json"}) of
// `including_file` gives its file: relative to the including file's folder.
std::string include_key(const std::string& including_file, const std::string& name);

// Where a built object is defined: its file, its JSON path there
// ("objects[3]") and its definition.
struct ObjectSource {
  std::string file;
  std::string path;
  const DocNode* json = nullptr;
};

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
  // The included files, read beforehand; null: include entries are refused
  // (templates and copies include nothing).
  const IncludedFiles* includes = nullptr;
};

class SceneBuilder {
 public:
  // `objects` must outlive the builder. For a live build the caller holds a
  // World::Batch open until run() is done, so awake and enable come together.
  SceneBuilder(World& world, const DocNode& objects, BuildOptions options);
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  // Does up to `budget` units of work (one object in one phase); true when done.
  bool run(std::size_t budget = SIZE_MAX);
  bool done() const { return phase_ == Phase::Done; }
  float progress() const;  // 0..1
  SceneReport& report() { return report_; }

  // Built objects: first the file's own by their index in its array (an
  // include entry gives the included root), then those of included files
  // (null where none was made).
  const std::vector<GameObject*>& objects() const { return built_; }
  // Objects of the file itself without a parent in the data, in file order
  // (an included root where the include stands).
  std::vector<GameObject*> roots() const;
  // Where objects()[i] is defined.
  ObjectSource source_of(std::size_t i) const;
  // The inactive object the roots were built under (validate_only; null otherwise).
  GameObject* staging() const { return staging_; }

 private:
  enum class Phase { Index, Build, Links, Done };
  struct Entry {
    const DocNode* json = nullptr;
    // The object's keys, found in one pass.
    const DocNode* name = nullptr;
    const DocNode* tag = nullptr;
    const DocNode* layer = nullptr;
    const DocNode* active = nullptr;
    const DocNode* position = nullptr;
    const DocNode* rotation = nullptr;
    const DocNode* scale = nullptr;
    const DocNode* components = nullptr;
    std::uint64_t id = 0;
    std::uint64_t parent_id = 0;
    int parent = -1;  // index of the parent entry
    bool valid = false;
    // The file the object is written in (an index in scopes_) and its index there.
    std::uint32_t scope = 0;
    std::uint32_t local = 0;
    // An include entry: the file it names, the scope that file was read
    // into and the entry of its root (-1 when it could not be included).
    const DocNode* include = nullptr;
    int included_scope = -1;
    int alias = -1;
  };
  // Entries by id, in one flat table (open addressing; ids are positive).
  // Ids go to the slot of their low bits: the ids of a file mostly run in
  // ranges, so objects near each other in the file (and the references
  // between neighbours) stay near each other in the table. Ids that crowd
  // into a few slots switch the table to scattered slots.
  class IdTable {
   public:
    void reserve(std::size_t n);
    // The entry already holding `id`, or -1 after adding it for `entry`.
    std::int64_t insert(std::uint64_t id, std::uint32_t entry);
    std::int64_t find(std::uint64_t id) const;  // -1 for none

   private:
    static constexpr std::size_t kLongestRun = 32;  // probes before the table scatters
    std::size_t slot(std::uint64_t id) const {
      return static_cast<std::size_t>(scattered_ ? (id * 0x9E3779B97F4A7C15ull) >> shift_ : id) & mask_;
    }
    void rebuild(std::size_t size);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> slots_;
    std::size_t count_ = 0;
    std::size_t mask_ = 0;
    int shift_ = 64;
    bool scattered_ = false;
  };
  // One file's objects: the scene file itself, or a file it includes. Ids
  // are local to their file.
  struct Scope {
    std::string file;
    std::string path;  // JSON path of its objects array
    std::uint32_t first = 0, count = 0;  // its entries
    IdTable by_id;
  };
  struct PendingFields {
    Component* component;
    const ClassInfo* info;
    const DocNode* fields;
    std::uint32_t entry;
    std::uint32_t index;
  };
  // A field that names objects, read after every object is made.
  struct Link {
    std::uint32_t pending;  // its component's entry in pending_
    std::uint32_t member;   // its place among the component's fields
    const FieldInfo* field;
  };
  // Where a fault was found (pass, object, component, and for fields whether
  // the field is unknown or its value faulty, then the field): faults are
  // reported in this order whatever order the work was done in.
  using FaultKey = std::array<std::uint32_t, 5>;
  class Context;
  friend class Context;

  void index_all();
  // Indexes one file's objects (and the files it includes); the scope's index.
  int index_scope(const DocNode& objects, std::string file, std::string path, std::vector<std::string>& including);
  void include_file(std::uint32_t i, std::vector<std::string>& including);
  // The entry an id of a file names (an include gives its root); -1 for none,
  // -2 for an include that failed (already reported).
  int entry_of(const Scope& scope, std::uint64_t id) const;
  void visit(const Scope& scope, std::vector<std::uint32_t>& out) const;
  GameObject* object_at(std::string_view path, std::string& problem) const;
  const std::string& file_of(std::uint32_t i) const { return scopes_[entries_[i].scope].file; }
  void create(std::uint32_t i);
  void add_components(std::uint32_t i);
  // Reads the fields that name no objects and puts the others on links_.
  void read_fields(const PendingFields& p, std::size_t pending);
  void read_link(const Link& link);
  std::string fields_base(const PendingFields& p) const;
  // Takes the reader's faults and keys every fault not keyed yet.
  void settle(const FaultKey& key);
  void finish();
  std::string entry_path(std::uint32_t i) const;
  // Reads a value with a short path and gives any fault its full path.
  void read(const TypeInfo& type, void* value, const DocNode& j, std::string_view key, std::uint32_t entry,
            const std::string* component_base);
  // Reads a value; faults get the path `key` (the caller makes it whole).
  void read_doc(const TypeInfo& type, void* value, const DocNode& j, std::string_view key);

  World& world_;
  const DocNode& source_;
  BuildOptions opt_;
  SceneReport report_;
  Phase phase_ = Phase::Index;
  std::size_t cursor_ = 0;
  std::size_t work_done_ = 0;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> order_;  // parents before children
  std::vector<GameObject*> built_;
  std::vector<PendingFields> pending_;
  std::vector<Link> links_;
  std::vector<FaultKey> keys_;  // one per fault in report_
  std::vector<Scope> scopes_;
  std::uint32_t reading_ = 0;  // the scope whose values are being read
  GameObject* staging_ = nullptr;
  std::unique_ptr<Context> ctx_;
};

// Validates object definitions by building them on inactive objects in a
// scratch world; returns the faults.
SceneReport validate_objects(const DocNode& objects, const std::string& file, const std::string& path,
                             const AssetLibrary* assets);

}  // namespace eng
