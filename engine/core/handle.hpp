// Generation-checked handles. Every engine object (game object, transform,
// component) owns a slot in one process-wide table; a Ref<T> names the slot and
// its generation, so it reads as null once the target has been destroyed.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class Object;

struct Handle {
  std::uint32_t index = 0;  // 0 is the null handle
  std::uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
  explicit operator bool() const { return index != 0; }
};

class HandleTable {
 public:
  static Handle acquire(Object* object);
  static void release(Handle handle);
  static Object* get(Handle h) {
    auto& s = slots();
    if (h.index >= s.size()) return nullptr;
    const Slot& slot = s[h.index];
    return slot.generation == h.generation ? slot.object : nullptr;
  }
  static std::size_t live_count();
  // Handles given out so far: while it stays the same, no object or
  // component was made (a cache of an object's components can trust it).
  static std::uint64_t acquired() { return acquired_; }

 private:
  inline static std::uint64_t acquired_ = 0;
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  // Free slots are taken lowest first: objects made together (a scene's)
  // get neighbouring slots however the slots were freed before, so the
  // table is walked forwards rather than at random.
  struct FreeSlots {
    std::vector<std::uint64_t> bits;   // a set bit per free slot
    std::vector<std::uint64_t> words;  // a set bit per word of `bits` with a free slot
    std::size_t first_word = 0;        // no free slot in the `words` before this one
  };
  static std::vector<Slot>& slots();
  static FreeSlots& free_slots();
};

// Base of everything a handle can name.
class Object {
 public:
  Object() : handle_(HandleTable::acquire(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle handle() const { return handle_; }

 protected:
  ~Object() { HandleTable::release(handle_); }

 private:
  Handle handle_;
};

// Thrown when a null reference is dereferenced. The engine catches it at the
// boundary of the current step (a lifecycle call, a routine step, a button
// handler, a physics callback, a scheduled operation), logs one error line
// naming the owner, the field and the object path, and ends that step.
//
// `holder` is set when the reference names an object that lacks the component
// asked for (see eng::require): the line then names that object too.
class MissingReference : public std::exception {
 public:
  MissingReference(const void* ref_address, const char* type_name, Handle holder = {})
      : ref_address_(ref_address), type_name_(type_name), holder_(holder) {}
  const char* what() const noexcept override { return "missing reference"; }
  const void* ref_address() const { return ref_address_; }
  const char* type_name() const { return type_name_; }
  Handle holder() const { return holder_; }

 private:
  const void* ref_address_;
  const char* type_name_;
  Handle holder_;
};

// Thrown by eng::entry for an index outside a designer array; reported like a
// missing reference (owner, field, index), ending the step.
class IndexOutOfRange : public std::exception {
 public:
  IndexOutOfRange(const void* array_address, long long index, std::size_t size)
      : array_address_(array_address), index_(index), size_(size) {}
  const char* what() const noexcept override { return "index out of range"; }
  const void* array_address() const { return array_address_; }
  long long index() const { return index_; }
  std::size_t size() const { return size_; }

 private:
  const void* array_address_;
  long long index_;
  std::size_t size_;
};

namespace detail {
template <typename T>
constexpr const char* short_type_name() {
  return __PRETTY_FUNCTION__;
}
[[noreturn]] void throw_missing(const void* ref, const char* pretty, Handle holder = {});
std::string type_from_pretty(std::string_view pretty);
}  // namespace detail

// A typed, nullable, non-owning reference to an engine object.
template <typename T>
class Ref {
 public:
  using element_type = T;
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
  template <typename U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  static Ref from_handle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

  T* get() const { return static_cast<T*>(HandleTable::get(handle_)); }
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* p = get();
    if (!p) detail::throw_missing(this, detail::short_type_name<T>());
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* p) const { return get() == p; }
  Handle handle() const { return handle_; }
  void reset() { handle_ = {}; }

 private:
  Handle handle_;
};

// `ref.get()` is for a reference that may be empty; eng::require<T>(ref)
// (engine/core/component.hpp) is for the component T that must be on the
// object a designer reference names.

// Entry `index` of a designer array (a field of the behaviour running this
// step). An index outside the array ends the step with one error line naming
// the class, the field, the index and the array's size.
template <typename T, typename A>
T& entry(std::vector<T, A>& items, long long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) throw IndexOutOfRange(&items, index, items.size());
  return items[static_cast<std::size_t>(index)];
}
template <typename T, typename A>
const T& entry(const std::vector<T, A>& items, long long index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) throw IndexOutOfRange(&items, index, items.size());
  return items[static_cast<std::size_t>(index)];
}

// The reflection layer installs this to name the field a reference lives in.
using FieldNamer = std::string (*)(const class Component* owner, const void* address);
void set_field_namer(FieldNamer namer);

}  // namespace eng
