// The runner's timeline: what happened in a run, each line with its game time.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace mission {

struct TimelineEntry {
  enum class Kind { Scene, Objective, Ad, Outcome, Note };
  double time = 0.0;  // the game's scaled clock, seconds
  Kind kind = Kind::Note;
  std::string text;
  bool operator==(const TimelineEntry&) const = default;
};

// Collects entries and, when given a stream, prints each as it comes:
// "  12.350s  objective done: ReachTheShop".
class Timeline {
 public:
  explicit Timeline(std::FILE* out = nullptr) : out_(out) {}
  void add(double time, TimelineEntry::Kind kind, std::string text);
  const std::vector<TimelineEntry>& entries() const { return entries_; }
  // Every entry as printed, one per line.
  std::string to_string() const;
  static std::string format(const TimelineEntry& entry);

 private:
  std::FILE* out_;
  std::vector<TimelineEntry> entries_;
};

}  // namespace mission
