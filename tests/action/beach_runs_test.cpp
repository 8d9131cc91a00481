// Level 10, the beach, played end to end through the runner on the real
// build list: won by the autoplay at several frame rates, lost on a barrel
// and with a ring missed by scripted taps.
#include "tests/runner/runner_support.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"

#include <string>

namespace {

using namespace runner_test;
using mission::RunOptions;
using mission::TimelineEntry;

class BeachRuns : public ::testing::Test {
 protected:
  // Options shared by both tests. Each test then adds its own way of playing, autoplay or a
  // script, and the prefs file sits in the fixture's temporary directory.
  RunOptions level10() const {
    RunOptions o;
    o.mode = RunOptions::Mode::Level;
    o.level = 10;
    o.prefs = dir / "prefs.sqlite3";
    o.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    o.max_seconds = 120;
    return o;
  }
  // Finds the first outcome entry, or null when the run ended without one. The pointer leads into
  // the timeline, so the run's result must outlive it.
  static const TimelineEntry* outcome(const mission::Timeline& t) {
    for (const TimelineEntry& e : t.entries())
      if (e.kind == TimelineEntry::Kind::Outcome) return &e;
    return nullptr;
  }
  TempDir dir;
};

TEST_F(BeachRuns, TheAutoplayRidesEveryRingToTheFinishAndPicksUpEveryCoin) {
  for (int fps : {60, 30, 144}) {
    SCOPED_TRACE(fps);
    // Each frame rate starts without saved progress; otherwise the 30 coins and the unlocked level
    // of an earlier pass could satisfy the checks of a later one.
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = level10();
    o.autoplay = true;
    o.fps = fps;
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
    const TimelineEntry* end = outcome(r.timeline);
    ASSERT_NE(end, nullptr) << r.timeline.to_string();
    EXPECT_EQ(end->text, "outcome: won (LevelUpPopup)");
    auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
    // Winning level 10 unlocks 11. The fallback of 1 makes a value that was never saved fail here.
    EXPECT_EQ(store->get_int(game::keys::openlevel, 1), 11);
    EXPECT_EQ(store->get_int(game::keys::Coins, 0), 30) << "six coins of 5";
  }
}

TEST_F(BeachRuns, ScriptsLoseOnABarrelAndWithARingMissed) {
  struct Case {
    const char* script;
    const char* outcome;
    // Both bounds are exclusive and leave a window ten seconds wide: the barrel loss must fall
    // within 5 s of 28.5, the missed ring within 5 s of 43.5.
    double after, before;  // game seconds
  };
  for (const Case& c : {Case{"beach-barrel.txt", "outcome: lost (LevelBarrelFail)", 23.5, 33.5},
                        Case{"beach-missed-ring.txt", "outcome: lost (LevelFailPopup)", 38.5, 48.5}}) {
    SCOPED_TRACE(c.script);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = level10();
    o.script = fs::path(MISSION_SOURCE_DIR) / "tests" / "action" / "data" / c.script;
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitLost) << r.timeline.to_string() << r.error;
    const TimelineEntry* end = outcome(r.timeline);
    ASSERT_NE(end, nullptr) << r.timeline.to_string();
    EXPECT_EQ(end->text, c.outcome);
    EXPECT_GT(end->time, c.after);
    EXPECT_LT(end->time, c.before);
    auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
    // Holds both when the key was never written, through the fallback of 1, and when the first
    // level is stored.
    EXPECT_LE(store->get_int(game::keys::openlevel, 1), 1) << "a lost run unlocks nothing";
  }
}

}  // namespace
