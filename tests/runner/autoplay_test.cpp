// The autoplay player on the test levels: it wins them with nothing but
// touches on the HUD, its recorded input replays to the same timeline, and it
// does not go with a script.
#include "runner_support.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"

#include <sstream>
#include <vector>

namespace {

using namespace runner_test;
using mission::RunOptions;
using mission::TimelineEntry;

class AutoplayTest : public ::testing::Test {
 protected:
  RunOptions autoplay(const std::string& level_scene, int fps = 60) const {
    RunOptions o;
    o.mode = RunOptions::Mode::Level;
    o.level = 1;
    o.autoplay = true;
    o.prefs = dir / "prefs.sqlite3";
    o.build_list = write_build_list(dir.path(), level_scene);
    o.fps = fps;
    o.max_seconds = 120;
    return o;
  }
  int stored(const char* key) const { return eng::PlayerPrefs::open(dir / "prefs.sqlite3")->get_int(key, -1); }
  TempDir dir;
};

struct Level {
  const char* scene;
  std::vector<std::string> objectives;
  double won_by;  // game seconds
};

const std::vector<Level>& test_levels() {
  static const std::vector<Level> levels = {
      // Walk to the car, board it, drive through the braking zone, park in the bay.
      {"tests/vehicle.scene.json", {}, 60.0},
      // Reach, pick up, the dialogue, place, the fade, the wait and the finish.
      {"tests/chain.scene.json",
       {"objective done: PickBox", "objective done: PlaceBox", "objective done: Finish"}, 40.0},
  };
  return levels;
}

TEST_F(AutoplayTest, WinsTheTestLevelsAtAnyFrameRate) {
  for (const Level& level : test_levels()) {
    for (int fps : {60, 30, 144}) {
      SCOPED_TRACE(std::string(level.scene) + " at " + std::to_string(fps) + " fps");
      std::filesystem::remove(dir / "prefs.sqlite3");
      mission::RunResult r = mission::run_game(autoplay(level.scene, fps), nullptr);
      EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
      ASSERT_FALSE(r.timeline.entries().empty());
      const TimelineEntry& last = r.timeline.entries().back();
      EXPECT_EQ(last.text, "outcome: won (LevelUpPopup)") << r.timeline.to_string();
      EXPECT_LT(last.time, level.won_by) << r.timeline.to_string();
      EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Objective), level.objectives);
      EXPECT_EQ(stored(game::keys::openlevel), 2) << "the win unlocked level 2";
    }
  }
}

// The recording holds what the autoplay did, and it did nothing but touch the
// screen; played back as a script it gives the same run.
TEST_F(AutoplayTest, ARecordedAutoplayRunReplaysToTheSameTimeline) {
  for (const Level& level : test_levels()) {
    SCOPED_TRACE(level.scene);
    std::filesystem::remove(dir / "prefs.sqlite3");
    RunOptions first = autoplay(level.scene);
    first.record = dir / "autoplay.txt";
    mission::RunResult recorded = mission::run_game(first, nullptr);
    ASSERT_EQ(recorded.status, mission::kExitWon) << recorded.timeline.to_string();

    std::istringstream lines(read_file(first.record));
    std::size_t touches = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty() || line[0] == '#') continue;
      EXPECT_NE(line.find(" touch "), std::string::npos) << line;
      ++touches;
    }
    EXPECT_GT(touches, 5u);

    std::filesystem::remove(dir / "prefs.sqlite3");  // a fresh store, as the first run had
    RunOptions again = autoplay(level.scene);
    again.autoplay = false;
    again.script = first.record;
    mission::RunResult replayed = mission::run_game(again, nullptr);
    EXPECT_EQ(replayed.status, mission::kExitWon);
    EXPECT_EQ(replayed.timeline.to_string(), recorded.timeline.to_string());
    EXPECT_TRUE(replayed.timeline.entries() == recorded.timeline.entries());
    EXPECT_EQ(replayed.frames, recorded.frames);
  }
}

// The executable: `play --autoplay` wins with status 0; with a script as well
// it is an error that leaves the store as it was.
TEST_F(AutoplayTest, TheExecutablePlaysWithAutoplayAndRefusesItWithAScript) {
  const fs::path store = dir / "prefs.sqlite3";
  eng::PlayerPrefs::open(store)->set_int(game::keys::Coins, 450);
  const std::string before = read_file(store);
  const fs::path list = write_build_list(dir.path(), "tests/chain.scene.json");
  write_file(dir / "win.txt", "at 0.5 key tap 1\n");
  const std::string common = " --prefs " + q(store) + " --build-list " + q(list);

  EXPECT_EQ(mission_exe(dir, "play --headless --level 1 --autoplay --script " + q(dir / "win.txt") + common),
            mission::kExitError);
  EXPECT_NE(read_file(dir / "err.txt").find("--autoplay and --script cannot be used together"), std::string::npos)
      << read_file(dir / "err.txt");
  EXPECT_EQ(read_file(dir / "out.txt"), "") << "nothing was played";
  EXPECT_EQ(read_file(store), before) << "the store's bytes are unchanged";

  EXPECT_EQ(mission_exe(dir, "play --headless --level 1 --autoplay" + common), mission::kExitWon) << read_file(dir / "err.txt");
  EXPECT_NE(read_file(dir / "out.txt").find("outcome: won (LevelUpPopup)"), std::string::npos)
      << read_file(dir / "out.txt");
  EXPECT_EQ(stored(game::keys::openlevel), 2) << "the win unlocked level 2";
}

}  // namespace
