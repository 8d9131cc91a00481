// Shared by the shipped-level tests: runs of one level of the real build
// list, with a script or the autoplay, each in a folder of the test's own.
#pragma once

#include "engine/core/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"
#include "tests/runner/runner_support.hpp"

#include <string>
#include <vector>

namespace runner_test {

// The start button of the description panel, tapped as soon as it shows
// (once the description is typed out). Lines that follow it wait on it too:
// "after StartOKButton +7 pointer down 170 170" is 7 s after it showed.
inline constexpr const char* kPressStart = "when shown StartOKButton tap\n";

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
  // The free-play station titled `title`, reached from the map, on the
  // test's own store (nobody playing unless the caller sets `autoplay`).
  mission::RunOptions station(const std::string& title) const {
    mission::RunOptions o;
    o.mode = mission::RunOptions::Mode::Station;
    o.station = title;
    o.prefs = dir / "prefs.sqlite3";
    o.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    o.max_seconds = 90;
    return o;
  }
  // The first entry of a kind in the timeline, or null.
  static const mission::TimelineEntry* find(const mission::Timeline& t, mission::TimelineEntry::Kind kind) {
    for (const mission::TimelineEntry& e : t.entries())
      if (e.kind == kind) return &e;
    return nullptr;
  }
  // Level `n` played by the autoplay at `fps` frames a second, on a fresh store.
  mission::RunOptions autoplayed(int n, int fps) const {
    fs::remove(dir / "prefs.sqlite3");
    mission::RunOptions o = level(n, "");
    o.autoplay = true;
    o.fps = fps;
    return o;
  }
  // The level the store has unlocked (1 on a fresh one).
  int open_level() const {
    return eng::PlayerPrefs::open(dir / "prefs.sqlite3")->get_int(game::keys::openlevel, 1);
  }
  // A run that ended on the level's success popup, with `objectives` done in
  // that order and level `n + 1` unlocked.
  void expect_won(const mission::RunResult& r, int n, const std::vector<std::string>& objectives) const {
    EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
    EXPECT_EQ(texts_of(r.timeline, mission::TimelineEntry::Kind::Objective), done(objectives)) << r.timeline.to_string();
    ASSERT_FALSE(r.timeline.entries().empty());
    EXPECT_EQ(r.timeline.entries().back().text, "outcome: won (LevelUpPopup)");
    EXPECT_EQ(open_level(), n + 1);
  }
  // A run that ended on the fail popup after `objectives`, between `after`
  // and `before` seconds of game time, with nothing unlocked.
  void expect_lost(const mission::RunResult& r, const std::vector<std::string>& objectives, double after,
                   double before) const {
    EXPECT_EQ(r.status, mission::kExitLost) << r.timeline.to_string() << r.error;
    EXPECT_EQ(texts_of(r.timeline, mission::TimelineEntry::Kind::Objective), done(objectives)) << r.timeline.to_string();
    const mission::TimelineEntry* outcome = find(r.timeline, mission::TimelineEntry::Kind::Outcome);
    ASSERT_NE(outcome, nullptr) << r.timeline.to_string();
    EXPECT_EQ(outcome, &r.timeline.entries().back()) << "the run ends at its outcome";
    EXPECT_EQ(outcome->text, "outcome: lost (LevelFailPopup)");
    EXPECT_GT(outcome->time, after) << r.timeline.to_string();
    EXPECT_LT(outcome->time, before) << r.timeline.to_string();
    EXPECT_LE(open_level(), 1) << "a lost level unlocks nothing";
  }
  // No warning or error in the run's log.
  static void expect_no_warnings(const eng::CaptureSink& log) {
    for (const eng::LogLine& line : log.lines())
      if (line.level != eng::LogLevel::Info) ADD_FAILURE() << "a warning or error: " << line.text;
  }
  // Objective names as the timeline writes them once done.
  static std::vector<std::string> done(const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    for (const std::string& name : names) lines.push_back("objective done: " + name);
    return lines;
  }
  TempDir dir;
};

}  // namespace runner_test
