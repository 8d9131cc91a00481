/*
 * Converts key names to keys and back from one table built out of ENG_INPUT_KEYS. A name's
 * position in kNames is the key's index, which key_name reads directly; key_from_name normalises
 * its argument and searches a sorted copy.
 */
#include "engine/input/keys.hpp"

#include <algorithm>
#include <array>

namespace eng {
namespace {

constexpr std::string_view kNames[] = {
    "none",
#define ENG_INPUT_KEY_NAME(id, name) name,
    ENG_INPUT_KEYS(ENG_INPUT_KEY_NAME)
#undef ENG_INPUT_KEY_NAME
};
static_assert(std::size(kNames) == kKeyCount);

struct Entry {
  std::string_view name;
  Key key;
};

// The names sorted for binary search, built once.
const std::array<Entry, kKeyCount - 1>& sorted_names() {
  static const auto table = [] {
    std::array<Entry, kKeyCount - 1> t{};
    // Starts at 1, so the "none" entry is left out of the search.
    for (std::size_t i = 1; i < kKeyCount; ++i) t[i - 1] = {kNames[i], static_cast<Key>(i)};
    std::sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return t;
  }();
  return table;
}

}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  // Lower-case and collapse blanks into a small buffer; the longest name is short.
  char buf[32];
  std::size_t n = 0;
  bool pending_space = false;
  for (char c : name) {
    if (c == ' ' || c == '\t') {
      // A blank is written only once another character follows, so "  Left   Ctrl " becomes "left
      // ctrl".
      pending_space = n > 0;
      continue;
    }
    if (pending_space) {
      if (n == sizeof buf) return std::nullopt;
      buf[n++] = ' ';
      pending_space = false;
    }
    // A name that does not fit the buffer is reported as unknown.
    if (n == sizeof buf) return std::nullopt;
    buf[n++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view key(buf, n);
  const auto& table = sorted_names();
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const Entry& e, std::string_view k) { return e.name < k; });
  if (it == table.end() || it->name != key) return std::nullopt;
  return it->key;
}

std::string_view key_name(Key key) {
  std::size_t i = key_index(key);
  return i < kKeyCount ? kNames[i] : kNames[0];
}

}  // namespace eng
