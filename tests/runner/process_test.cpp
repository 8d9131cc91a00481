// The built `mission` executable: exit statuses, errors on stderr, and saved
// progress carried from one process to the next through the store file.
#include "runner_support.hpp"

#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"


namespace {

using namespace runner_test;

// The two processes share nothing but the store file: the first must have written its progress by
// the time it exits, and the second must read it back when it starts. Both runs take the same
// store and the same small build list, so only the level and the script differ.
TEST(MissionProcess, WinningLevelOneUnlocksLevelTwoForTheNextProcess) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  const fs::path list = write_test_build_list(dir.path());
  // In the test build list's levels a tap of key 1 half a second in wins and a tap of key 0 loses,
  // so one line of script decides each outcome.
  write_file(dir / "win.txt", "at 0.5 key tap 1\n");
  write_file(dir / "lose.txt", "at 0.5 key tap 0\n");
  // The 20 seconds bound a run whose script decides nothing: it then ends with a status that fails
  // the test instead of playing on.
  const std::string common = " --prefs " + q(store) + " --build-list " + q(list) + " --max-seconds 20";

  // An ASSERT, since the rest of the test depends on this win having opened level 2.
  ASSERT_EQ(mission_exe(dir, "play --headless --level 1 --script " + q(dir / "win.txt") + common), mission::kExitWon)
      << read_file(dir / "err.txt");
  EXPECT_NE(read_file(dir / "out.txt").find("outcome: won"), std::string::npos) << read_file(dir / "out.txt");

  // The next process finds level 2 open; losing it keeps that.
  EXPECT_EQ(mission_exe(dir, "play --headless --level 2 --script " + q(dir / "lose.txt") + common), mission::kExitLost)
      << read_file(dir / "err.txt");
  EXPECT_NE(read_file(dir / "out.txt").find("level 2 starts"), std::string::npos) << read_file(dir / "out.txt");
  // Opened only once both processes have ended, because a store held here would make a run fail.
  // The loss has left openlevel at 2, and key names the level just played.
  auto prefs = eng::PlayerPrefs::open(store);
  EXPECT_EQ(prefs->get_int(game::keys::openlevel), 2);
  EXPECT_EQ(prefs->get_int(game::keys::key), 2);
}

TEST(MissionProcess, ErrorsExitWithTheErrorStatusAndKeepTheStore) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  // The store is a temporary that closes at the end of this statement, so the bytes read next are
  // the finished file and the processes below can open it.
  eng::PlayerPrefs::open(store)->set_int(game::keys::openlevel, 5);
  // Comparing the whole file is stricter than reading openlevel back: a failed command that
  // rewrote the store with the same value would still show.
  const std::string before = read_file(store);

  EXPECT_EQ(mission_exe(dir, "play --headless --level 99 --prefs " + q(store)), mission::kExitError);
  EXPECT_NE(read_file(dir / "err.txt").find("--level: expected a whole number from 1 to 12, got '99'"), std::string::npos) << read_file(dir / "err.txt");
  EXPECT_EQ(read_file(store), before);

  write_file(dir / "bad.txt", "frame 0 screen 1280 720\n\nat two tap 1 2\n");
  EXPECT_EQ(mission_exe(dir, "run --headless --script " + q(dir / "bad.txt") + " --prefs " + q(store)), mission::kExitError);
  EXPECT_NE(read_file(dir / "err.txt").find((dir / "bad.txt").string() + ":3:"), std::string::npos)
      << read_file(dir / "err.txt");
  EXPECT_EQ(read_file(store), before);

  // A store held by another running game.
  {
    // Held until the end of the block, so the child process meets a store that is open here. It
    // must be released before the check after the block opens the store again.
    auto held = eng::PlayerPrefs::open(store);
    EXPECT_EQ(mission_exe(dir, "run --headless --prefs " + q(store)), mission::kExitError);
    EXPECT_NE(read_file(dir / "err.txt").find("in use by another running game"), std::string::npos)
        << read_file(dir / "err.txt");
  }
  EXPECT_EQ(eng::PlayerPrefs::open(store)->get_int(game::keys::openlevel), 5);
}

TEST(MissionProcess, CheckRunsTheLevelChecksAndDescribeShowsRecordsAndEnumerations) {
  TempDir dir;
  const fs::path fixture = fs::path(MISSION_SOURCE_DIR) / "tests" / "level" / "data" / "misspelt_objective.scene.json";
  // A fault in the scene gives the error status, yet the findings are read from standard output.
  // Each starts with path, line and column, then the field's path inside the scene.
  EXPECT_EQ(mission_exe(dir, "check " + q(fixture)), mission::kExitError);
  const std::string out = read_file(dir / "out.txt");
  EXPECT_NE(out.find(fixture.string() + ":7:264: objects[5].components[1].fields.ObjectiveName (object 13 \"Bench\"): "
                                         "reports objective \"Fecth\""),
            std::string::npos)
      << out;
  // Only one of the two faults is quoted above. The total catches a check that starts or stops
  // reporting something else in this fixture.
  EXPECT_NE(out.find("1 file checked, 2 faults"), std::string::npos) << out;

  // Three kinds of name are described in turn: a record, an enumeration and a class. Each output
  // is read before the next run, which writes to the same out.txt.
  ASSERT_EQ(mission_exe(dir, "describe Objectives"), 0);
  EXPECT_NE(read_file(dir / "out.txt").find("Objectives (record, used by ObjectiveManager.objectives)\nfields:\n"
                                            "  ObjectiveName         string  \"\"\n"),
            std::string::npos)
      << read_file(dir / "out.txt");
  ASSERT_EQ(mission_exe(dir, "describe Trigger"), 0);
  EXPECT_NE(read_file(dir / "out.txt").find("values:\n  Player   0\n  Vehicle  1\n"), std::string::npos)
      << read_file(dir / "out.txt");
  ASSERT_EQ(mission_exe(dir, "describe CheckPointSystem"), 0);
  EXPECT_NE(read_file(dir / "out.txt").find("  SetActiveObjects: gameObject Ref<GameObject>, state bool\n"),
            std::string::npos)
      << read_file(dir / "out.txt");
  EXPECT_NE(read_file(dir / "out.txt").find("  Trigger: Player = 0, Vehicle = 1\n"), std::string::npos);
  EXPECT_NE(read_file(dir / "out.txt").find("[names: objective]"), std::string::npos);

  // One letter short of a real class name, which is near enough for the error to suggest it.
  EXPECT_EQ(mission_exe(dir, "describe Dilouge"), mission::kExitError);
  EXPECT_NE(read_file(dir / "err.txt").find("unknown class, record or enumeration 'Dilouge'; did you mean \"Dilouges\"?"),
            std::string::npos)
      << read_file(dir / "err.txt");
}

TEST(MissionProcess, ADamagedStoreIsReportedWithWhereItWentAndWhatCameBack) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  {
    auto prefs = eng::PlayerPrefs::open(store);
    prefs->set_int(game::keys::openlevel, 2);
    // Sixty values of 200 characters make 12000 bytes, enough to spread over several pages of
    // 4096. The keys run from zz100 to zz159 and sort after openlevel, which keeps the progress
    // off the last page.
    for (int i = 0; i < 60; ++i) prefs->set_string("zz" + std::to_string(100 + i), std::string(200, 'x'));
  }
  // The last page damaged: the progress, first in key order, still reads.
  std::string bytes = read_file(store);
  // Overwrites exactly the final 4096 bytes. The store has to be at least that long: with a
  // shorter one the unsigned subtraction would wrap, the loop would not run and nothing would be
  // damaged.
  for (std::size_t i = bytes.size() - 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x5A ^ (i * 13));
  write_file(store, bytes);
  write_file(dir / "lose.txt", "at 0.5 key tap 0\n");
  const fs::path list = write_test_build_list(dir.path());
  // The damage does not stop the game: the level is played to its scripted loss, and the exit
  // status is that of the loss, not of an error.
  EXPECT_EQ(mission_exe(dir, "play --headless --level 1 --script " + q(dir / "lose.txt") + " --prefs " + q(store) +
                                 " --build-list " + q(list) + " --max-seconds 20"),
            mission::kExitLost);
  const std::string err = read_file(dir / "err.txt");
  // Only the fixed part of the new name is compared; what follows "corrupt-" is left open.
  EXPECT_NE(err.find("moved it aside to " + store.string() + ".corrupt-"), std::string::npos) << err;
  EXPECT_NE(err.find("\"openlevel\""), std::string::npos) << err;
  // Read from the original path, where a working store stands again. The value is the 2 saved
  // before the damage, since losing level 1 unlocks nothing.
  EXPECT_EQ(eng::PlayerPrefs::open(store)->get_int(game::keys::openlevel), 2);
}

TEST(MissionProcess, CommandLineNumbersAreBoundedAndAFaultSaysWhatWasExpected) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  struct Case { const char* args; const char* fault; };
  // The values sit at or beyond the edges of each range. 1e400 is too large for a double, while
  // -1e308 fits but is negative. 18446744073709551616 is one more than 64 bits hold, and -1 must
  // be refused, not wrapped to the largest seed.
  const Case cases[] = {
      {"run --headless --max-seconds nan", "--max-seconds: expected seconds above 0 and at most 604800, got 'nan'"},
      {"run --headless --max-seconds 1e400", "--max-seconds: expected seconds above 0 and at most 604800, got '1e400'"},
      {"run --headless --max-seconds -1e308", "got '-1e308'"},
      {"run --headless --at inf", "--at: expected seconds from 0 to 604800, got 'inf'"},
      {"run --headless --seed 18446744073709551616", "--seed: expected a whole number from 0 to 18446744073709551615"},
      {"run --headless --seed -1", "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'"},
      {"play --headless --level ''", "--level: expected a whole number from 1 to 12, got ''"},
      {"play --headless --level 13", "--level: expected a whole number from 1 to 12, got '13'"},
      {"run --headless --fps 1000", "--fps: expected a whole number from 10 to 240, got '1000'"},
      {"run --headless --fps 5", "--fps: expected a whole number from 10 to 240, got '5'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(mission_exe(dir, std::string(c.args) + " --prefs " + q(store)), mission::kExitError);
    const std::string err = read_file(dir / "err.txt");
    EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    // The largest double written out in full has 309 digits, so a message quoting it as a limit
    // would exceed 300 characters by itself.
    EXPECT_LT(err.size(), 300u) << "no 309-digit limits";
  }
  // Every case above named this store, so its absence shows that the arguments are checked before
  // any store is opened.
  EXPECT_FALSE(fs::exists(store)) << "a bad command line opens no store";

  // --help shows the defaults and the level range.
  EXPECT_EQ(mission_exe(dir, "play --help"), 0);
  const std::string help = read_file(dir / "out.txt");
  for (const char* shown : {"The level to play (1 to 12)", "[10 - 240]=60", "UINT64=1", "(default: 600,"})
    EXPECT_NE(help.find(shown), std::string::npos) << shown << " in\n" << help;
}

TEST(MissionProcess, ViewCheckAndDescribeEndWithTheDocumentedStatuses) {
  TempDir dir;
  // The name is a number where a string belongs, a fault that both check and view have to refuse.
  write_file(dir / "bad.scene.json", "{\"objects\": [{\"id\": 1, \"name\": 7}]}\n");
  const fs::path scene = fs::path(MISSION_SOURCE_DIR) / "scenes" / "Sample.scene.json";
  // args is a std::string here because the rows are built from quoted paths, and a pointer into
  // such a temporary would dangle.
  struct Case { std::string args; int status; const char* on_stderr; };
  const Case cases[] = {
      {"check " + q(scene), 0, ""},
      {"check " + q(dir / "bad.scene.json"), mission::kExitError, ""},
      {"describe NoSuchClass", mission::kExitError, "unknown class, record or enumeration 'NoSuchClass'"},
      {"view --headless --seconds 0.2 " + q(scene), 0, ""},
      // The scene's faults are on the terminal, then what failed.
      {"view --headless " + q(dir / "bad.scene.json"), mission::kExitError, "objects[0].name (object 1): expected a string"},
      {"view --headless NoSuchScene", mission::kExitError, "not in the build list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(mission_exe(dir, c.args), c.status) << read_file(dir / "err.txt");
    EXPECT_NE(read_file(dir / "err.txt").find(c.on_stderr), std::string::npos) << read_file(dir / "err.txt");
  }
}

// Started from a folder without scenes/, the game reads its own (the source
// tree the build was made from) or the folder --data names, and says which
// folder it looked in when that has none.
TEST(MissionProcess, TheGameFindsItsScenesFromAnyFolderOrWhereDataSays) {
  TempDir dir;
  // The folder has to exist, so that what --data reports is the lack of scenes/ inside it.
  fs::create_directories(dir / "empty");
  // Run in `dir`, not in the test's folder.
  const auto in_dir = [&](const std::string& args) {
    // The shell changes folder for the child alone, leaving the test's own folder as it was. The
    // cd comes first, so the executable and the output files need absolute paths, and && keeps the
    // game from starting in the wrong folder if the cd fails.
    const std::string cmd = "cd " + q(dir.path()) + " && " + q(MISSION_EXE) + " " + args + " >" + q(dir / "out.txt") +
                            " 2>" + q(dir / "err.txt");
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status that has to be unpacked. A process ended by a signal gives
    // -1, which no exit status equals, so it cannot pass for an expected result.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  const std::string store = " --prefs " + q(dir / "prefs.sqlite3");
  EXPECT_EQ(in_dir("check"), 0) << read_file(dir / "err.txt");
  EXPECT_NE(read_file(dir / "out.txt").find(" 0 faults"), std::string::npos) << read_file(dir / "out.txt");
  // One second is too short to finish level 1, so "no outcome" here means that the scenes were
  // found and the level ran.
  EXPECT_EQ(in_dir("play --headless --level 1 --max-seconds 1" + store), mission::kExitNoOutcome) << read_file(dir / "err.txt");
  EXPECT_NE(read_file(dir / "out.txt").find("level 1 starts"), std::string::npos) << read_file(dir / "out.txt");
  EXPECT_EQ(in_dir("view --headless --seconds 0.1 Menu"), 0) << read_file(dir / "err.txt");

  // --data, before or after the command, is the only folder looked in.
  fs::remove(dir / "prefs.sqlite3");
  EXPECT_EQ(in_dir("--data " + q(MISSION_SOURCE_DIR) + " check"), 0) << read_file(dir / "err.txt");
  // "empty" is a relative path and resolves against the folder the child was started in, which is
  // where it was created.
  for (const std::string& args : {std::string("--data empty check"), std::string("check --data empty"), "play --headless --level 1 --data empty" + store,
                                  std::string("view --headless Menu --data empty")}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(in_dir(args), mission::kExitError);
    EXPECT_NE(read_file(dir / "err.txt").find("--data empty: no scenes/ folder there"), std::string::npos)
        << read_file(dir / "err.txt");
  }
  EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3")) << "nothing was played from an empty folder";
}

}  // namespace
