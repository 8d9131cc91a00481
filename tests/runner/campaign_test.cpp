// The whole game in one run: from the splash through the front end, every
// level in turn, each won level's Next leading on to the next level's icon.
#include "runner_support.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace runner_test;
using mission::LevelRun;
using mission::RunOptions;
using mission::TimelineEntry;

class Campaign : public ::testing::Test {
 protected:
  RunOptions campaign() const {
    RunOptions o;
    o.campaign = true;
    o.prefs = dir / "prefs.sqlite3";
    o.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    return o;
  }
  TempDir dir;
};

TEST_F(Campaign, AFreshStorePlaysEveryLevelInTurnAndItsRecordingLosesLevelTwoWhenCutThere) {
  RunOptions o = campaign();
  o.record = dir / "campaign.txt";
  mission::RunResult r = mission::run_game(o, nullptr);
  ASSERT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;

  ASSERT_EQ(r.levels.size(), 12u) << r.timeline.to_string();
  int coins = 0;
  for (int n = 1; n <= 12; ++n) {
    const LevelRun& run = r.levels[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(run.level, n);
    EXPECT_TRUE(run.won) << n;
    EXPECT_GT(run.seconds, 5.0) << n;
    coins += run.coins;
  }
  // The front end once, then each level through the level selection, and the
  // level selection again after the last level's Next.
  std::vector<std::string> scenes = {"scene: Splash", "scene: Menu", "scene: PlayerSelection"};
  for (int n = 1; n <= 12; ++n)
    for (const char* s : {"scene: levelselecion", "scene: characterselection", "scene: Loading", "scene: Main_Scene"})
      scenes.emplace_back(s);
  scenes.emplace_back("scene: levelselecion");
  EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Scene), scenes);
  std::vector<std::string> outcomes(12, "outcome: won (LevelUpPopup)");
  EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Outcome), outcomes);
  {
    auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
    EXPECT_EQ(store->get_int(game::keys::openlevel), 13) << "every level is open";
    EXPECT_EQ(store->get_int(game::keys::key), 12) << "Next after the last level leaves the selection as it was";
    EXPECT_EQ(store->get_int(game::keys::Coins), coins) << "the levels' coins, each counted once";
  }

  // The recording up to the tap that loads level 2 (the journey's seventh:
  // Play, the boy, level 1, Medium, Next, level 2, Medium), the press of
  // level 2's start button and the walk into Mum's call (the finger comes off
  // the stick as the call hides it); then nobody plays: level 1 is won again
  // as before and level 2 is lost on the clock that starts after the call.
  std::ifstream in(dir / "campaign.txt");
  std::string line, script;
  int taps = 0, lifts = 0;
  bool started = false;
  while (std::getline(in, line)) {
    script += line + "\n";
    if (line.find(" pointer up ") != std::string::npos) ++taps;
    if (taps == 7 && line.ends_with(" touch begin 0 640 190")) started = true;
    if (started && line.ends_with(" touch end 0") && ++lifts == 2) break;
  }
  ASSERT_TRUE(started) << "the recording presses level 2's start button";
  write_file(dir / "cut.txt", script);
  fs::remove(dir / "prefs.sqlite3");
  RunOptions replay = campaign();
  replay.script = dir / "cut.txt";
  mission::RunResult lost = mission::run_game(replay, nullptr);
  EXPECT_EQ(lost.status, mission::kExitLost) << lost.timeline.to_string() << lost.error;
  ASSERT_EQ(lost.levels.size(), 2u) << lost.timeline.to_string();
  EXPECT_EQ(lost.levels[0], r.levels[0]);
  EXPECT_EQ(lost.levels[1].level, 2);
  EXPECT_FALSE(lost.levels[1].won);
  const auto& a = r.timeline.entries();
  const auto& b = lost.timeline.entries();
  std::size_t same = 0;
  while (same < a.size() && same < b.size() && a[same] == b[same]) ++same;
  std::size_t level_two = 0;
  while (level_two < a.size() && a[level_two].text != "level 2 starts (3 objectives)") ++level_two;
  EXPECT_GT(same, level_two) << "the replay is the same up to level 2's start\n" << lost.timeline.to_string();
  EXPECT_TRUE(b.back().text.starts_with("level 2 lost after ")) << b.back().text;
  EXPECT_EQ(texts_of(lost.timeline, TimelineEntry::Kind::Outcome).back(), "outcome: lost (LevelFailPopup)");
  auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
  EXPECT_EQ(store->get_int(game::keys::openlevel), 2) << "a lost level unlocks nothing";
}

// The front end's taps and the Next are counted in frames: the campaign goes
// through at other frame rates as well.
TEST_F(Campaign, EveryLevelIsWonInTurnAtThirtyAndAHundredAndFortyFourFramesASecond) {
  for (int fps : {30, 144}) {
    SCOPED_TRACE(fps);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = campaign();
    o.fps = fps;
    const mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
    ASSERT_EQ(r.levels.size(), 12u) << r.timeline.to_string();
    for (int n = 1; n <= 12; ++n) {
      EXPECT_EQ(r.levels[static_cast<std::size_t>(n - 1)].level, n);
      EXPECT_TRUE(r.levels[static_cast<std::size_t>(n - 1)].won) << n;
    }
  }
}

TEST_F(Campaign, TheCommandPrintsItsSummaryAndEachLevelHasTheWholeLimit) {
  // 20 s is not enough for level 1: no outcome, nothing won.
  const std::string common = " --headless --prefs " + q(dir / "prefs.sqlite3") + " --build-list " +
                             q(fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json");
  EXPECT_EQ(mission_exe(dir, "run --campaign --max-seconds 20" + common), mission::kExitNoOutcome)
      << read_file(dir / "err.txt");
  std::string out = read_file(dir / "out.txt");
  EXPECT_NE(out.find("outcome: none after 20.0 s"), std::string::npos) << out;
  EXPECT_NE(out.find("mission: campaign: 0 of 12 levels won, 0 coins"), std::string::npos) << out;

  // The limit is each level's: 150 s suffices for every level, not for the game.
  ASSERT_EQ(mission_exe(dir, "run --campaign --max-seconds 150" + common), mission::kExitWon) << read_file(dir / "err.txt");
  out = read_file(dir / "out.txt");
  EXPECT_NE(out.find("level 12 won after"), std::string::npos) << out;
  EXPECT_NE(out.find("mission: campaign: 12 of 12 levels won"), std::string::npos) << out;

  // Not for one level: the campaign is the whole game.
  RunOptions level = campaign();
  level.mode = RunOptions::Mode::Level;
  level.level = 3;
  const mission::RunResult r = mission::run_game(level, nullptr);
  EXPECT_EQ(r.status, mission::kExitError);
  EXPECT_EQ(mission_exe(dir, "play --level 3 --campaign" + common), mission::kExitError);
}

}  // namespace
