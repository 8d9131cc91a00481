/*
 * Gives objects handles of index and generation, so that a handle kept after its object is gone
 * can be recognised. Acquiring takes the lowest free slot or appends one, and releasing raises the
 * slot's generation and marks it free. Free slots are tracked in two levels of bits, where a
 * summary bit says that a word of 64 slots has a free one. The slots and the free bits are shared
 * by the whole process.
 */
#include "engine/core/handle.hpp"

#include <algorithm>
#include <bit>
#include <string_view>

namespace eng {

std::vector<HandleTable::Slot>& HandleTable::slots() {
  static std::vector<Slot> s(1);  // slot 0 is the null handle
  return s;
}

HandleTable::FreeSlots& HandleTable::free_slots() {
  static FreeSlots f;
  return f;
}

Handle HandleTable::acquire(Object* object) {
  auto& s = slots();
  FreeSlots& f = free_slots();
  std::uint32_t index = 0;
  while (f.first_word < f.words.size() && f.words[f.first_word] == 0) ++f.first_word;
  if (f.first_word < f.words.size()) {
    std::uint64_t& summary = f.words[f.first_word];
    // Finds the lowest free slot in two bit scans. If only slot 130 is free, bit 2 of the summary
    // leads to word 2, whose bit 2 gives 2 * 64 + 2 = 130.
    const std::size_t w = f.first_word * 64 + static_cast<std::size_t>(std::countr_zero(summary));
    std::uint64_t& bits = f.bits[w];
    index = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    bits &= bits - 1;
    // The summary bit may stay set only while its word has a free slot; otherwise the next scan
    // would read an empty word.
    if (bits == 0) summary &= ~(std::uint64_t{1} << (w % 64));
  } else {
    index = static_cast<std::uint32_t>(s.size());
    s.emplace_back();
  }
  s[index].object = object;
  ++acquired_;
  return {index, s[index].generation};
}

void HandleTable::release(Handle h) {
  auto& s = slots();
  // The null handle, an index out of range and a stale generation are ignored, so releasing a
  // handle twice frees its slot once.
  if (h.index == 0 || h.index >= s.size() || s[h.index].generation != h.generation) return;
  Slot& slot = s[h.index];
  slot.object = nullptr;
  ++slot.generation;
  // On wrap-around the generation skips 0.
  if (slot.generation == 0) slot.generation = 1;
  FreeSlots& f = free_slots();
  const std::size_t w = h.index / 64;
  if (f.bits.size() <= w) f.bits.resize(std::max(w + 1, f.bits.size() * 2), 0);
  if (f.words.size() * 64 < f.bits.size()) f.words.resize((f.bits.size() + 63) / 64, 0);
  f.bits[w] |= std::uint64_t{1} << (h.index % 64);
  f.words[w / 64] |= std::uint64_t{1} << (w % 64);
  // Moving the start of the search back keeps the rule that no summary word before first_word has
  // a free slot.
  f.first_word = std::min(f.first_word, w / 64);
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
  // The type name ends at the first ';' or ']', whichever the compiler writes after it.
  t = t.substr(0, t.find_first_of(";]"));
  auto colon = t.rfind("::");
  if (colon != std::string_view::npos) t = t.substr(colon + 2);
  return std::string(t);
}
}  // namespace detail

void set_field_namer(FieldNamer namer) { detail::g_field_namer = namer; }

}  // namespace eng
