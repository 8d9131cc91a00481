/*
 * Picks the known name closest to a misspelled one and phrases it as a tail for an error message;
 * an empty result means no candidate was near enough or two different ones were equally near.
 */
#include "engine/reflect/names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace eng {

namespace {
// tolower is undefined for most negative values, so the char goes through unsigned char first.
char fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

// Case is ignored and swapping two neighbours costs one edit, so "paly" is 1 away from "Play".
std::size_t name_distance(std::string_view a, std::string_view b) {
  // Optimal string alignment distance over three rows.
  const std::size_t n = b.size();
  std::vector<std::size_t> before(n + 1), prev(n + 1), cur(n + 1);
  for (std::size_t j = 0; j <= n; ++j) prev[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const bool same = fold(a[i - 1]) == fold(b[j - 1]);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1]))
        cur[j] = std::min(cur[j], before[j - 2] + 1);
    }
    // After both swaps prev is the row just filled and before the one above it; cur holds stale
    // values that the next pass overwrites.
    std::swap(before, prev);
    std::swap(prev, cur);
  }
  return prev[n];
}

std::string closest_name(std::string_view wrong, const std::vector<std::string_view>& known) {
  // Close enough: one edit for short names, one in three characters for longer ones.
  const std::size_t limit = std::max<std::size_t>(1, wrong.size() / 3);
  std::string_view best;
  std::size_t best_distance = limit + 1;
  bool tie = false;
  for (std::string_view k : known) {
    if (k == wrong) continue;
    const std::size_t d = name_distance(wrong, k);
    if (d < best_distance) {
      best = k;
      best_distance = d;
      tie = false;
    } else if (d == best_distance && k != best) {
      tie = true;
    }
  }
  if (best_distance > limit || tie) return {};
  return std::string(best);
}

std::string did_you_mean(std::string_view wrong, const std::vector<std::string_view>& known) {
  std::string best = closest_name(wrong, known);
  return best.empty() ? std::string() : fmt::format("; did you mean \"{}\"?", best);
}

}  // namespace eng
