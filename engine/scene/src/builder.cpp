/*
 * Turns a document's array of object definitions into live objects in a World, a slice of work at
 * a time. run() first has index_all() list the definitions, those of included files among them,
 * and settle parents and creation order. Then each object is made with its components and plain
 * fields, while fields that name objects wait in links_ until everything exists. entries_ and
 * built_ share one numbering, and reading_ must name the right scope before a value is read, since
 * ids belong to a file. Faults do not stop the build: they gather in report_ with sort keys in
 * keys_, and finish() orders them.
 */
#include "engine/scene/builder.hpp"

#include "engine/scene/assets.hpp"

#include "engine/reflect/names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <filesystem>

namespace eng {

using scene_detail::json_kind;

// Answers the field readers from the builder's state. An id is looked up in the scope that
// reading_ names, so the same number in two files means two objects. An id unknown there goes to
// opt_.external if one is given, while an ordinary entry that has no object gives null without
// asking further.
class SceneBuilder::Context final : public ReadContext {
 public:
  explicit Context(SceneBuilder& b) : b_(b) {}
  GameObject* object_by_id(std::uint64_t id) override {
    // An include entry's slot holds the included root once it is built, a
    // failed include's nothing (as an id that names no object).
    const std::int64_t k = b_.scopes_.empty() ? -1 : b_.scopes_[b_.reading_].by_id.find(id);
    if (k >= 0) {
      if (GameObject* built = b_.built_[static_cast<std::size_t>(k)]) return built;
      if (!b_.entries_[static_cast<std::size_t>(k)].include) return nullptr;  // not made yet
    }
    return b_.opt_.external ? b_.opt_.external(id) : nullptr;
  }
  GameObject* object_by_path(std::string_view path, std::string& problem) override {
    return b_.object_at(path, problem);
  }
  Asset* asset_by_name(std::string_view name, const TypeInfo& type) override {
    return b_.opt_.assets ? b_.opt_.assets->find(name, type) : nullptr;
  }
  std::vector<std::string> asset_names(const TypeInfo& type) override {
    return b_.opt_.assets ? b_.opt_.assets->names(type) : std::vector<std::string>{};
  }

 private:
  SceneBuilder& b_;
};

namespace {

// A whole number of the document as a float, converted as the general
// library's get<float>() converts it.
float float_of(const DocNode& n) {
  // Each integer kind is converted straight to float. Going through double first could round a
  // large value twice and end on a different float.
  switch (n.kind()) {
    case DocNode::Kind::Integer: return static_cast<float>(n.integer());
    case DocNode::Kind::Unsigned: return static_cast<float>(n.unsigned_integer());
    default: return static_cast<float>(n.number());
  }
}

bool numbers(const DocNode& n, std::size_t count) {
  if (!n.is_array() || n.size() != count) return false;
  for (const DocNode& item : n.items())
    if (!item.is_number()) return false;
  return true;
}

// Bound calls of the common sound form, an object id (or none), a class and
// one of its operations, straight from the document; false for any other
// form or any fault, which the general reader reads (and reports) instead.
bool read_calls(void* value, const DocNode& j, ReadContext& ctx) {
  struct Found {
    Component* component;
    const ClassInfo* info;
    const OpInfo* op;
  };
  constexpr std::size_t kMost = 8;
  if (!j.is_array() || j.size() > kMost) return false;
  // Everything is looked up into found first, and value is written only when the last call has
  // proved sound. A false return therefore leaves the list as it was for the general reader, which
  // also takes lists of more than eight calls.
  Found found[kMost];
  const Registry& reg = Registry::global();
  for (std::size_t i = 0; i < j.size(); ++i) {
    const DocNode& c = j[i];
    if (!c.is_object()) return false;
    const DocNode* target = nullptr;
    const DocNode* component = nullptr;
    const DocNode* op = nullptr;
    for (const DocMember& m : c.members()) {
      // Each key picks the slot it fills. A key that is not one of the three, or that comes a
      // second time, sends the whole list to the general reader.
      const DocNode** slot = m.key == "target" ? &target : m.key == "component" ? &component : m.key == "op" ? &op : nullptr;
      if (!slot || *slot) return false;
      *slot = &m.value;
    }
    if (!op || !op->is_string() || !component || !component->is_string()) return false;
    GameObject* object = nullptr;
    // A missing target, null and 0 all leave object null, and the call is then stored without a
    // component.
    if (target && !target->is_null()) {
      if (!target->is_number_integer() || target->integer() < 0) return false;
      if (target->integer() != 0 && !(object = ctx.object_by_id(target->unsigned_integer()))) return false;
    }
    const ClassInfo* info = reg.find(component->string());
    if (!info) return false;
    const OpInfo* o = info->op(op->string());
    // An operation that a behaviour's own class does not list is looked for among the registry's
    // operations for behaviours.
    if (!o && info->is_behaviour) o = reg.behaviour_op(op->string());
    if (!o) return false;
    Component* on = nullptr;
    if (object) {
      for (Component* k : object->components())
        if (info->is_instance(k)) {
          on = k;
          break;
        }
      if (!on) return false;
    }
    found[i] = {on, info, o};
  }
  auto& list = *static_cast<CallList*>(value);
  list.calls.clear();
  list.calls.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    BoundCall& call = list.calls[i];
    call.target_class = found[i].info;
    call.component = found[i].component;
    call.op = found[i].op;
    // The short form has no argument: a key for one would have been turned away above.
    call.arg = OpArg{};
  }
  return true;
}

// Reads the common sound values (numbers, strings, vectors) straight from the
// document; false for anything else, which goes through the general reader
// (it also says what is wrong with a faulty value).
bool read_plain(const TypeInfo& type, void* value, const DocNode& j, ReadContext& ctx) {
  // Each refusal in this function comes before anything is written, so the general reader starts
  // from the value the field already had.
  if (type.kind == TypeKind::ObjectRef || type.kind == TypeKind::ComponentRef) {
    // An id, 0 or null; the rest (paths, indexes, faults) the general way.
    if (j.is_null() || (j.is_number_integer() && j.integer() == 0)) {
      type.set_ref(value, nullptr);
      return true;
    }
    if (!j.is_number_integer() || j.integer() < 0) return false;
    GameObject* obj = ctx.object_by_id(j.unsigned_integer());
    if (!obj) return false;
    if (type.kind == TypeKind::ObjectRef) {
      type.set_ref(value, obj);
      return true;
    }
    // A bare id means the component at index 0; a reference that says more than an id was left to
    // the general reader above.
    Component* c = type.component_on(*obj, 0);
    if (!c) return false;
    type.set_ref(value, c);
    return true;
  }
  if (&type == detail::builtin_float()) {
    if (!j.is_number()) return false;
    *static_cast<float*>(value) = float_of(j);
  } else if (&type == detail::builtin_bool()) {
    if (!j.is_boolean()) return false;
    *static_cast<bool*>(value) = j.boolean();
  } else if (&type == detail::builtin_int()) {
    // Unsigned numbers are compared as unsigned, so a value too large for a signed 64-bit integer
    // is refused rather than taken for a negative one. 2147483647 still passes, and 2147483648
    // goes to the general reader.
    if (j.is_number_unsigned() ? j.unsigned_integer() > static_cast<std::uint64_t>(INT32_MAX)
                               : (!j.is_number_integer() || j.integer() < INT32_MIN || j.integer() > INT32_MAX))
      return false;
    *static_cast<int*>(value) = static_cast<int>(j.integer());
  } else if (&type == detail::builtin_string()) {
    if (!j.is_string()) return false;
    static_cast<std::string*>(value)->assign(j.string());
  } else if (&type == detail::builtin_vec3()) {
    if (!numbers(j, 3)) return false;
    *static_cast<Vec3*>(value) = {float_of(j[0]), float_of(j[1]), float_of(j[2])};
  } else if (&type == detail::builtin_quat()) {
    if (!numbers(j, 3)) return false;  // a quaternion goes the general way
    *static_cast<Quat*>(value) = math::euler(float_of(j[0]), float_of(j[1]), float_of(j[2]));
  } else if (&type == detail::builtin_calls()) {
    return read_calls(value, j, ctx);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The table's size is a power of two and at least twice n: 8 ids give 16 slots, 10 give 32. At
// least half of the slots thus stay empty, and insert() and find() need an empty slot to end their
// search. The table never shrinks.
void SceneBuilder::IdTable::reserve(std::size_t n) {
  std::size_t size = 16;
  while (size < n * 2) size *= 2;
  if (size > slots_.size()) rebuild(size);
}

void SceneBuilder::IdTable::rebuild(std::size_t size) {
  // The slots are moved out before assign() overwrites them, and each id is inserted afresh
  // because its slot depends on the table's size. For 32 slots mask_ is 31 and shift_ is 59, which
  // leaves 5 bits of a 64-bit number. Id 0 marks an empty slot and is not carried over.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> old = std::move(slots_);
  slots_.assign(size, {0, 0});
  mask_ = size - 1;
  shift_ = 64 - std::countr_zero(size);
  count_ = 0;
  for (const auto& [id, entry] : old)
    if (id) insert(id, entry);
}

// Returns the entry already stored under id, which keeps its claim, or -1 when id was new and is
// now stored. id must not be 0, the mark of an empty slot.
std::int64_t SceneBuilder::IdTable::insert(std::uint64_t id, std::uint32_t entry) {
  // Room is made before the search, as growing moves the slots. With 16 slots the ninth id gives
  // 18, more than 16, and the table grows to 32.
  if ((count_ + 1) * 2 > slots_.size()) reserve(count_ + 1);
  std::size_t probes = 0;
  for (std::size_t i = slot(id);; i = (i + 1) & mask_) {
    if (slots_[i].first == id) return slots_[i].second;
    if (slots_[i].first == 0) {
      // Runs at most once for a table. scattered_ is set before the rebuild, so inserting the old
      // ids again cannot lead back here, and the search for id then starts over because the slots
      // have changed.
      if (probes > kLongestRun && !scattered_) {
        // The ids crowd together: spread them (the table keeps its size).
        scattered_ = true;
        rebuild(slots_.size());
        return insert(id, entry);
      }
      slots_[i] = {id, entry};
      ++count_;
      return -1;
    }
    ++probes;
  }
}

std::int64_t SceneBuilder::IdTable::find(std::uint64_t id) const {
  // Id 0 has to be turned away here, since it would match an empty slot and return that slot's
  // entry.
  if (slots_.empty() || id == 0) return -1;
  for (std::size_t i = slot(id);; i = (i + 1) & mask_) {
    if (slots_[i].first == id) return slots_[i].second;
    if (slots_[i].first == 0) return -1;
  }
}

SceneBuilder::SceneBuilder(World& world, const DocNode& objects, BuildOptions options)
    : world_(world), source_(objects), opt_(std::move(options)) {}

SceneBuilder::~SceneBuilder() = default;

std::string SceneBuilder::entry_path(std::uint32_t i) const {
  const Entry& e = entries_[i];
  // The number is the place within the entry's own file, not in entries_, so a fault reads like
  // objects[4] even when other files' entries come before it.
  return fmt::format("{}[{}]", scopes_[e.scope].path, e.local);
}

float SceneBuilder::progress() const {
  if (phase_ == Phase::Done) return 1.0f;
  // An empty total counts as finished, which avoids dividing by zero. With 50 of 100 objects made,
  // progress is 0.1 plus 0.7 times 0.5, or 0.45. cursor_ starts again from 0 in each phase.
  auto part = [](std::size_t done, std::size_t total) {
    return total == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
  };
  switch (phase_) {
    case Phase::Index: return 0.0f;
    case Phase::Build: return 0.1f + 0.7f * part(cursor_, order_.size());
    case Phase::Links: return 0.8f + 0.2f * part(cursor_, links_.size());
    default: return 1.0f;
  }
}

ObjectSource SceneBuilder::source_of(std::size_t i) const {
  // An include entry stands for the included root: that one's definition.
  const Entry& e = entries_[i];
  // An include that failed has no root to stand for, so its own definition is given.
  const auto k = static_cast<std::uint32_t>(e.include && e.alias >= 0 ? e.alias : static_cast<int>(i));
  return {file_of(k), entry_path(k), entries_[k].json};
}

std::vector<GameObject*> SceneBuilder::roots() const {
  std::vector<GameObject*> out;
  if (scopes_.empty()) return out;
  for (std::uint32_t i = 0; i < scopes_[0].count; ++i) {
    const Entry& e = entries_[i];
    // Only the outer file's entries are looked at, and they come first in entries_. An include's
    // parent was stored on the root it stands for, so it is tested there. The include's slot in
    // built_ is filled at the end of the Build phase; until then it is left out.
    const bool root = e.include ? e.alias >= 0 && entries_[e.alias].parent < 0 : e.parent < 0;
    if (root && built_[i]) out.push_back(built_[i]);
  }
  return out;
}

// Works until the budget is spent or the build is done, and returns whether it is done. With a
// limited budget the caller calls again until it gets true, and the document and whatever the
// options point to must stay alive until then.
bool SceneBuilder::run(std::size_t budget) {
  if (!ctx_) ctx_ = std::make_unique<Context>(*this);
  while (budget > 0 && phase_ != Phase::Done) {
    // An object's visit counts as many units as the passes that once did its
    // parts took (made, given components, each component's fields); what a
    // visit did beyond the budget is taken from the next one, so a load
    // spread over frames takes the frames it took.
    if (work_done_ > 0) {
      // An object with three components that have fields costs 5. With 4 units left it is still
      // finished in one visit; 4 are paid now, and the 1 left over is taken first in the next
      // call.
      const std::size_t paid = std::min(budget, work_done_);
      budget -= paid;
      work_done_ -= paid;
      continue;
    }
    switch (phase_) {
      case Phase::Index:
        index_all();
        settle({0, 0, 0, 0, 0});
        // The min() keeps the unsigned budget from wrapping round when there are more entries than
        // units left.
        budget -= std::min(budget, entries_.size() + 1);
        phase_ = Phase::Build;
        cursor_ = 0;
        break;
      case Phase::Build:
        // Each object in one visit while its definition is at hand: made,
        // given its components and the fields that name no other object.
        if (cursor_ < order_.size()) {
          const std::uint32_t i = order_[cursor_];
          create(i);
          // Has to come before add_components(): settle() gives one key to all faults that have
          // come in since the last time, and faults of components need another.
          settle({1, static_cast<std::uint32_t>(cursor_), 0, 0, 0});
          ++cursor_;
          const std::size_t before = pending_.size();
          add_components(i);
          settle({2, i, 0, 0, 0});
          for (std::size_t p = before; p < pending_.size(); ++p) read_fields(pending_[p], p);
          work_done_ += 2 + pending_.size() - before;
        } else {
          // An include entry stands for the root of its file.
          for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].include && entries_[i].alias >= 0) built_[i] = built_[entries_[i].alias];
          // Entries that make no object (includes, faulty ones) count a unit each.
          work_done_ += entries_.size() - order_.size();
          phase_ = Phase::Links;
          cursor_ = 0;
        }
        break;
      case Phase::Links:
        // The fields naming objects, once every object and component is made
        // (a reference may name an object further on in the file).
        if (cursor_ < links_.size()) {
          // The links lie all over the document and name objects all over
          // the world: ask for what the links a few places on will read, a
          // step of the chain at a time (their fields, the field's value,
          // the object it names).
          const std::size_t at = cursor_;
          const std::size_t n = links_.size();
          if (at + 16 < n) __builtin_prefetch(pending_[links_[at + 16].pending].fields);
          if (at + 8 < n) {
            const Link& l = links_[at + 8];
            const PendingFields& p = pending_[l.pending];
            __builtin_prefetch(p.fields->members().data() + l.member);
            __builtin_prefetch(p.component, 1);
          }
          // Used for prefetching only, so a miss costs nothing but time. Paths, null and ids from
          // outside the file give no target here, and read_link() does its own lookup afterwards.
          auto target_of = [&](const Link& l) -> const GameObject* {
            const PendingFields& p = pending_[l.pending];
            const DocNode& v = p.fields->members()[l.member].value;
            if (!v.is_number_unsigned() || v.unsigned_integer() == 0) return nullptr;
            const std::int64_t k = scopes_[entries_[p.entry].scope].by_id.find(v.unsigned_integer());
            return k >= 0 ? built_[static_cast<std::size_t>(k)] : nullptr;
          };
          if (at + 4 < n)
            if (const GameObject* target = target_of(links_[at + 4])) {
              __builtin_prefetch(target);
              __builtin_prefetch(&target->components());
            }
          if (at + 2 < n && links_[at + 2].field->type->kind == TypeKind::ComponentRef)
            if (const GameObject* target = target_of(links_[at + 2]))
              for (const Component* c : target->components()) __builtin_prefetch(c);
          // Nothing is taken from the budget for a link, so once a call gets this far it reads all
          // the remaining links and goes through finish().
          read_link(links_[cursor_++]);  // counted with its object
        } else {
          finish();
          phase_ = Phase::Done;
        }
        break;
      case Phase::Done:
        break;
    }
  }
  return phase_ == Phase::Done;
}

// keys_ runs parallel to report_.faults. Growing it with key labels just the faults added since
// the last call, so this must be called before work begins that needs a different key. Faults
// still held by ctx_ are handed over first, under the file of the scope being read.
void SceneBuilder::settle(const FaultKey& key) {
  if (!ctx_->faults.empty()) report_.take(*ctx_, scopes_.empty() ? opt_.file : scopes_[reading_].file);
  keys_.resize(report_.faults.size(), key);
}

void SceneBuilder::finish() {
  // Faults in the order of the passes a build used to make one after another:
  // the index, every object made, every object's components, then every
  // component's fields in file order (the unknown ones before faulty values).
  settle({4, 0, 0, 0, 0});
  if (report_.faults.size() < 2) return;
  std::vector<std::uint32_t> at(report_.faults.size());
  for (std::uint32_t k = 0; k < at.size(); ++k) at[k] = k;
  // Positions are sorted instead of the faults, because keys_ is read by the old positions. In
  // component 0 of entry 5, an unknown field at place 4 has the key 3, 5, 0, 0, 4 and comes before
  // a bad value at place 1, with 3, 5, 0, 1, 1. Faults with equal keys keep the order in which
  // they were found.
  std::stable_sort(at.begin(), at.end(), [&](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
  std::vector<SceneFault> sorted;
  sorted.reserve(at.size());
  for (std::uint32_t k : at) sorted.push_back(std::move(report_.faults[k]));
  report_.faults = std::move(sorted);
  keys_.clear();
}

// Makes the key under which an included file is looked up: the name is taken from the including
// file's folder and tidied as text, without touching the disk. For scenes/level.json, the name
// ../parts/door.json gives parts/door.json. The map in opt_.includes has to use keys of the same
// form.
std::string include_key(const std::string& including_file, const std::string& name) {
  return (std::filesystem::path(including_file).parent_path() / name).lexically_normal().string();
}

void SceneBuilder::index_all() {
  // The outer file opens the chain, in the same tidied form as include_key() gives, so a file that
  // includes it again is found to be a cycle.
  std::vector<std::string> including{std::filesystem::path(opt_.file).lexically_normal().string()};
  index_scope(source_, opt_.file, opt_.path, including);
  const std::size_t n = entries_.size();
  built_.assign(n, nullptr);
  // Parents, each looked up among the ids of its own file; an included root
  // takes the parent its include entry names in the including file.
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.parent_id == 0 || (e.include && e.alias < 0)) continue;
    // entry_of() steps from an include to the object it stands for, so a parent index never leads
    // to an include entry. When the child is an include, the parent goes to the included root,
    // which has none of its own because only an entry with parent_id 0 is taken as a root.
    const int k = entry_of(scopes_[e.scope], e.parent_id);
    const auto here = static_cast<std::uint32_t>(i);
    if (k == -2) continue;  // under an include that failed: reported there
    if (k < 0) {
      report_.add(file_of(here), entry_path(here) + ".parent",
                  fmt::format("dangling reference: no object with id {}", e.parent_id));
    } else if (k == static_cast<int>(e.include ? e.alias : static_cast<int>(i))) {
      report_.add(file_of(here), entry_path(here) + ".parent", "an object cannot be its own parent");
    } else {
      (e.include ? entries_[e.alias] : e).parent = k;
    }
  }
  // Break parent cycles: 0 unvisited, 1 on the current walk, 2 settled.
  std::vector<std::uint8_t> state(n, 0);
  std::vector<std::uint32_t> walk;
  for (std::size_t i = 0; i < n; ++i) {
    walk.clear();
    int cur = static_cast<int>(i);
    while (cur >= 0 && state[cur] == 0) {
      state[cur] = 1;
      walk.push_back(static_cast<std::uint32_t>(cur));
      cur = entries_[cur].parent;
    }
    // If object 1 has parent 2, 2 has 3 and 3 has 1, the walk from 1 comes back to 1 and clears
    // its parent. 1 is then a root, with 3 below it and 2 below 3. A cycle left standing would
    // keep the climb for the creation order below from ending.
    if (cur >= 0 && state[cur] == 1) {
      const auto at = static_cast<std::uint32_t>(cur);
      report_.add(file_of(at), entry_path(at) + ".parent",
                  fmt::format("parent cycle: object {} is its own ancestor", entries_[cur].id));
      entries_[cur].parent = -1;
    }
    // Later walks stop on reaching a settled entry, so each entry is walked once and a cycle is
    // reported once.
    for (std::uint32_t w : walk) state[w] = 2;
  }
  // Creation order: each parent before its children, siblings in file order,
  // an included file's objects where its include stands.
  std::vector<std::uint32_t> visits;
  visits.reserve(n);
  if (!scopes_.empty()) visit(scopes_[0], visits);
  order_.reserve(n);
  std::vector<bool> placed(n, false);
  for (std::uint32_t i : visits) {
    walk.clear();
    // Climbs to the nearest ancestor already placed, then appends the climb backwards. If entry 0
    // has entry 2 as parent and entry 1 has none, the order becomes 2, 0, 1.
    for (int cur = static_cast<int>(i); cur >= 0 && !placed[cur]; cur = entries_[cur].parent) walk.push_back(static_cast<std::uint32_t>(cur));
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
      placed[*it] = true;
      order_.push_back(*it);
    }
  }
  if (opt_.validate_only) {
    // When only validating, create() puts each object without a parent below this one, so the
    // whole trial build hangs under an inactive object.
    staging_ = world_.create_object("(staging)");
    staging_->set_active(false);
  }
}

// Adds one file's objects as a scope with its own id table and a run of neighbouring entries, then
// does the same for the files it includes. Returns the scope's index, or -1 when objects is not an
// array. A faulty element keeps its entry, so an entry's place in the run matches its place in the
// array. Parents are only noted as ids here; index_all() resolves them when all files are in.
int SceneBuilder::index_scope(const DocNode& objects, std::string file, std::string path,
                              std::vector<std::string>& including) {
  if (!objects.is_array()) {
    report_.add(file, path, fmt::format("expected an array of objects, got {}", json_kind(objects)));
    return -1;
  }
  const auto s = static_cast<std::uint32_t>(scopes_.size());
  const std::size_t n = objects.size();
  const auto first = static_cast<std::uint32_t>(entries_.size());
  scopes_.push_back({std::move(file), std::move(path), first, static_cast<std::uint32_t>(n), {}});
  entries_.resize(first + n);
  Scope& scope = scopes_[s];
  scope.by_id.reserve(n);
  const std::string& f = scope.file;
  for (std::size_t k = 0; k < n; ++k) {
    const auto i = static_cast<std::uint32_t>(first + k);
    Entry& e = entries_[i];
    const DocNode& o = objects[k];
    e.json = &o;
    e.scope = s;
    e.local = static_cast<std::uint32_t>(k);
    if (!o.is_object()) {
      report_.add(f, entry_path(i), fmt::format("expected an object, got {}", json_kind(o)));
      continue;
    }
    e.valid = true;
    const DocNode* id = nullptr;
    const DocNode* parent = nullptr;
    for (const DocMember& m : o.members()) {
      const std::string_view key = m.key;
      const DocNode* v = &m.value;
      // Choosing by length first leaves at most two comparisons for any key. A known key goes on
      // to the next member with continue, while break leads to the report of an unknown one.
      switch (key.size()) {
        case 2: if (key == "id") { id = v; continue; } break;
        case 3: if (key == "tag") { e.tag = v; continue; } break;
        case 4: if (key == "name") { e.name = v; continue; } break;
        case 5:
          if (key == "layer") { e.layer = v; continue; }
          if (key == "scale") { e.scale = v; continue; }
          break;
        case 6:
          if (key == "active") { e.active = v; continue; }
          if (key == "parent") { parent = v; continue; }
          break;
        case 7: if (key == "include") { e.include = v; continue; } break;
        case 8:
          if (key == "position") { e.position = v; continue; }
          if (key == "rotation") { e.rotation = v; continue; }
          break;
        case 10: if (key == "components") { e.components = v; continue; } break;
        default: break;
      }
      // With opt_.trusted set, the checks for unknown or misplaced keys are left out, and such
      // keys pass without a word. Faulty values are reported either way.
      if (!opt_.trusted)
        report_.add(f, entry_path(i) + "." + std::string(key),
                    fmt::format("unknown key \"{}\" in an object (known: id, name, tag, layer, active, parent, position, "
                                "rotation, scale, components, include){}",
                                key,
                                did_you_mean(key, {"id", "name", "tag", "layer", "active", "parent", "position", "rotation",
                                                   "scale", "components", "include"})));
    }
    if (e.include && !opt_.trusted) {
      // An include stands for the included root: it says where, nothing else.
      const DocNode* placement[] = {e.name, e.tag, e.layer, e.active, e.position, e.rotation, e.scale, e.components};
      // Members are matched by address instead of by name; keys that were not given are null in
      // the list and match nothing.
      for (const DocMember& m : o.members())
        if (std::find(std::begin(placement), std::end(placement), &m.value) != std::end(placement))
          report_.add(f, entry_path(i) + "." + std::string(m.key),
                      fmt::format("an include takes only id, include and parent; \"{}\" belongs in the included file",
                                  m.key));
    }
    if (!id) {
      report_.add(f, entry_path(i) + ".id", "an object needs an id (a positive integer)");
    } else if (!id->is_number_integer() || id->integer() <= 0) {
      report_.add(f, entry_path(i) + ".id", fmt::format("expected a positive integer id, got {}", dump(*id)));
    } else {
      // An entry whose id is already taken is still built, but references to that id lead to the
      // first holder, which insert() leaves in place.
      e.id = id->unsigned_integer();
      if (const std::int64_t other = scope.by_id.insert(e.id, i); other >= 0)
        report_.add(f, entry_path(i) + ".id",
                    fmt::format("duplicate id {} (also used by {})", e.id, entry_path(static_cast<std::uint32_t>(other))));
    }
    // Null and 0 both mean no parent. A faulty value also leaves parent_id at 0, so the object is
    // treated as a root after the report.
    if (parent && !parent->is_null()) {
      if (!parent->is_number_integer() || parent->integer() < 0) {
        report_.add(f, entry_path(i) + ".parent", fmt::format("expected an object id or null, got {}", json_kind(*parent)));
      } else {
        e.parent_id = parent->unsigned_integer();
      }
    }
  }
  // Includes are opened only after the loop, because reading one adds to scopes_ and entries_.
  // Doing it earlier would leave scope, f and e dangling and break up this file's run of entries.
  for (std::size_t k = 0; k < n; ++k)
    if (entries_[first + k].include) include_file(static_cast<std::uint32_t>(first + k), including);
  return static_cast<int>(s);
}

void SceneBuilder::include_file(std::uint32_t i, std::vector<std::string>& including) {
  const std::string file = file_of(i);  // a copy: scopes_ grows below
  const std::string at = entry_path(i) + ".include";
  const DocNode& name = *entries_[i].include;
  if (!name.is_string() || name.string().empty())
    return report_.add(file, at, fmt::format("expected the name of a scene file, got {}", json_kind(name)));
  if (!opt_.includes) return report_.add(file, at, "only scene files include other files");
  const std::string key = include_key(file, std::string(name.string()));
  // including holds the files being read at this moment, from the outermost inwards. A file may
  // thus be included twice side by side, and only nesting counts as a cycle: when a includes b and
  // b includes a, the report says a -> b -> a.
  if (std::find(including.begin(), including.end(), key) != including.end()) {
    std::string chain;
    for (const std::string& f : including) chain += f + " -> ";
    return report_.add(file, at, fmt::format("include cycle: {}{}", chain, key));
  }
  auto found = opt_.includes->find(key);
  if (found == opt_.includes->end()) return;  // unreadable: the reader said why
  const DocNode& doc = found->second.root();
  if (!doc.is_object())
    return report_.add(key, {}, fmt::format("an included file is an object {{\"objects\": [...]}}, got {}", json_kind(doc)));
  if (!opt_.trusted) scene_detail::check_keys(doc, {"objects"}, key, {}, "an included file", report_);
  const DocNode* objects = doc.find("objects");
  if (!objects) return report_.add(key, "objects", "an included file needs an \"objects\" array");
  including.push_back(key);
  const int s = index_scope(*objects, key, "objects", including);
  including.pop_back();
  if (s < 0) return;
  entries_[i].included_scope = s;
  // Its one root stands where the include does.
  const Scope& scope = scopes_[s];
  std::vector<std::uint32_t> roots;
  // Parents are not resolved yet, so a root is told by its parent_id. An object that names a
  // missing parent does not count as a root here and gets its own report later.
  for (std::uint32_t k = scope.first; k < scope.first + scope.count; ++k)
    if (entries_[k].valid && entries_[k].parent_id == 0) roots.push_back(k);
  if (roots.size() != 1) {
    std::string names;
    for (std::uint32_t k : roots) names += fmt::format("{}{}", names.empty() ? "" : ", ", entries_[k].id);
    return report_.add(key, "objects",
                       roots.empty() ? std::string("an included file needs one root object (an object without a parent)")
                                     : fmt::format("an included file has one root object; this one has {} (ids {})",
                                                   roots.size(), names));
  }
  const std::uint32_t root = roots.front();
  // If the root is itself an include, its alias is copied, so an alias leads to a real object in
  // one step however deep the files nest. Should the inner include have failed, its negative alias
  // is copied too and this one counts as failed.
  entries_[i].alias = entries_[root].include ? entries_[root].alias : static_cast<int>(root);
}

// Returns the entry of the object that id stands for in this scope, going through an include to
// its root. -1 means no such id, and -2 an include that failed, which callers pass over because it
// has been reported already.
int SceneBuilder::entry_of(const Scope& scope, std::uint64_t id) const {
  const std::int64_t k = scope.by_id.find(id);
  if (k < 0) return -1;
  const Entry& e = entries_[static_cast<std::size_t>(k)];
  if (e.include) return e.alias >= 0 ? e.alias : -2;
  return static_cast<int>(k);
}

void SceneBuilder::visit(const Scope& scope, std::vector<std::uint32_t>& out) const {
  // An include is replaced by the objects of its file at the place where it stands, and its own
  // entry is never put out. A failed include gives nothing, not even the objects of a file that
  // was read but has the wrong number of roots.
  for (std::uint32_t k = scope.first; k < scope.first + scope.count; ++k) {
    const Entry& e = entries_[k];
    if (!e.include) {
      out.push_back(k);
    } else if (e.included_scope >= 0 && e.alias >= 0) {
      visit(scopes_[e.included_scope], out);
    }
  }
}

GameObject* SceneBuilder::object_at(std::string_view path, std::string& problem) const {
  // From the scene's roots down, one name a step; each step must name one object.
  std::vector<GameObject*> level = roots();
  GameObject* at = nullptr;
  std::string walked;
  // The leading slash is dropped, so path must have at least that one character. For /Car/Wheel
  // the roots are searched for Car, then its children for Wheel, and with no slash left that
  // object is returned. Two children named Wheel are a problem, as nothing says which is meant. An
  // include is found among the roots only after the Build phase has filled its slot, and paths are
  // read after that.
  std::string_view rest = path.substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    GameObject* found = nullptr;
    int matches = 0;
    for (GameObject* o : level)
      if (o->name == name) {
        found = o;
        ++matches;
      }
    const std::string where = at ? fmt::format("'{}' has", walked) : std::string("the scene has");
    if (matches != 1) {
      problem = matches == 0 ? fmt::format("no object at \"{}\": {} no {} \"{}\"", path, where,
                                           at ? "child" : "root object", name)
                             : fmt::format("\"{}\" names more than one object: {} {} {} \"{}\"", path, where, matches,
                                           at ? "children" : "root objects", name);
      return nullptr;
    }
    at = found;
    walked += '/';
    walked += name;
    if (slash == std::string_view::npos) return at;
    rest = rest.substr(slash + 1);
    level.clear();
    for (Transform* t : at->transform().children()) level.push_back(&t->game_object());
  }
}

// The readers give a fault's path from the key on, so the place of the object is put in front, as
// in objects[3].position. Only faults added by this call are touched, because earlier ones in ctx_
// may already have their full path.
void SceneBuilder::read(const TypeInfo& type, void* value, const DocNode& j, std::string_view key, std::uint32_t entry,
                        const std::string* component_base) {
  std::size_t before = ctx_->faults.size();
  read_doc(type, value, j, key);
  if (ctx_->faults.size() == before) return;
  std::string base = component_base ? *component_base : entry_path(entry) + ".";
  for (std::size_t k = before; k < ctx_->faults.size(); ++k) ctx_->faults[k].path.insert(0, base);
}

// Tries the direct reader first and converts to general JSON only what it refuses. The result is
// the same either way; the general reader also supplies the fault messages.
void SceneBuilder::read_doc(const TypeInfo& type, void* value, const DocNode& j, std::string_view key) {
  if (read_plain(type, value, j, *ctx_)) return;
  if (type.kind == TypeKind::Array && !type.set_bool_at && j.is_array()) {
    // As the general reader does it: sized first, then element by element.
    type.array_resize(value, j.size());
    // Each element falls back by itself, so one unusual element does not force the whole array
    // through the conversion. Its index is added to the key, giving a path such as key[2].
    for (std::size_t i = 0; i < j.size(); ++i) {
      void* at = type.array_at(value, i);
      if (!read_plain(*type.element, at, j[i], *ctx_))
        read_value(*type.element, at, to_json(j[i]), fmt::format("{}[{}]", key, i), *ctx_);
    }
    return;
  }
  read_value(type, value, to_json(j), std::string(key), *ctx_);
}

// Makes the object of entry i with its name, tag, layer, place and active flag. Faulty elements
// and includes are skipped and leave built_ null. A faulty value is reported and the object still
// made, so its components and children can be checked as well.
void SceneBuilder::create(std::uint32_t i) {
  Entry& e = entries_[i];
  if (!e.valid || e.include) return;
  reading_ = e.scope;
  const std::string& file = file_of(i);
  std::string name = "GameObject";
  if (e.name) {
    if (e.name->is_string()) {
      name = std::string(e.name->string());
    } else {
      report_.add(file, entry_path(i) + ".name", fmt::format("expected a string, got {}", json_kind(*e.name)));
    }
  }
  Transform* parent = staging_ ? &staging_->transform() : opt_.parent;
  // order_ puts parents first, so the parent's object is already there. An object without one goes
  // below the staging object or the parent given in the options.
  if (e.parent >= 0 && built_[e.parent]) parent = &built_[e.parent]->transform();
  GameObject* g = world_.create_object(std::move(name), parent);
  built_[i] = g;
  // With fresh_ids_from at 1000, entry 3 gets 1003, whatever its id in the file. The number comes
  // from the entry, which differs even where two included files use the same id. With 0 the file's
  // own id is kept.
  g->file_id = opt_.fresh_ids_from ? opt_.fresh_ids_from + i : e.id;

  if (e.tag) {
    if (e.tag->is_string()) {
      g->set_tag(e.tag->string());
    } else {
      report_.add(file, entry_path(i) + ".tag", fmt::format("expected a string, got {}", json_kind(*e.tag)));
    }
  }
  if (e.layer) {
    if (e.layer->is_number_integer() && e.layer->integer() >= 0 && e.layer->integer() < 32) {
      g->layer = static_cast<int>(e.layer->integer());
    } else {
      report_.add(file, entry_path(i) + ".layer", fmt::format("expected a layer number 0..31, got {}", dump(*e.layer)));
    }
  }
  Transform& t = g->transform();
  if (e.position) {
    // The reader writes through a plain pointer, so it works on a copy that starts from the
    // current value, and the setter then passes the result to the transform. Rotation and scale go
    // the same way.
    Vec3 p = t.local_position();
    read(*detail::builtin_vec3(), &p, *e.position, "position", i, nullptr);
    t.set_local_position(p);
  }
  if (e.rotation) {
    Quat q = t.local_rotation();
    read(*detail::builtin_quat(), &q, *e.rotation, "rotation", i, nullptr);
    t.set_local_rotation(q);
  }
  if (e.scale) {
    Vec3 sc = t.local_scale();
    read(*detail::builtin_vec3(), &sc, *e.scale, "scale", i, nullptr);
    t.set_local_scale(sc);
  }
  // Done before add_components() runs, so the components of an inactive object are added to one
  // that is already inactive.
  if (e.active) {
    if (e.active->is_boolean()) {
      if (!e.active->boolean()) g->set_active(false);
    } else {
      report_.add(file, entry_path(i) + ".active", fmt::format("expected a boolean, got {}", json_kind(*e.active)));
    }
  }
}

void SceneBuilder::add_components(std::uint32_t i) {
  GameObject* g = built_[i];
  const DocNode* list = entries_[i].components;
  if (!g || !list || entries_[i].include) return;
  const std::string& file = file_of(i);
  auto path_of = [&](std::size_t k) { return fmt::format("{}.components[{}]", entry_path(i), k); };
  if (!list->is_array()) {
    report_.add(file, entry_path(i) + ".components", fmt::format("expected an array of components, got {}", json_kind(*list)));
    return;
  }
  const Registry& reg = Registry::global();
  // k counts faulty elements too, so the index in a fault's path and in pending_ is the place in
  // the document. A faulty component is skipped and the ones after it are still made.
  for (std::size_t k = 0; k < list->size(); ++k) {
    const DocNode& c = (*list)[k];
    if (!c.is_object()) {
      report_.add(file, path_of(k), fmt::format("expected a component object, got {}", json_kind(c)));
      continue;
    }
    const DocNode* type = nullptr;
    const DocNode* enabled = nullptr;
    const DocNode* fields = nullptr;
    for (const DocMember& m : c.members()) {
      const std::string_view key = m.key;
      if (key == "type") type = &m.value;
      else if (key == "fields") fields = &m.value;
      else if (key == "enabled") enabled = &m.value;
      else if (!opt_.trusted)
        report_.add(file, path_of(k) + "." + std::string(key),
                    fmt::format("unknown key \"{}\" in a component (known: type, enabled, fields){}", key,
                                did_you_mean(key, {"type", "enabled", "fields"})));
    }
    if (!type) {
      report_.add(file, path_of(k) + ".type", "a component needs a type (a class name)");
      continue;
    }
    if (!type->is_string()) {
      report_.add(file, path_of(k) + ".type", fmt::format("expected a class name, got {}", json_kind(*type)));
      continue;
    }
    const std::string_view cls = type->string();
    const ClassInfo* info = reg.find(cls);
    if (!info) {
      report_.add(file, path_of(k) + ".type",
                  fmt::format("unknown class \"{}\"{}", cls, did_you_mean(cls, reg.class_names())));
      continue;
    }
    if (!info->create) {
      report_.add(file, path_of(k) + ".type", fmt::format("class \"{}\" cannot be created (it is abstract)", cls));
      continue;
    }
    Component* comp = info->create(*g);
    if (enabled) {
      if (!enabled->is_boolean()) {
        report_.add(file, path_of(k) + ".enabled", fmt::format("expected a boolean, got {}", json_kind(*enabled)));
      } else if (!info->is_behaviour) {
        report_.add(file, path_of(k) + ".enabled", fmt::format("{} is not a behaviour and has no enabled flag", cls));
      } else if (!enabled->boolean()) {
        // The cast holds because is_behaviour was checked just above. True needs no call.
        static_cast<Behaviour*>(comp)->set_enabled(false);
      }
    }
    if (!fields) continue;
    if (!fields->is_object()) {
      report_.add(file, path_of(k) + ".fields", fmt::format("expected an object of field values, got {}", json_kind(*fields)));
      continue;
    }
    // Only components with a fields object get here, and each adds one unit to the cost of the
    // visit in run(). comp and fields are kept as pointers and used again for the links, so
    // component and document must both last until then.
    pending_.push_back({comp, info, fields, i, static_cast<std::uint32_t>(k)});
  }
}

namespace {
// Whether reading a value of this type looks objects up (references, bound
// calls): those are read once every object of the file is made.
bool names_objects(const TypeInfo& type) {
  switch (type.kind) {
    case TypeKind::ObjectRef:
    case TypeKind::ComponentRef:
    case TypeKind::Calls: return true;
    // Arrays and records are searched through to their parts, so an array of records in which one
    // field is an object reference is held back as a whole, plain parts included.
    case TypeKind::Array: return type.element && names_objects(*type.element);
    case TypeKind::Record:
      for (const FieldInfo& f : type.fields)
        if (f.type && names_objects(*f.type)) return true;
      return false;
    default: return false;
  }
}
}  // namespace

std::string SceneBuilder::fields_base(const PendingFields& p) const {
  return fmt::format("{}.components[{}].fields.", entry_path(p.entry), p.index);
}

// Reads the plain fields of one component at once and puts those that name objects into links_.
// pending is the component's place in pending_, which a link stores instead of a pointer because
// pending_ still grows while further objects are visited.
void SceneBuilder::read_fields(const PendingFields& p, std::size_t pending) {
  reading_ = entries_[p.entry].scope;
  std::string base;  // made only when there is a fault to report
  auto full_base = [&]() -> const std::string& {
    if (base.empty()) base = fields_base(p);
    return base;
  };
  const std::span<const DocMember> members = p.fields->members();
  for (std::size_t k = 0; k < members.size(); ++k) {
    const DocMember& m = members[k];
    const FieldInfo* f = p.info->field(m.key);
    if (!f) {
      std::vector<std::string_view> known;
      for (const FieldInfo& field : p.info->fields) known.push_back(field.name);
      report_.add(file_of(p.entry), full_base() + std::string(m.key),
                  fmt::format("unknown field \"{}\" of {}{}", m.key, p.info->name, did_you_mean(m.key, known)));
      // The 0 in fourth place puts unknown fields before the faulty values of the same component,
      // which have 1 there. Settling at once keeps the next member's faults from getting this key.
      settle({3, p.entry, p.index, 0, static_cast<std::uint32_t>(k)});
      continue;
    }
    if (names_objects(*f->type)) {
      links_.push_back({static_cast<std::uint32_t>(pending), static_cast<std::uint32_t>(k), f});
      continue;
    }
    std::size_t before = ctx_->faults.size();
    read_doc(*f->type, f->address(p.component), m.value, m.key);
    // Only the faults this member added get the prefix, which is built on first use, so a
    // component without faults never pays for the formatting.
    for (std::size_t n = before; n < ctx_->faults.size(); ++n) ctx_->faults[n].path.insert(0, full_base());
    if (!ctx_->faults.empty()) settle({3, p.entry, p.index, 1, static_cast<std::uint32_t>(k)});
  }
}

// Reads one field that names other objects, after all objects and components are made. Faults are
// settled as soon as they arise, so ctx_ holds none on entry and those found here all belong to
// this field. They get the same kind of key as in read_fields(), which lets finish() put them back
// in file order among the plain fields.
void SceneBuilder::read_link(const Link& link) {
  const PendingFields& p = pending_[link.pending];
  reading_ = entries_[p.entry].scope;
  const DocMember& m = p.fields->members()[link.member];
  read_doc(*link.field->type, link.field->address(p.component), m.value, m.key);
  if (ctx_->faults.empty()) return;
  const std::string base = fields_base(p);
  for (Fault& f : ctx_->faults) f.path.insert(0, base);
  settle({3, p.entry, p.index, 1, link.member});
}

// Checks object definitions by really building them in a World of their own, which is thrown away
// on return, so what it reports is what a build would report. assets may be null, and asset
// references then find nothing.
SceneReport validate_objects(const DocNode& objects, const std::string& file, const std::string& path,
                             const AssetLibrary* assets) {
  World scratch;
  BuildOptions o;
  o.file = file;
  o.path = path;
  o.assets = assets;
  o.validate_only = true;
  // Declared after scratch and therefore destroyed before it, since the builder holds a reference
  // to that World.
  SceneBuilder b(scratch, objects, std::move(o));
  b.run();
  // The report is moved out because the builder that owns it ends with this function.
  return std::move(b.report());
}

}  // namespace eng
