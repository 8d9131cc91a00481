#include "engine/core/handle.hpp"

#include <string_view>

namespace eng {

std::vector<HandleTable::Slot>& HandleTable::slots() {
  static std::vector<Slot> s(1);  // slot 0 is the null handle
  return s;
}

std::uint32_t& HandleTable::free_head() {
  static std::uint32_t head = 0;
  return head;
}

Handle HandleTable::acquire(Object* object) {
  auto& s = slots();
  std::uint32_t& head = free_head();
  std::uint32_t index;
  if (head != 0) {
    index = head;
    head = s[index].next_free;
  } else {
    index = static_cast<std::uint32_t>(s.size());
    s.emplace_back();
  }
  s[index].object = object;
  s[index].next_free = 0;
  ++acquired_;
  return {index, s[index].generation};
}

void HandleTable::release(Handle h) {
  auto& s = slots();
  if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
  Slot& slot = s[h.index];
  slot.object = nullptr;
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
  slot.next_free = free_head();
  free_head() = h.index;
}

std::size_t HandleTable::live_count() {
  std::size_t n = 0;
  for (const Slot& slot : slots()) n += slot.object != nullptr;
  return n;
}

namespace detail {
[[noreturn]] void throw_missing(const void* ref, const char* pretty, Handle holder) {
  throw MissingReference(ref, pretty, holder);
}
}  // namespace detail

namespace detail {
FieldNamer g_field_namer = nullptr;

std::string type_from_pretty(std::string_view pretty) {
  // "... short_type_name() [with T = game::GameManager]" -> "GameManager"
  auto at = pretty.find("T = ");
  if (at == std::string_view::npos) return "object";
  std::string_view t = pretty.substr(at + 4);
  t = t.substr(0, t.find_first_of(";]"));
  auto colon = t.rfind("::");
  if (colon != std::string_view::npos) t = t.substr(colon + 2);
  return std::string(t);
}
}  // namespace detail

void set_field_namer(FieldNamer namer) { detail::g_field_namer = namer; }

}  // namespace eng
