// The story moments placed in the shipped levels, walked into through the
// screen: the birthday prank wins the party and the airport's restricted zone
// loses the security shift.
#include "tests/levels/shipped_levels.hpp"

#include <string>
#include <vector>

namespace {

using namespace runner_test;
using mission::TimelineEntry;

class StoryLevels : public ShippedLevelRun {};

TEST_F(StoryLevels, StoryMomentsOffTheWayEndTheirLevelsWhenWalkedInto) {
  struct Case {
    int level;
    const char* what;
    std::string script;
    const char* outcome;
    double after, before;  // game seconds
  };
  // The stick: 4 m/s on foot, pushed fully left, right or up.
  const std::vector<Case> cases = {
      // Left to x -14, up into the birthday corner (its prompt freezes the
      // stick there), then Surprise!: the blast 1 s later, the win 2 s after.
      {7, "the birthday prank",
       std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 70 170\n"
                                  "after StartOKButton +10.6 pointer move 170 270\nafter StartOKButton +12.5 pointer up 170 270\nafter StartOKButton +14 tap 1130 360\n",
       "outcome: won (LevelUpPopup)", 31.0, 33.0},
      // Right to x 12, up into the restricted zone at z 18.
      {6, "the restricted zone",
       std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 270 170\n"
                                  "after StartOKButton +10 pointer move 170 270\nafter StartOKButton +16 pointer up 170 270\n",
       "outcome: lost (LevelFailPopup)", 26.0, 29.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + ": " + c.what);
    mission::RunResult r = mission::run_game(level(c.level, c.script), nullptr);
    const TimelineEntry* outcome = find(r.timeline, TimelineEntry::Kind::Outcome);
    ASSERT_NE(outcome, nullptr) << r.timeline.to_string() << r.error;
    EXPECT_EQ(outcome->text, c.outcome) << r.timeline.to_string();
    EXPECT_GT(outcome->time, c.after) << r.timeline.to_string();
    EXPECT_LT(outcome->time, c.before) << r.timeline.to_string();
    EXPECT_EQ(find(r.timeline, TimelineEntry::Kind::Objective), nullptr) << "off the checkpoints' way";
  }
}

}  // namespace
