// The chase and the fire, played end to end through the runner on the real
// build list: won by the autoplay (past the thug, seven rams on the getaway
// car; the yard door broken open, the fire engine driven to the fire and its
// cannon worked), and lost by
// scripted input: knocked out by the thug, or the clock running out.
#include "tests/levels/shipped_levels.hpp"

#include "engine/core/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"

#include <string>
#include <vector>

namespace {

using namespace runner_test;
using mission::RunOptions;
using mission::TimelineEntry;

class ChaseLevels : public ShippedLevelRun {};

TEST_F(ChaseLevels, TheAutoplayWinsTheChaseAndTheFireAndUnlocksTheNextLevel) {
  struct Case {
    int level;
    std::vector<std::string> objectives;
    std::vector<std::string> taps;  // buttons of the level's own that it pressed
  };
  // The last objective of each is won by the activity itself: the broken-down
  // getaway car, the fires put out.
  const std::vector<Case> cases = {
      {9, {"ReachCar"}, {"FightButton", "SitInCar"}},
      {11, {"ReachEngine", "DriveToFire"}, {"YardHitButton", "CannonButton", "LeftButton", "RightButton", "AimButton", "FireButton"}},
  };
  for (const Case& c : cases) {
    for (int fps : {60, 30, 144}) {
      SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(fps) + " fps");
      eng::CaptureSink log;
      eng::ScopedLogSink sink(log);
      mission::RunResult r = mission::run_game(autoplayed(c.level, fps), nullptr);
      expect_won(r, c.level, c.objectives);
      for (const std::string& b : c.taps) EXPECT_TRUE(log.contains("autoplay: taps \"" + b + "\"")) << b;
      if (c.level == 9) {
        EXPECT_EQ(log.count_containing("smash"), 7u) << "seven rams, each counted once";
        EXPECT_EQ(log.count_containing("asdasd"), 1u) << "the chase ends once, and the player is never knocked out";
      }
      if (c.level == 11) {
        EXPECT_EQ(log.count_containing("autoplay: taps \"FireButton\""), 1u);
      }
      expect_no_warnings(log);
    }
  }
}

TEST_F(ChaseLevels, TheChaseIsLostKnockedOutOrOnTheClockAndTheFireOnTheClock) {
  struct Case {
    int level;
    const char* what;
    std::string script;
    const char* starts;
    double lost_after;  // game seconds, at least
    double lost_before;
    bool knocked_out;
  };
  const std::vector<Case> cases = {
      // Up the lane into the thug's sight, then standing there: some fifteen
      // blows knock the player out long before the 40 s to reach the car run out.
      {9, "knocked out", std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 170 270\nafter StartOKButton +9 pointer up 170 270\n",
       "level 9 starts (2 objectives)", 27.0, 52.0, true},
      // Staying at the start, out of the thug's sight: 40 s to reach the car.
      {9, "the clock", kPressStart, "level 9 starts (2 objectives)", 52.0, 55.0, false},
      // The fire: 30 s to reach the fire engine.
      {11, "the clock", kPressStart, "level 11 starts (3 objectives)", 41.0, 44.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + ": " + c.what);
    eng::CaptureSink log;
    eng::ScopedLogSink sink(log);
    mission::RunResult r = mission::run_game(level(c.level, c.script), nullptr);
    const TimelineEntry* starts = find(r.timeline, TimelineEntry::Kind::Note);
    ASSERT_NE(starts, nullptr) << r.timeline.to_string();
    EXPECT_EQ(starts->text, c.starts);
    expect_lost(r, {}, c.lost_after, c.lost_before);
    EXPECT_EQ(log.count_containing("asdasd"), c.knocked_out ? 1u : 0u) << "the knock-out is reported once";
  }
}

}  // namespace
