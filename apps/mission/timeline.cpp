/*
 * Keeps a run's entries in the order they are added and renders each as a right-aligned time
 * followed by its text.
 */
#include "apps/mission/timeline.hpp"

#include <fmt/format.h>

namespace mission {

std::string Timeline::format(const TimelineEntry& entry) { return fmt::format("{:9.3f}s  {}", entry.time, entry.text); }

void Timeline::add(double time, TimelineEntry::Kind kind, std::string text) {
  entries_.push_back({time, kind, std::move(text)});
  if (out_) {
    fmt::print(out_, "{}\n", format(entries_.back()));
    // Flushed per entry so that piped output also appears at once.
    std::fflush(out_);
  }
}

std::string Timeline::to_string() const {
  std::string s;
  for (const TimelineEntry& e : entries_) s += format(e) + '\n';
  return s;
}

}  // namespace mission
