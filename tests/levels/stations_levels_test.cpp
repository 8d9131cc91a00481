// The station levels played end to end through the runner on the shipped
// scenes: the airport (level 6) and the errands in town (level 8) won by the
// autoplay through the screen only, and lost by scripted taps (rejecting a
// passenger who is in order, a wrong door code).
#include "tests/levels/shipped_levels.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"

#include <string>
#include <vector>

namespace {

using namespace runner_test;
using mission::RunOptions;
using mission::TimelineEntry;

// The door code Mum gives in level 8: it is the level's, never the log's.
constexpr const char* kDoorCode = "5814";

class StationLevels : public ShippedLevelRun {
 protected:
  static void expect_clean(const eng::CaptureSink& log) {
    expect_no_warnings(log);
    for (const eng::LogLine& line : log.lines())
      if (line.text.find(kDoorCode) != std::string::npos) ADD_FAILURE() << "the door code in the log: " << line.text;
  }
};

TEST_F(StationLevels, TheAutoplayWinsBothLevelsThroughTheScreen) {
  struct Case {
    int level;
    std::vector<std::string> objectives;  // the last one wins by the activity's own success
  };
  const std::vector<Case> cases = {
      {6, {"ReachSecurity", "ScanPassenger", "ScanVan"}},
      {8, {"DrawCash", "BuyGroceries", "FillUp", "GetHome", "Bake", "TakeBath", "PlayWithPets"}},
  };
  for (const Case& c : cases) {
    for (int fps : {60, 30, 144}) {
      SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(fps) + " fps");
      eng::CaptureSink log;
      eng::ScopedLogSink capture(log);
      mission::RunResult r = mission::run_game(autoplayed(c.level, fps), nullptr);
      expect_won(r, c.level, c.objectives);
      expect_clean(log);
      if (c.level == 8) {
        auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
        // 60 drawn at the ATM, three purchases of 20.
        EXPECT_EQ(store->get_int(game::keys::MoneyAmount, -1), 0);
        EXPECT_TRUE(log.contains("autoplay: reads the door code off the screen"));
        EXPECT_TRUE(log.contains("correct"));
      }
    }
  }
}

TEST_F(StationLevels, EachLevelIsLostByAScriptedWrongAnswer) {
  struct Case {
    int level;
    const char* what;
    std::string script;
    std::vector<std::string> objectives;
    const char* log_line;
    double lost_after, lost_before;
  };
  std::string scan;  // eight taps of Scan, the passenger scanner's panel up
  for (int i = 0; i < 8; ++i) scan += "after StartOKButton +" + std::to_string(13 + 0.5 * i) + " tap 640 340\n";
  std::string wrong_code;  // "1111#": the keypad in the middle of the screen
  for (int i = 0; i < 4; ++i) wrong_code += "after StartOKButton +" + std::to_string(39 + 0.5 * i) + " tap 540 430\n";
  const std::vector<Case> cases = {
      // Up the hall into the scanner, the bar filled, then Reject for a passenger in order.
      {6, "rejecting the passenger",
       std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 170 270\nafter StartOKButton +12 pointer up 170 270\n" + scan +
           "after StartOKButton +17.5 tap 760 340\n",
       {"ReachSecurity"}, "asdasd", 29.0, 31.0},
      // Up the street past Mum's call to the front door, then a wrong code.
      {8, "a wrong door code",
       std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 170 270\nafter StartOKButton +9 pointer up 170 270\n" +
           "after StartOKButton +21 pointer down 170 170\nafter StartOKButton +21.1 pointer move 170 270\nafter StartOKButton +38 pointer up 170 270\n" + wrong_code +
           "after StartOKButton +41 tap 740 175\n",
       {}, "wrong", 52.5, 54.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + ": " + c.what);
    fs::remove(dir / "prefs.sqlite3");
    eng::CaptureSink log;
    eng::ScopedLogSink capture(log);
    mission::RunResult r = mission::run_game(level(c.level, c.script), nullptr);
    expect_lost(r, c.objectives, c.lost_after, c.lost_before);
    EXPECT_TRUE(log.contains(c.log_line));
    expect_clean(log);
  }
}

}  // namespace
