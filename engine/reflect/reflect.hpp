// Class registry: what designers can set on a class (fields) and what scenes
// can call (operations), declared once per class:
//
//   void Door::reflect(eng::Reflector<Door>& r) {
//     r.field<&Door::speed>("speed").field<&Door::target>("target")
//      .op<&Door::open>("open").op<&Door::setSpeed>("setSpeed");
//   }
//
// Scene files set fields by name, buttons call operations by name, and
// scheduled operations and messages are resolved by name once, through here.
#pragma once

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

// Only the declarations: the readers and writers include the whole library.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

using Json = nlohmann::ordered_json;

struct ClassInfo;
struct TypeInfo;

enum class TypeKind {
  Bool, Int, Float, String, Enum, Vec2, Vec3, Quat, Color,
  ObjectRef,     // Ref<GameObject> or Ref<Transform>
  ComponentRef,  // Ref<SomeComponent>
  AssetRef,      // Ref<SomeAsset>
  Array,         // std::vector<T>
  Record,        // a plain struct with its own reflect()
  Calls,         // CallList: calls bound in scene data (button clicks, listeners)
};

// One fault found while reading values: where (a JSON path) and what.
struct Fault {
  std::string path;
  std::string message;
};

// What reading a value needs from its surroundings (the scene loader).
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // The object with this scene id, or null when there is none (the caller
  // reports the dangling reference with its own path).
  virtual GameObject* object_by_id(std::uint64_t id) = 0;
  // The object at a path of names from the scene's roots ("/HUD/ActionButton");
  // null with `problem` saying why (no such object, more than one) when there
  // is none.
  virtual GameObject* object_by_path(std::string_view path, std::string& problem) {
    (void)path;
    problem = "object paths are only read in scene files";
    return nullptr;
  }
  // The asset of this name and type; null when missing.
  virtual Asset* asset_by_name(std::string_view name, const TypeInfo& type) = 0;
  // The names of the assets that a reference of this type can hold (for the
  // "did you mean" of an unknown name).
  virtual std::vector<std::string> asset_names(const TypeInfo&) { return {}; }
  void fault(std::string path, std::string message) { faults.push_back({std::move(path), std::move(message)}); }
  std::vector<Fault> faults;
};

// What writing a value needs (the scene saver).
class WriteContext {
 public:
  virtual ~WriteContext() = default;
  virtual std::uint64_t id_of(const GameObject& object) = 0;
};

struct EnumValue {
  std::string name;
  int value;
};

struct FieldInfo {
  std::string name;
  const TypeInfo* type = nullptr;
  void* (*address)(void* owner) = nullptr;  // owner: Component* for classes, the struct for records
  // What a string field's value names outside the registry ("objective": the
  // name of a level objective that the class reports), so that checks can
  // look the value up; null for none. Set with `.names("objective")`.
  const char* names = nullptr;
};

struct TypeInfo {
  TypeInfo(TypeKind k, std::string n) : kind(k), name(std::move(n)) {}
  TypeKind kind;
  std::string name;  // "int", "float", "Vec3", "PlayerState", "Ref<Animator>", "Objectives[]"...
  // Enum
  std::vector<EnumValue> enum_values;
  // Refs: the target class (component refs) or asset type name
  const ClassInfo* (*target_class)() = nullptr;
  Object* (*get_ref)(const void* value) = nullptr;
  // Sets a ref; false when the object is not of the right type.
  bool (*set_ref)(void* value, Object* target) = nullptr;
  // Component refs: pick the component of the right type on an object.
  Component* (*component_on)(GameObject& object, int index) = nullptr;
  bool (*asset_matches)(const Asset* asset) = nullptr;
  // Arrays
  const TypeInfo* element = nullptr;
  std::size_t (*array_size)(const void* value) = nullptr;
  void (*array_resize)(void* value, std::size_t n) = nullptr;
  void* (*array_at)(void* value, std::size_t i) = nullptr;
  // Arrays of bool: std::vector<bool> has no element addresses, so its
  // elements are read and written through these instead of array_at.
  bool (*bool_at)(const void* value, std::size_t i) = nullptr;
  void (*set_bool_at)(void* value, std::size_t i, bool b) = nullptr;
  // Records
  std::vector<FieldInfo> fields;
  std::shared_ptr<void> (*make_default)() = nullptr;  // a default-constructed record (for describe)
  // Scalars: read and write through these.
  void (*read_scalar)(void* value, const Json& j, const std::string& path, ReadContext& ctx) = nullptr;
  Json (*write_scalar)(const void* value) = nullptr;
};

// "an integer", "a string", ... for fault messages.
std::string json_kind(const Json& j);

// Reads a JSON value into `value` of type `type`; faults go to ctx.
void read_value(const TypeInfo& type, void* value, const Json& j, const std::string& path, ReadContext& ctx);
Json write_value(const TypeInfo& type, const void* value, WriteContext* ctx);
// Human-readable rendering for `mission describe`.
std::string describe_value(const TypeInfo& type, const void* value);

// --- Operations -------------------------------------------------------------------

enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* to_string(ArgKind k);

// The argument of a bound call.
struct OpArg {
  ArgKind kind = ArgKind::None;
  bool b = false;
  int i = 0;
  float f = 0.0f;
  std::string s;
  Ref<GameObject> object;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::string arg_type;  // for describe: "int", "PlayerState", "Animator"...
  const ClassInfo* owner = nullptr;
  void (*invoke)(Component& target, const OpArg& arg) = nullptr;
};

// An asset class: created by name from scene data, its fields read like a record's.
struct AssetClassInfo {
  std::string name;
  std::unique_ptr<Asset> (*create)() = nullptr;
  const TypeInfo* fields = nullptr;  // a Record type over the asset class
  bool (*is_instance)(const Asset* a) = nullptr;
  // The asset as the record that `fields` describes (the derived object's address).
  void* (*record)(Asset* a) = nullptr;
};

struct ClassInfo {
  std::string name;
  ClassId id = 0;
  const ClassInfo* base = nullptr;
  std::vector<FieldInfo> fields;  // own and inherited, in declaration order
  std::vector<OpInfo> ops;        // own and inherited
  Component* (*create)(GameObject& object) = nullptr;  // null for abstract classes
  bool (*is_instance)(const Component* c) = nullptr;
  bool is_behaviour = false;

  const FieldInfo* field(std::string_view name) const;
  const OpInfo* op(std::string_view name) const;
  bool derives_from(const ClassInfo& other) const;

  // Name indexes (kept by the registry).
  std::unordered_map<std::string, std::size_t> field_index_;
  std::unordered_map<std::string, std::size_t> op_index_;
};

template <typename T> class Reflector;
template <typename R> class RecordReflector;

// The process-wide class registry.
class Registry {
 public:
  static Registry& global();

  template <typename T> const ClassInfo& add();
  const ClassInfo* find(std::string_view name) const;
  const ClassInfo* of(ClassId id) const { return id < by_id_.size() ? by_id_[id] : nullptr; }
  const ClassInfo* of(const Component& c) const { return of(c.class_id()); }
  const std::vector<const ClassInfo*>& classes() const { return ordered_; }
  // Every class name (for "did you mean").
  std::vector<std::string_view> class_names() const;
  // Operations on GameObject itself ("SetActive").
  const OpInfo* object_op(std::string_view name) const;
  // Operations every behaviour has ("enabled").
  const OpInfo* behaviour_op(std::string_view name) const;

  template <typename T> static const ClassInfo* info_of();

  // Asset classes: T derives from Asset and has `static void reflect(RecordReflector<T>&)`.
  template <typename T> const AssetClassInfo& add_asset();
  const AssetClassInfo* find_asset(std::string_view name) const;
  const std::vector<const AssetClassInfo*>& asset_classes() const { return asset_ordered_; }

 private:
  Registry();
  ClassInfo& insert(std::unique_ptr<ClassInfo> info);
  std::vector<std::unique_ptr<ClassInfo>> owned_;
  std::vector<const ClassInfo*> ordered_;
  std::vector<const ClassInfo*> by_id_;
  std::unordered_map<std::string, const ClassInfo*> by_name_;
  std::vector<OpInfo> object_ops_;
  std::vector<OpInfo> behaviour_ops_;
  std::vector<std::unique_ptr<AssetClassInfo>> assets_;
  std::vector<const AssetClassInfo*> asset_ordered_;
  template <typename T> friend class Reflector;
};

// --- Calls by name -------------------------------------------------------------------

// A call bound in scene data: an operation on a component, or on an object.
struct BoundCall {
  Ref<Component> component;  // set for component operations
  Ref<GameObject> object;    // set for object operations (SetActive)
  const OpInfo* op = nullptr;
  // The class named in the binding (component operations); kept so that a
  // binding whose target was left empty still names its class when saved.
  const ClassInfo* target_class = nullptr;
  OpArg arg;
  // Calls it through the world's error boundary; a destroyed target is skipped.
  // Returns whether it ran.
  bool call(const char* step = "bound call") const { return call_with(arg, step); }
  // The same with another argument (an event's own value).
  bool call_with(const OpArg& argument, const char* step = "bound call") const;
};

// A list of calls bound in scene data (a button's click, a slider's change),
// plus listeners added at run time. Invoking runs them in order; a call whose
// target was destroyed is skipped. `dynamic` passes the event's own value
// (a slider's value) to calls bound without a fixed argument.
class CallList {
 public:
  std::vector<BoundCall> calls;
  using Listener = std::function<void()>;
  // A listener that a behaviour adds in code: it runs through the owner's
  // error boundary like a bound call (a missing reference ends it with the
  // line naming the owner, the step and the field), and is skipped once the
  // owner is destroyed, so `fn` may capture the owner itself.
  //
  //   click_ = button.onClick.add_listener(*this, [this] { PerformAction(); }, "action button");
  //
  // Returns an id for remove_listener.
  int add_listener(Component& owner, Listener fn, const char* step = "listener");
  // A listener with no owner (tests, engine glue): an exception it throws is
  // logged and ends only that listener.
  int add_listener(Listener fn);
  void remove_listener(int id);
  void remove_all_listeners();
  void invoke(const OpArg* dynamic = nullptr, const char* step = "bound call") const;
  std::size_t listener_count() const;

 private:
  // Listeners removed while the list is being invoked are marked and
  // dropped afterwards, so invoking never copies the list; a
  // deque keeps a running listener in place when another one is added.
  struct Entry {
    int id;
    Listener fn;
    Ref<Component> owner;  // no handle for listeners without an owner
    const char* step;      // the step an owner's error line names
    // Removed while the list was being invoked (a running listener may
    // remove itself, so its function is kept until the invoke ends).
    bool removed = false;
  };
  mutable std::deque<Entry> listeners_;
  mutable int invoking_ = 0;
  mutable bool has_holes_ = false;
  int next_id_ = 1;
};

// Resolves "Class.op" style bindings: the op on the given component's class.
const OpInfo* find_op(const Component& c, std::string_view name);

// Sends a message by name to every behaviour of `object` that has an operation
// of that name and no argument; nothing happens for those that lack it.
// Resolve the name once by keeping the Message around.
class Message {
 public:
  explicit Message(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // Returns how many behaviours received it.
  int send(GameObject& object) const;
  int send(GameObject& object, const OpArg& arg) const;

 private:
  const OpInfo* resolve(const Component& c) const;
  std::string name_;
  mutable std::vector<const OpInfo*> by_class_;  // cache per class id; null = none
  mutable std::vector<bool> resolved_;
};

// Schedules an operation by name on a behaviour (after `delay`, then every
// `repeat_rate` seconds when >= 0). Unknown names log a warning and do nothing.
bool invoke_by_name(Behaviour& b, std::string_view op, float delay, float repeat_rate = -1.0f);
void cancel_invoke_by_name(Behaviour& b, std::string_view op);
bool is_invoking_by_name(const Behaviour& b, std::string_view op);

// Component instance of a class by registry name (scene loading).
Component* add_component_by_name(GameObject& object, std::string_view class_name);

// The name of the field of `owner` that lives at `address` (for missing-reference reports).
std::string field_name_at(const Component& owner, const void* address);

// ============================================================================
// Type descriptors

namespace detail {

template <typename T> struct is_ref : std::false_type {};
template <typename T> struct is_ref<Ref<T>> : std::true_type { using target = T; };
template <typename T> struct is_vector : std::false_type {};
template <typename T, typename A> struct is_vector<std::vector<T, A>> : std::true_type { using element = T; };

template <typename T, typename = void> struct has_record_reflect : std::false_type {};
template <typename T>
struct has_record_reflect<T, std::void_t<decltype(T::reflect(std::declval<RecordReflector<T>&>()))>>
    : std::true_type {};

const TypeInfo* builtin_bool();
const TypeInfo* builtin_int();
const TypeInfo* builtin_float();
const TypeInfo* builtin_string();
const TypeInfo* builtin_vec2();
const TypeInfo* builtin_vec3();
const TypeInfo* builtin_quat();
const TypeInfo* builtin_color();
const TypeInfo* builtin_calls();
void read_enum(void* value, const Json& j, const std::string& path, ReadContext& ctx, const TypeInfo& type);
std::string short_name(std::string_view pretty_type);
void mark_field(ClassInfo& info, const char* field, const char* what);

template <typename T> const TypeInfo* type_of();

template <typename E>
const TypeInfo* enum_type() {
  static_assert(sizeof(E) == sizeof(int), "reflected enumerations are stored as 32-bit integers");
  static const TypeInfo info = [] {
    TypeInfo t{TypeKind::Enum, class_name_of<E>()};
    for (const auto& [name, value] : describe_enum(E{})) t.enum_values.push_back({name, static_cast<int>(value)});
    return t;
  }();
  return &info;
}

template <typename T>
const TypeInfo* ref_type() {
  static const TypeInfo info = [] {
    using Target = T;
    TypeInfo t{TypeKind::ObjectRef, "Ref<" + class_name_of<Target>() + ">"};
    t.get_ref = [](const void* v) -> Object* { return static_cast<const Ref<Target>*>(v)->get(); };
    if constexpr (std::is_same_v<Target, GameObject>) {
      t.kind = TypeKind::ObjectRef;
      t.set_ref = [](void* v, Object* o) {
        *static_cast<Ref<GameObject>*>(v) = static_cast<GameObject*>(o);
        return true;
      };
    } else if constexpr (std::is_same_v<Target, Transform>) {
      t.kind = TypeKind::ObjectRef;
      t.get_ref = [](const void* v) -> Object* {
        Transform* tr = static_cast<const Ref<Transform>*>(v)->get();
        return tr ? &tr->game_object() : nullptr;
      };
      t.set_ref = [](void* v, Object* o) {
        *static_cast<Ref<Transform>*>(v) = o ? &static_cast<GameObject*>(o)->transform() : nullptr;
        return true;
      };
    } else if constexpr (std::is_base_of_v<Component, Target>) {
      t.kind = TypeKind::ComponentRef;
      t.target_class = [] { return Registry::info_of<Target>(); };
      t.set_ref = [](void* v, Object* o) {
        auto* c = detail::component_as<Target>(static_cast<Component*>(o));
        if (o && !c) return false;
        *static_cast<Ref<Target>*>(v) = c;
        return true;
      };
      t.component_on = [](GameObject& obj, int index) -> Component* {
        for (Component* c : obj.components())
          if (auto* tc = detail::component_as<Target>(c))
            if (index-- == 0) return tc;
        return nullptr;
      };
    } else {
      static_assert(std::is_base_of_v<Asset, Target>, "Ref fields name objects, components or assets");
      t.kind = TypeKind::AssetRef;
      t.name = class_name_of<Target>();
      t.set_ref = [](void* v, Object* o) {
        auto* a = dynamic_cast<Target*>(static_cast<Asset*>(o));
        if (o && !a) return false;
        *static_cast<Ref<Target>*>(v) = a;
        return true;
      };
      t.asset_matches = [](const Asset* a) { return dynamic_cast<const Target*>(a) != nullptr; };
    }
    return t;
  }();
  return &info;
}

template <typename V>
const TypeInfo* vector_type() {
  using E = typename is_vector<V>::element;
  static const TypeInfo info = [] {
    const TypeInfo* e = type_of<E>();
    TypeInfo t{TypeKind::Array, e->name + "[]"};
    t.element = e;
    t.array_size = [](const void* v) { return static_cast<const V*>(v)->size(); };
    t.array_resize = [](void* v, std::size_t n) { static_cast<V*>(v)->resize(n); };
    if constexpr (std::is_same_v<E, bool>) {
      t.bool_at = [](const void* v, std::size_t i) -> bool { return (*static_cast<const V*>(v))[i]; };
      t.set_bool_at = [](void* v, std::size_t i, bool b) { (*static_cast<V*>(v))[i] = b; };
    } else {
      t.array_at = [](void* v, std::size_t i) -> void* { return &(*static_cast<V*>(v))[i]; };
    }
    return t;
  }();
  return &info;
}

template <typename R>
const TypeInfo* record_type();

template <typename T>
const TypeInfo* type_of() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>) return builtin_bool();
  else if constexpr (std::is_same_v<U, int> || std::is_same_v<U, std::int32_t>) return builtin_int();
  else if constexpr (std::is_same_v<U, float>) return builtin_float();
  else if constexpr (std::is_same_v<U, std::string>) return builtin_string();
  else if constexpr (std::is_same_v<U, Vec2>) return builtin_vec2();
  else if constexpr (std::is_same_v<U, Vec3>) return builtin_vec3();
  else if constexpr (std::is_same_v<U, Quat>) return builtin_quat();
  else if constexpr (std::is_same_v<U, Color>) return builtin_color();
  else if constexpr (std::is_same_v<U, CallList>) return builtin_calls();
  else if constexpr (std::is_enum_v<U>) return enum_type<U>();
  else if constexpr (is_ref<U>::value) return ref_type<typename is_ref<U>::target>();
  else if constexpr (is_vector<U>::value) return vector_type<U>();
  else if constexpr (has_record_reflect<U>::value) return record_type<U>();
  else static_assert(sizeof(U) == 0, "this field type cannot be reflected");
}

template <auto M> struct member_traits;
template <typename C, typename V, V C::*M>
struct member_traits<M> {
  using owner = C;
  using value = V;
};

template <auto F> struct fn_traits;
template <typename C, typename R, R (C::*F)()>
struct fn_traits<F> {
  using owner = C;
  static constexpr int arity = 0;
  using arg = void;
};
template <typename C, typename R, typename A, R (C::*F)(A)>
struct fn_traits<F> {
  using owner = C;
  static constexpr int arity = 1;
  using arg = std::remove_cvref_t<A>;
};

template <typename A>
constexpr ArgKind arg_kind_of() {
  if constexpr (std::is_same_v<A, void>) return ArgKind::None;
  else if constexpr (std::is_same_v<A, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<A, int> || std::is_enum_v<A>) return ArgKind::Int;
  else if constexpr (std::is_same_v<A, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>) return ArgKind::String;
  else return ArgKind::Object;
}

template <typename A>
A convert_arg(const OpArg& a) {
  if constexpr (std::is_same_v<A, bool>) return a.b;
  else if constexpr (std::is_same_v<A, int>) return a.i;
  else if constexpr (std::is_enum_v<A>) return static_cast<A>(a.i);
  else if constexpr (std::is_same_v<A, float>) return a.f;
  else if constexpr (std::is_same_v<A, std::string>) return a.s;
  else if constexpr (std::is_same_v<A, std::string_view>) return std::string_view(a.s);
  else if constexpr (std::is_same_v<A, GameObject*>) return a.object.get();
  else if constexpr (std::is_same_v<A, Transform*>) return a.object ? &a.object->transform() : nullptr;
  else if constexpr (is_ref<A>::value) {
    using T = typename is_ref<A>::target;
    if constexpr (std::is_same_v<T, GameObject>) return A(a.object.get());
    else return A(a.object ? a.object->template get_component<T>() : nullptr);
  } else if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Component, std::remove_pointer_t<A>>) {
    return a.object ? a.object->template get_component<std::remove_pointer_t<A>>() : nullptr;
  } else {
    static_assert(sizeof(A) == 0, "unsupported operation argument type");
  }
}

template <typename A>
std::string arg_type_name() {
  if constexpr (std::is_same_v<A, void>) return "";
  else if constexpr (std::is_same_v<A, bool>) return "bool";
  else if constexpr (std::is_same_v<A, int>) return "int";
  else if constexpr (std::is_same_v<A, float>) return "float";
  else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>) return "string";
  else if constexpr (std::is_pointer_v<A>) return class_name_of<std::remove_pointer_t<A>>();
  else if constexpr (is_ref<A>::value) return class_name_of<typename is_ref<A>::target>();
  else return class_name_of<A>();
}

template <auto F>
void invoke_op(Component& target, const OpArg& arg) {
  using Tr = fn_traits<F>;
  auto* self = static_cast<typename Tr::owner*>(&target);
  if constexpr (Tr::arity == 0) {
    (void)arg;
    (self->*F)();
  } else {
    (self->*F)(convert_arg<typename Tr::arg>(arg));
  }
}

}  // namespace detail

// Builder handed to T::reflect.
template <typename T>
class Reflector {
 public:
  explicit Reflector(ClassInfo& info) : info_(info) {}

  template <auto M>
  Reflector& field(const char* name) {
    using Tr = detail::member_traits<M>;
    static_assert(std::is_base_of_v<typename Tr::owner, T>);
    FieldInfo f;
    f.name = name;
    using V = typename Tr::value;
    if constexpr (requires(V& v) {
                    typename V::reflected_type;
                    v.reflected_address();
                  }) {
      // A field wrapper that notes its writes: designers see the value inside.
      f.type = detail::type_of<typename V::reflected_type>();
      f.address = [](void* owner) -> void* {
        auto* c = static_cast<typename Tr::owner*>(static_cast<Component*>(owner));
        return (c->*M).reflected_address();
      };
    } else {
      f.type = detail::type_of<V>();
      f.address = [](void* owner) -> void* {
        auto* c = static_cast<typename Tr::owner*>(static_cast<Component*>(owner));
        return &(c->*M);
      };
    }
    last_field_ = name;
    add_field(std::move(f));
    return *this;
  }

  // Marks the field declared last as naming something outside the registry
  // (see FieldInfo::names): `.field<&Door::ObjectiveName>("ObjectiveName").names("objective")`.
  Reflector& names(const char* what) {
    detail::mark_field(info_, last_field_, what);
    return *this;
  }

  template <auto F>
  Reflector& op(const char* name) {
    using Tr = detail::fn_traits<F>;
    static_assert(std::is_base_of_v<typename Tr::owner, T>);
    OpInfo o;
    o.name = name;
    o.arg = detail::arg_kind_of<typename Tr::arg>();
    o.arg_type = detail::arg_type_name<typename Tr::arg>();
    o.owner = &info_;
    o.invoke = &detail::invoke_op<F>;
    add_op(std::move(o));
    return *this;
  }

  // An operation written as a function of the component (for engine wrappers).
  Reflector& op_fn(const char* name, ArgKind arg, void (*fn)(Component&, const OpArg&), std::string arg_type = {}) {
    OpInfo o;
    o.name = name;
    o.arg = arg;
    o.arg_type = arg_type.empty() ? to_string(arg) : std::move(arg_type);
    o.owner = &info_;
    o.invoke = fn;
    add_op(std::move(o));
    return *this;
  }

 private:
  void add_field(FieldInfo f);
  void add_op(OpInfo o);
  ClassInfo& info_;
  const char* last_field_ = nullptr;
};

template <typename R>
class RecordReflector {
 public:
  explicit RecordReflector(TypeInfo& info) : info_(info) {}
  template <auto M>
  RecordReflector& field(const char* name) {
    using Tr = detail::member_traits<M>;
    FieldInfo f;
    f.name = name;
    f.type = detail::type_of<typename Tr::value>();
    f.address = [](void* owner) -> void* { return &(static_cast<R*>(owner)->*M); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // As Reflector::names, for the record's field declared last.
  RecordReflector& names(const char* what) {
    if (!info_.fields.empty()) info_.fields.back().names = what;
    return *this;
  }

 private:
  TypeInfo& info_;
};

namespace detail {
template <typename R>
const TypeInfo* record_type() {
  static const TypeInfo info = [] {
    TypeInfo t{TypeKind::Record, class_name_of<R>()};
    t.make_default = []() -> std::shared_ptr<void> { return std::make_shared<R>(); };
    RecordReflector<R> r(t);
    R::reflect(r);
    return t;
  }();
  return &info;
}

void add_field_to(ClassInfo& info, FieldInfo f);
void add_op_to(ClassInfo& info, OpInfo o);

template <typename T, typename = void> struct has_reflect : std::false_type {};
template <typename T>
struct has_reflect<T, std::void_t<decltype(T::reflect(std::declval<Reflector<T>&>()))>> : std::true_type {};

template <typename T, typename = void> struct base_of { using type = void; };
template <typename T>
struct base_of<T, std::void_t<typename T::reflect_base>> { using type = typename T::reflect_base; };

template <typename T>
void reflect_into(Reflector<T>& r) {
  if constexpr (has_reflect<T>::value) T::reflect(r);
}
}  // namespace detail

template <typename T>
void Reflector<T>::add_field(FieldInfo f) {
  detail::add_field_to(info_, std::move(f));
}
template <typename T>
void Reflector<T>::add_op(OpInfo o) {
  detail::add_op_to(info_, std::move(o));
}

template <typename T>
const ClassInfo* Registry::info_of() {
  return global().of(class_id_of<T>());
}

// Registers T. A class that derives from another reflected class names it as
// `using reflect_base = Base;` and inherits its fields and operations.
template <typename T>
const ClassInfo& Registry::add() {
  static_assert(std::is_base_of_v<Component, T>);
  ClassId id = detail::ensure_class<T>();
  if (const ClassInfo* existing = of(id)) return *existing;
  auto info = std::make_unique<ClassInfo>();
  info->name = detail::class_name_of<T>();
  info->id = id;
  info->is_behaviour = std::is_base_of_v<Behaviour, T>;
  info->is_instance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info->create = [](GameObject& o) -> Component* { return o.add_component<T>(); };
  }
  using Base = typename detail::base_of<T>::type;
  if constexpr (!std::is_void_v<Base>) {
    const ClassInfo& base = add<Base>();
    info->base = &base;
    for (const FieldInfo& f : base.fields) detail::add_field_to(*info, f);
    for (const OpInfo& o : base.ops) detail::add_op_to(*info, o);
  }
  ClassInfo& stored = insert(std::move(info));
  Reflector<T> r(stored);
  detail::reflect_into<T>(r);
  return stored;
}

template <typename T>
const AssetClassInfo& Registry::add_asset() {
  static_assert(std::is_base_of_v<Asset, T>);
  const std::string& name = detail::class_name_of<T>();
  if (const AssetClassInfo* existing = find_asset(name)) return *existing;
  auto info = std::make_unique<AssetClassInfo>();
  info->name = name;
  info->create = []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); };
  info->fields = detail::record_type<T>();
  info->is_instance = [](const Asset* a) { return dynamic_cast<const T*>(a) != nullptr; };
  info->record = [](Asset* a) -> void* { return static_cast<T*>(a); };
  asset_ordered_.push_back(info.get());
  assets_.push_back(std::move(info));
  return *assets_.back();
}

}  // namespace eng
