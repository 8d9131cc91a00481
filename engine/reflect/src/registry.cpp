/*
 * Looks up reflected classes, fields and operations by name and runs operations through the OpInfo
 * found. Registration fills ClassInfo tables and hands them to the one global Registry; find_op
 * then searches a component's class before the operations shared by behaviours. BoundCall, Message
 * and invoke_by_name reach an OpInfo's invoke function, while SetActive has none and is applied to
 * the object directly. A CallList runs its bound calls first and its listeners after them. The
 * last part uses the field tables in reverse, going from a memory address to a field path.
 */
#include "engine/reflect/reflect.hpp"

#include <fmt/format.h>

namespace eng {

const char* to_string(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
  }
  return "?";
}

// --- ClassInfo ---------------------------------------------------------------------

const FieldInfo* ClassInfo::field(std::string_view n) const {
  auto it = field_index_.find(std::string(n));
  // The result points into fields, so do not keep it across add_field_to, which may move the
  // entries.
  return it == field_index_.end() ? nullptr : &fields[it->second];
}

const OpInfo* ClassInfo::op(std::string_view n) const {
  auto it = op_index_.find(std::string(n));
  return it == op_index_.end() ? nullptr : &ops[it->second];
}

// A class counts as deriving from itself. Identity is the address of the ClassInfo, so each class
// needs a single instance of it.
bool ClassInfo::derives_from(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

namespace detail {
// Replacing a field in place keeps its position, so field_index_ stays right without an update.
void add_field_to(ClassInfo& info, FieldInfo f) {
  if (info.field(f.name)) {
    // A redeclared field replaces the inherited one.
    for (auto& existing : info.fields)
      if (existing.name == f.name) existing = std::move(f);
    return;
  }
  // The size before push_back is the new field's position, and the name has to be read before f is
  // moved from.
  info.field_index_.emplace(f.name, info.fields.size());
  info.fields.push_back(std::move(f));
}

// A null or unknown field name is ignored.
void mark_field(ClassInfo& info, const char* field, const char* what) {
  auto it = field ? info.field_index_.find(field) : info.field_index_.end();
  if (it != info.field_index_.end()) info.fields[it->second].names = what;
}

void add_op_to(ClassInfo& info, OpInfo o) {
  if (info.op(o.name)) {
    for (auto& existing : info.ops)
      if (existing.name == o.name) existing = std::move(o);
    return;
  }
  info.op_index_.emplace(o.name, info.ops.size());
  info.ops.push_back(std::move(o));
}
}  // namespace detail

// --- Registry -------------------------------------------------------------------------

Registry& Registry::global() {
  static Registry r;
  return r;
}

// Sets up the operations that belong to no particular class. SetActive is left without an invoke
// function, which is how BoundCall::call_with recognises it.
Registry::Registry() {
  OpInfo set_active;
  set_active.name = "SetActive";
  set_active.arg = ArgKind::Bool;
  set_active.arg_type = "bool";
  object_ops_.push_back(std::move(set_active));

  OpInfo enabled;
  enabled.name = "enabled";
  enabled.arg = ArgKind::Bool;
  enabled.arg_type = "bool";
  enabled.invoke = [](Component& c, const OpArg& a) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->set_enabled(a.b);
  };
  behaviour_ops_.push_back(std::move(enabled));

  // Installed here so that missing-reference reports can name a field; an address without an owner
  // gives an empty name.
  set_field_namer([](const Component* owner, const void* address) {
    return owner ? field_name_at(*owner, address) : std::string();
  });
}

// The lookup tables hold raw pointers and owned_ keeps the objects alive. Moving the unique_ptr
// does not move the ClassInfo, so ref stays valid. Ids may arrive in any order: by_id_ grows to
// fit and has null in the gaps.
ClassInfo& Registry::insert(std::unique_ptr<ClassInfo> info) {
  ClassInfo& ref = *info;
  if (by_id_.size() <= ref.id) by_id_.resize(ref.id + 1, nullptr);
  by_id_[ref.id] = &ref;
  by_name_[ref.name] = &ref;
  ordered_.push_back(&ref);
  owned_.push_back(std::move(info));
  return ref;
}

const ClassInfo* Registry::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

// The views refer to the names inside the ClassInfo objects, in order of registration.
std::vector<std::string_view> Registry::class_names() const {
  std::vector<std::string_view> out;
  out.reserve(ordered_.size());
  for (const ClassInfo* c : ordered_) out.push_back(c->name);
  return out;
}

const AssetClassInfo* Registry::find_asset(std::string_view name) const {
  for (const AssetClassInfo* a : asset_ordered_)
    if (a->name == name) return a;
  return nullptr;
}

const OpInfo* Registry::object_op(std::string_view name) const {
  for (const OpInfo& o : object_ops_)
    if (o.name == name) return &o;
  return nullptr;
}

const OpInfo* Registry::behaviour_op(std::string_view name) const {
  for (const OpInfo& o : behaviour_ops_)
    if (o.name == name) return &o;
  return nullptr;
}

// The class's own operation wins over a behaviour-wide one of the same name. Null means neither
// has it.
const OpInfo* find_op(const Component& c, std::string_view name) {
  const Registry& r = Registry::global();
  if (const ClassInfo* info = r.of(c)) {
    if (const OpInfo* o = info->op(name)) return o;
  }
  if (c.is_behaviour()) return r.behaviour_op(name);
  return nullptr;
}

// --- Calls -------------------------------------------------------------------------------

bool BoundCall::call_with(const OpArg& argument, const char* step) const {
  if (!op) return false;
  if (op->invoke == nullptr) {  // the object operation SetActive
    GameObject* o = object.get();
    if (!o) return false;
    o->set_active(argument.b);
    return true;
  }
  Component* c = component.get();
  if (!c) return false;
  // The step name goes along with the call so that guarded knows which step this was.
  c->world().guarded(c, step, [&] { op->invoke(*c, argument); });
  return true;
}

// Ids come from a counter and are not handed out again on removal, so a stale id does not hit a
// newer listener.
int CallList::add_listener(Listener fn) {
  int id = next_id_++;
  listeners_.push_back({id, std::move(fn), nullptr, nullptr, false});
  return id;
}

int CallList::add_listener(Component& owner, Listener fn, const char* step) {
  int id = next_id_++;
  listeners_.push_back({id, std::move(fn), Ref<Component>(&owner), step, false});
  return id;
}

void CallList::remove_listener(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->id == id && !it->removed) {
      // invoke walks the list by index, so an erase during a run would shift entries under it. The
      // entry is marked instead and swept when the outermost invoke ends.
      if (invoking_ > 0) {
        it->removed = true;
        has_holes_ = true;
      } else {
        listeners_.erase(it);
      }
      return;
    }
}

void CallList::remove_all_listeners() {
  if (invoking_ > 0) {
    for (auto& l : listeners_) l.removed = true;
    has_holes_ = true;
  } else {
    listeners_.clear();
  }
}

std::size_t CallList::listener_count() const {
  std::size_t n = 0;
  for (const auto& l : listeners_) n += !l.removed;
  return n;
}

void CallList::invoke(const OpArg* dynamic, const char* step) const {
  for (const BoundCall& c : calls) {
    // Calls bound without an argument receive the event's value.
    bool pass_event = dynamic && c.op && c.op->arg != ArgKind::None && c.arg.kind == ArgKind::None;
    c.call_with(pass_event ? *dynamic : c.arg, step);
  }
  if (listeners_.empty()) return;
  // Listeners added meanwhile wait for the next invoke; removed ones are skipped.
  ++invoking_;
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Entry& l = listeners_[i];
    if (l.removed) continue;
    // The handle tells whether an owner was ever given, and get() whether it still exists. Testing
    // get() alone would run an orphaned listener as if it had no owner.
    if (l.owner.handle()) {
      // A listener whose owner is gone is skipped.
      if (Component* owner = l.owner.get()) owner->world().guarded(owner, l.step ? l.step : step, l.fn);
      continue;
    }
    try {
      l.fn();
    } catch (const std::exception& e) {
      Log::error("Exception in a {} listener: {}", step, e.what());
    }
  }
  // A listener may call invoke again. Sweeping waits for the count to reach zero because an outer
  // loop still relies on its indexes.
  if (--invoking_ == 0 && has_holes_) {
    std::erase_if(listeners_, [](const auto& l) { return l.removed; });
    has_holes_ = false;
  }
}

// Caches the lookup per class id. resolved_ is separate from by_class_ so that a null result,
// meaning the class has no such operation, is remembered too and not searched for again.
const OpInfo* Message::resolve(const Component& c) const {
  ClassId id = c.class_id();
  if (by_class_.size() <= id) {
    by_class_.resize(id + 1, nullptr);
    resolved_.resize(id + 1, false);
  }
  if (!resolved_[id]) {
    resolved_[id] = true;
    by_class_[id] = find_op(c, name_);
  }
  return by_class_[id];
}

int Message::send(GameObject& object) const { return send(object, OpArg{}); }

// Returns how many behaviours the message was passed to. Other components are skipped, as are
// operations whose argument kind differs from the one sent.
int Message::send(GameObject& object, const OpArg& arg) const {
  int n = 0;
  Handle self = object.handle();
  std::vector<Component*> comps = object.components();  // receivers may add or remove components
  for (Component* c : comps) {
    // A receiver may have destroyed the object; its handle then no longer leads back to it, and
    // the remaining pointers must not be touched.
    if (HandleTable::get(self) != &object) break;
    if (!c->is_behaviour()) continue;
    const OpInfo* op = resolve(*c);
    if (!op || !op->invoke) continue;
    // An operation that takes no argument accepts the message whatever was sent with it.
    if (op->arg != ArgKind::None && op->arg != arg.kind) continue;
    c->world().guarded(c, name_.c_str(), [&] { op->invoke(*c, arg); });
    ++n;
  }
  return n;
}

namespace {
// ctx is the OpInfo that invoke_by_name scheduled. That function refuses operations with an
// argument, so the empty one here is just a placeholder.
void invoke_thunk(Behaviour& b, const void* ctx) {
  static const OpArg none;
  static_cast<const OpInfo*>(ctx)->invoke(b, none);
}
}  // namespace

bool invoke_by_name(Behaviour& b, std::string_view name, float delay, float repeat_rate) {
  const OpInfo* op = find_op(b, name);
  if (!op || !op->invoke) {
    Log::warning("Trying to invoke method {}.{} couldn't be called.", b.class_name(), name);
    return false;
  }
  if (op->arg != ArgKind::None) {
    // A scheduled operation has no one to pass an argument.
    Log::warning("Trying to invoke method {}.{} couldn't be called: it takes an argument ({}).", b.class_name(), name,
                 op->arg_type);
    return false;
  }
  // The OpInfo's address is both the context and the key by which cancel_invoke_by_name and
  // is_invoking_by_name find the schedule again.
  b.invoke(&invoke_thunk, op, delay, repeat_rate);
  return true;
}

void cancel_invoke_by_name(Behaviour& b, std::string_view name) {
  if (const OpInfo* op = find_op(b, name)) b.cancel_invoke(op);
}

bool is_invoking_by_name(const Behaviour& b, std::string_view name) {
  const OpInfo* op = find_op(b, name);
  return op && b.is_invoking(op);
}

Component* add_component_by_name(GameObject& object, std::string_view class_name) {
  const ClassInfo* info = Registry::global().find(class_name);
  // Null covers both an unknown class and one that has no create function.
  if (!info || !info->create) return nullptr;
  return info->create(object);
}

// --- Field names for missing-reference reports ---------------------------------------------

namespace {
// Searches depth first and builds the path on the way back out: each level puts its own part
// before what the inner level returned. The third element's field "target" becomes "[2].target",
// and field_name_at puts the component's field name in front.
bool find_in(const TypeInfo& type, void* value, const void* address, std::string& out) {
  if (value == address) return true;
  if (type.kind == TypeKind::Array && type.array_at) {
    std::size_t n = type.array_size(value);
    for (std::size_t i = 0; i < n; ++i) {
      std::string sub;
      if (find_in(*type.element, type.array_at(value, i), address, sub)) {
        out = fmt::format("[{}]{}", i, sub);
        return true;
      }
    }
  } else if (type.kind == TypeKind::Record) {
    for (const FieldInfo& f : type.fields) {
      std::string sub;
      if (find_in(*f.type, f.address(value), address, sub)) {
        out = "." + f.name + sub;
        return true;
      }
    }
  }
  return false;
}
}  // namespace

std::string field_name_at(const Component& owner, const void* address) {
  const ClassInfo* info = Registry::global().of(owner);
  if (!info) return {};
  // The accessors take a mutable pointer, but addresses are just compared here and nothing is
  // written.
  auto* self = const_cast<Component*>(&owner);
  for (const FieldInfo& f : info->fields) {
    std::string sub;
    if (find_in(*f.type, f.address(self), address, sub)) return f.name + sub;
  }
  return {};
}

}  // namespace eng
