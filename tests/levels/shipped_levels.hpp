// Shared by the shipped-level tests: runs of one level of the real build
// list, with a script or the autoplay, each in a folder of the test's own.
#pragma once

#include "tests/runner/runner_support.hpp"

#include <string>

namespace runner_test {

// The start button of the description panel, pressed a few times while the
// panel comes up (a press before it is shown hits nothing).
inline constexpr const char* kPressStart =
    "at 6 tap 640 190\n"
    "at 8 tap 640 190\n"
    "at 10 tap 640 190\n"
    "at 12 tap 640 190\n";

class ShippedLevelRun : public ::testing::Test {
 protected:
  // Level `n` of the shipped build list on a store of the test's own, played
  // by `script` (none: by nobody, unless the caller sets `autoplay`).
  mission::RunOptions level(int n, const std::string& script) const {
    mission::RunOptions o;
    o.mode = mission::RunOptions::Mode::Level;
    o.level = n;
    o.prefs = dir / "prefs.sqlite3";
    o.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    o.max_seconds = 200;
    if (!script.empty()) {
      write_file(dir / "input.txt", script);
      o.script = dir / "input.txt";
    }
    return o;
  }
  // The first entry of a kind in the timeline, or null.
  static const mission::TimelineEntry* find(const mission::Timeline& t, mission::TimelineEntry::Kind kind) {
    for (const mission::TimelineEntry& e : t.entries())
      if (e.kind == kind) return &e;
    return nullptr;
  }
  TempDir dir;
};

}  // namespace runner_test
