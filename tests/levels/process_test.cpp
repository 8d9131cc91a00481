// The built `mission` executable over the shipped levels: level 2 is locked
// on the level selection of a fresh store, and open there in the next process
// once the autoplay has won level 1 in one process on the same store file.
#include "tests/runner/runner_support.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"


namespace {

using namespace runner_test;

TEST(ShippedLevelsProcess, WinningLevelOneOpensLevelTwoOnTheLevelSelectionOfTheNextProcess) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  const fs::path list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
  // Through the front end to the second level's icon: Play, the boy, level 2, medium.
  write_file(dir / "to-level-2.txt",
             "at 2.0 tap 640 440\n"
             "at 2.5 tap 140 110\n"
             "at 3.0 tap 510 500\n"
             "at 3.5 tap 640 360\n");
  const std::string common = " --headless --prefs " + q(store) + " --build-list " + q(list);
  const std::string journey = "run --script " + q(dir / "to-level-2.txt") + " --max-seconds 8" + common;

  // A fresh store: the icon of level 2 is locked, the run stays on the level selection.
  EXPECT_EQ(mission_exe(dir, journey), mission::kExitNoOutcome) << read_file(dir / "err.txt");
  std::string out = read_file(dir / "out.txt");
  EXPECT_NE(out.find("scene: levelselecion"), std::string::npos) << out;
  EXPECT_EQ(out.find("scene: Main_Scene"), std::string::npos) << out;

  ASSERT_EQ(mission_exe(dir, "play --level 1 --autoplay" + common), mission::kExitWon) << read_file(dir / "err.txt");
  EXPECT_NE(read_file(dir / "out.txt").find("outcome: won (LevelUpPopup)"), std::string::npos);

  // The next process: the same taps now reach level 2.
  EXPECT_EQ(mission_exe(dir, journey), mission::kExitNoOutcome) << read_file(dir / "err.txt");
  out = read_file(dir / "out.txt");
  EXPECT_NE(out.find("level 2 starts (3 objectives)"), std::string::npos) << out;
  auto prefs = eng::PlayerPrefs::open(store);
  EXPECT_EQ(prefs->get_int(game::keys::openlevel), 2);
  EXPECT_EQ(prefs->get_int(game::keys::key), 2);
}

}  // namespace
