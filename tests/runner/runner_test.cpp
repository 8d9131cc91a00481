// The runner in-process: the front-end journey, bad input that loses nothing,
// recording and replaying, and level outcomes through the level flow.
#include "runner_support.hpp"

#include "apps/mission/data_dir.hpp"
#include "apps/mission/frames.hpp"
#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"

#if MISSION_HAVE_WINDOW
#include "engine/window/sdl_audio.hpp"
#endif

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace {

using namespace runner_test;
using mission::RunOptions;
using mission::TimelineEntry;

// Plays whole games in-process by handing mission::run_game an option set and a null second
// argument, which makes the run headless, then judges the exit status, the timeline and the
// preference file left behind. Runs within one fixture test share a temporary folder, so the
// store, the build list and any script pass from one run to the next unless the test replaces
// them. Bytes and values of the store are read only once nobody has it open. The later tests leave
// the fixture and drive the log sink, the refusal of an empty level and the folder lookup
// directly.
class RunnerTest : public ::testing::Test {
 protected:
  // The front end, and the chain test level as the level the journey loads,
  // which the autoplay then plays.
  RunOptions journey() const {
    // The build list is written again on every call, so a test that edits the file has to do so
    // after calling this, and the next call undoes the edit.
    RunOptions o;
    o.prefs = dir / "prefs.sqlite3";
    o.build_list = write_build_list(dir.path(), "tests/chain.scene.json");
    return o;
  }
  // The number goes through unchecked, so that tests can hand the runner levels such as 0, 13 or
  // -1. The time limit keeps a run without an outcome from going on for good.
  RunOptions level(int n) const {
    RunOptions o;
    o.prefs = dir / "prefs.sqlite3";
    o.mode = RunOptions::Mode::Level;
    o.level = n;
    o.build_list = write_test_build_list(dir.path());
    o.max_seconds = 30;
    return o;
  }
  // A value of the store file after the run (the runner has closed it).
  int stored(const char* key) const {
    // A missing key reads as -1, a value no test here expects, so a key that was never written
    // cannot pass for a stored one.
    auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
    return store->get_int(key, -1);
  }
  TempDir dir;
};

TEST_F(RunnerTest, TheJourneyTapsThroughTheFrontEndToTheFirstLevelAndTheAutoplayWinsIt) {
  mission::RunResult r = mission::run_game(journey(), nullptr);
  ASSERT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
  EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Scene),
            (std::vector<std::string>{"scene: Splash", "scene: Menu", "scene: PlayerSelection", "scene: levelselecion",
                                      "scene: characterselection", "scene: Loading", "scene: Main_Scene"}));
  // This refers into r, so r has to outlive it. The order check accepts entries with equal times
  // and fails only when one is earlier than the entry before it.
  const auto& entries = r.timeline.entries();
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const TimelineEntry& a, const TimelineEntry& b) { return a.time < b.time; }));
  EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Objective),
            (std::vector<std::string>{"objective done: PickBox", "objective done: PlaceBox", "objective done: Finish"}));
  EXPECT_EQ(entries.back().text, "outcome: won (LevelUpPopup)");
  EXPECT_EQ(stored(game::keys::key), 1);
  EXPECT_EQ(stored(game::keys::openlevel), 2) << "the won level unlocked the next";
  EXPECT_EQ(stored(game::keys::clowns), 3) << "the journey picks Medium";
}

TEST_F(RunnerTest, AFaultySceneInTheFlowEndsTheRunWithOneClearErrorNotAWait) {
  // A faulty level scene behind the loading bar, and a faulty level selection.
  write_file(dir / "bad.scene.json", "{\"objects\": [{\"id\": 1, \"name\": 7}]}\n");
  for (const char* scene : {"Main_Scene", "levelselecion"}) {
    SCOPED_TRACE(scene);
    // Called inside the loop on purpose: it restores the sound build list, so the second pass has
    // a faulty level selection only and not the faulty level of the first pass as well.
    RunOptions o = journey();
    // The text to look for in the list is the file and not the scene name, because Main_Scene
    // stands for a test scene whose file is named differently.
    const std::string file = scene == std::string("Main_Scene") ? "tests/chain.scene.json" : "levelselecion.scene.json";
    std::string list = read_file(o.build_list);
    const auto at = list.find(file);
    ASSERT_NE(at, std::string::npos);
    // The match lies inside a quoted path, so the nearest quote before it and the next one after
    // it enclose the whole value. For "/src/scenes/tests/chain.scene.json" the match starts at
    // "tests", and everything from "/src" to ".json" gives way to the faulty file, with both
    // quotes kept.
    list.replace(list.rfind('"', at) + 1, list.find('"', at) - list.rfind('"', at) - 1, (dir / "bad.scene.json").string());
    write_file(o.build_list, list);
    // A new sink for each pass, so the error count below covers one run and does not add up over
    // both scenes.
    eng::CaptureSink log;
    eng::ScopedLogSink guard(log);
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitError);
    EXPECT_NE(r.error.find(std::string("scene '") + scene + "' cannot be loaded"), std::string::npos) << r.error;
    EXPECT_LT(r.frames, 1200u) << "ends at the fault, not after a wait";
    EXPECT_LE(log.count(eng::LogLevel::Error), 3u);  // the fault and its summary, once
  }
}

TEST_F(RunnerTest, BadInputIsAnErrorAndLeavesTheStoreAsItWas) {
  {
    // The inner block ends the store's life before its bytes are read below; they serve as the
    // reference for every case, so nothing may still be pending then.
    auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
    store->set_int(game::keys::openlevel, 3);
    store->set_int(game::keys::key, 2);
    store->set_int(game::keys::Coins, 450);
  }
  const std::string before = read_file(dir / "prefs.sqlite3");
  ASSERT_FALSE(before.empty());
  // The first line is valid and the second is not, so the expected ":2:" shows that the parser
  // counts lines from one and names the faulty one.
  write_file(dir / "bad.txt", "frame 1 key tap 1\nframe 2 jump around\n");
  // A script that is sound by itself, so its case can fail only because autoplay was asked for as
  // well.
  write_file(dir / "win.txt", "at 0.5 key tap 1\n");

  struct Case {
    const char* what;
    int level;
    std::string script;
    bool autoplay;
    // Only a part of the error has to match, which leaves the runner free to put more text around
    // it.
    std::string message;
    bool screenshot = false;  // asks for a PNG of a headless run
  };
  const std::vector<Case> cases = {
      {"level 0", 0, "", false, "--level 0: unknown level"},
      {"level 13", 13, "", false, "--level 13: unknown level"},
      {"negative level", -1, "", false, "--level -1: unknown level"},
      {"missing script", 1, (dir / "none.txt").string(), false, (dir / "none.txt").string()},
      {"unparsable line", 1, (dir / "bad.txt").string(), false, (dir / "bad.txt").string() + ":2:"},
      {"autoplay with a script", 1, (dir / "win.txt").string(), true, "--autoplay and --script"},
      {"screenshot without the window", 1, "", true, "--screenshot needs the window: not with --headless", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions o = level(c.level);
    o.script = c.script;
    o.autoplay = c.autoplay;
    if (c.screenshot) o.screenshot = dir / "shot.png";
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitError);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_TRUE(r.timeline.entries().empty()) << "nothing was played";
    // Compared after each case and not once at the end, so the trace names the input that touched
    // the store.
    EXPECT_EQ(read_file(dir / "prefs.sqlite3"), before) << "the store's bytes are unchanged";
  }
  EXPECT_EQ(stored(game::keys::Coins), 450);
}

TEST_F(RunnerTest, AStoreThatIsNoStoreIsSetAsideAndTheRunGoesOn) {
  const std::string garbage = "not a preference store\n";
  write_file(dir / "prefs.sqlite3", garbage);
  mission::RunResult r = mission::run_game(journey(), nullptr);
  EXPECT_EQ(r.status, mission::kExitWon) << r.error;
  // The kept file is found by the ".corrupt-" in its name, since the rest of the name is not fixed
  // here. Exactly one may exist: none would mean the old bytes were lost.
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u) << "the bad file is kept beside the new store";
  EXPECT_EQ(read_file(aside.front()), garbage);
  // Read from the original path, which shows that a new, working store took the place of the
  // garbage and that the run saved into it.
  EXPECT_EQ(stored(game::keys::key), 1);
}

TEST_F(RunnerTest, ARecordedJourneyReplaysToTheSameTimeline) {
  RunOptions first = journey();
  // The recording is an ordinary input script: the same file is passed as the script of the second
  // run below.
  first.record = dir / "journey.txt";
  mission::RunResult recorded = mission::run_game(first, nullptr);
  ASSERT_EQ(recorded.status, mission::kExitWon) << recorded.error;
  const std::string script = read_file(first.record);
  EXPECT_NE(script.find("pointer down"), std::string::npos) << script;

  fs::remove(dir / "prefs.sqlite3");  // a fresh store, as the first run had
  RunOptions again = journey();
  again.script = first.record;
  mission::RunResult replayed = mission::run_game(again, nullptr);
  ASSERT_EQ(replayed.status, mission::kExitWon) << replayed.error;
  // Equal text covers the entries as they are printed, and the frame count below also catches a
  // replay that shows the same events but ends sooner or later.
  EXPECT_EQ(replayed.timeline.to_string(), recorded.timeline.to_string());
  EXPECT_EQ(replayed.frames, recorded.frames);
}

TEST_F(RunnerTest, LevelOutcomesThroughTheDeveloperKeys) {
  struct Case {
    const char* what;
    std::string script;
    int status;
    const char* outcome;
  };
  // The order matters for the checks after the loop: all cases use one store, the win unlocks
  // level 2, and the lost and undecided runs that follow must leave that in place.
  const std::vector<Case> cases = {
      {"won", "at 0.5 key tap 1\n", mission::kExitWon, "outcome: won (LevelUpPopup)"},
      {"lost", "at 0.5 key tap 0\n", mission::kExitLost, "outcome: lost (LevelFailPopup)"},
      {"nothing", "", mission::kExitNoOutcome, "outcome: none after 3.0 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions o = level(1);
    write_file(dir / "input.txt", c.script);
    o.script = dir / "input.txt";
    // Shortens the 30 seconds set by level(); the last case has an empty script, runs into this
    // limit and reports it as "3.0 s".
    o.max_seconds = 3;
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, c.status) << r.timeline.to_string() << r.error;
    // Stops the test here when the timeline is empty, because back() and front() on an empty
    // vector are undefined.
    ASSERT_FALSE(r.timeline.entries().empty());
    EXPECT_EQ(r.timeline.entries().back().text, c.outcome) << r.timeline.to_string();
    EXPECT_EQ(r.timeline.entries().front().text, "scene: Main_Scene");
  }
  EXPECT_EQ(stored(game::keys::key), 1) << "play --level sets the selected level";
  EXPECT_EQ(stored(game::keys::openlevel), 2) << "the won run unlocked level 2";
}

TEST_F(RunnerTest, ARecordedLevelRunReplaysToTheSameTimeline) {
  RunOptions first = level(1);
  // Uses a comment line and a key held from 0.25 to 0.4 s instead of a tap, so the recording has
  // to carry a separate press and release.
  write_file(dir / "hand.txt", "# lose the level\nat 0.25 key down 0\nat 0.4 key up 0\n");
  first.script = dir / "hand.txt";
  first.record = dir / "recorded.txt";
  mission::RunResult a = mission::run_game(first, nullptr);
  ASSERT_EQ(a.status, mission::kExitLost) << a.timeline.to_string();

  // Unlike the journey's replay, this run keeps the store the first one left. The timeline must
  // come out the same all the same.
  RunOptions again = level(1);
  again.script = first.record;
  mission::RunResult b = mission::run_game(again, nullptr);
  EXPECT_EQ(b.status, mission::kExitLost);
  EXPECT_EQ(b.timeline.to_string(), a.timeline.to_string());
  EXPECT_EQ(b.frames, a.frames);
}

}  // namespace

// What the terminal is told in a windowed run also reaches the screen.
class NoticeScreen final : public mission::FrameSource {
 public:
  bool frame() override { return true; }
  bool windowed() const override { return true; }
  void notice(const std::string& text) override { notices.push_back(text); }
  // One element per call, so a test can tell two messages joined into one notice from two notices.
  std::vector<std::string> notices;
};

TEST(TerminalLogSink, WarningsAndErrorsReachTheScreenThoseFromBeforeItAtOnce) {
  mission::TerminalLogSink sink(false);
  sink.write(eng::LogLevel::Warning, "prefs: the store was damaged; set aside as prefs.sqlite3.bad");
  sink.write(eng::LogLevel::Info, "not for the screen");
  sink.write(eng::LogLevel::Error, "carried over: openlevel");
  NoticeScreen screen;
  // Attaching the screen delivers what was held back: the warning and the error arrive as one
  // notice, joined by a line break in the order written, and the info line is left out. From here
  // on a warning or error becomes a notice of its own as it is written.
  sink.show_on(&screen);
  ASSERT_EQ(screen.notices.size(), 1u);
  EXPECT_EQ(screen.notices[0], "prefs: the store was damaged; set aside as prefs.sqlite3.bad\ncarried over: openlevel");
  sink.write(eng::LogLevel::Error, "scene X cannot be loaded; back to the menu");
  sink.write(eng::LogLevel::Info, "still not for the screen");
  ASSERT_EQ(screen.notices.size(), 2u);
  EXPECT_EQ(screen.notices[1], "scene X cannot be loaded; back to the menu");
  // The screen is declared after the sink and so is destroyed first; detaching it means the sink
  // no longer reaches for it. The count below stays at 2.
  sink.show_on(nullptr);  // the window closed
  sink.write(eng::LogLevel::Warning, "after the window");
  EXPECT_EQ(screen.notices.size(), 2u);
}

TEST(RunnerRefusal, ALevelWithoutContentEndsBeforeAnythingIsWritten) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  {
    // Level 1 is already selected and level 3 is open, so the level itself is playable as far as
    // the store goes, and the refusal must come from the empty scene.
    auto p = eng::PlayerPrefs::open(store);
    p->set_int(game::keys::openlevel, 3);
    p->set_int(game::keys::key, 1);
  }
  const std::string before = read_file(store);
  RunOptions o;
  o.mode = RunOptions::Mode::Level;
  o.level = 1;
  o.autoplay = true;
  o.prefs = store;
  o.build_list = write_build_list(dir.path(), "tests/empty_level.scene.json");
  const mission::RunResult r = mission::run_game(o, nullptr);
  EXPECT_EQ(r.status, mission::kExitError);
  EXPECT_NE(r.error.find("level 1 has no content yet"), std::string::npos) << r.error;
  EXPECT_EQ(r.frames, 0u) << "not an endless wait: it ends before the first frame";
  EXPECT_EQ(read_file(store), before);
}

namespace {

// The data folder: --data alone when given, else the build's own folder,
// else the current one; with none of them holding scenes/, the error names
// every folder tried.
TEST(DataFolder, GivenElseBuiltInElseCurrentElseAnErrorNamingTheFoldersTried) {
  using runner_test::TempDir;
  TempDir dir;
  const fs::path with = dir / "with", without = dir / "without";
  fs::create_directories(with / "scenes");
  fs::create_directories(without);
  struct Case {
    // An empty `given` means that no --data was passed.
    fs::path given, built_in, current, found;
  };
  // The third case passes over a built-in folder without scenes/, and the last names a current
  // folder that does not exist, which must do no harm once the built-in one has been found.
  const Case cases[] = {
      {with, without, without, with},
      {{}, with, without, with},
      {{}, without, with, with},
      {{}, with, without / "x", with},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<fs::path> found = mission::find_data_dir(c.given, c.built_in, c.current, error);
    ASSERT_TRUE(found.has_value()) << error;
    EXPECT_EQ(*found, c.found);
  }
  std::string error;
  // Both fallbacks would do here, yet the call fails: a folder that was named explicitly is the
  // only one tried.
  EXPECT_FALSE(mission::find_data_dir(without, with, with, error)) << "a --data without scenes/ is not passed over";
  EXPECT_EQ(error, fmt::format("--data {}: no scenes/ folder there", without.string()));
  // The temporary folder serves as a current folder without scenes/, because that folder lies one
  // level down, in with/. The exact comparison below also shows that the earlier error text is
  // replaced and not added to.
  EXPECT_FALSE(mission::find_data_dir({}, without, dir.path(), error));
  EXPECT_EQ(error, fmt::format("no scenes/ folder in {} (the build's source tree) nor in {} (the current folder); "
                               "give the game's folder with --data DIR",
                               without.string(), dir.path().string()));
}

// A clip's own sound file (`file`) is read from assets/ beside the data
// folder's scenes/, and a clip without one from the clips the build made,
// whatever folder the game is run from.
TEST(DataFolder, TheWindowsSoundsAreFoundFromAnyCurrentFolder) {
  using runner_test::TempDir;
  TempDir dir;
  const fs::path data = dir / "game", elsewhere = dir / "elsewhere";
  fs::create_directories(data / "scenes");
  fs::create_directories(data / "assets" / "sfx");
  fs::create_directories(elsewhere);
  EXPECT_EQ(mission::assets_dir_of(data / "scenes" / "build_list.json"), data / "assets");
  {  // 0.1 s of a 16-bit mono tone at 22050 Hz
    std::ofstream wav(data / "assets" / "sfx" / "bell.wav", std::ios::binary);
    // Both helpers write the bytes as they lie in memory, which gives the little-endian fields of
    // a WAV file on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t samples = 2205;
    // The size after "RIFF" leaves out the first 8 bytes of the file: 36 bytes of remaining header
    // plus 2205 * 2 bytes of samples make 4446.
    wav.write("RIFF", 4), u32(36 + samples * 2), wav.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(22050), u32(22050 * 2), u16(2), u16(16);
    wav.write("data", 4), u32(samples * 2);
    // A square wave: 25 samples high and 25 low make a period of 50, so 22050 / 50 gives 441 Hz.
    for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>(i % 50 < 25 ? 8000 : -8000));
  }
  struct CurrentFolder {
    // The current folder belongs to the whole process, so it is put back even when an ASSERT
    // leaves the test early. Being declared after `dir`, this object is destroyed first, and the
    // process has left the temporary folder by the time it is deleted.
    fs::path before = fs::current_path();
    ~CurrentFolder() { fs::current_path(before); }
  } restore;
  // The build list named relatively, as --data game gives it from the folder above.
  fs::current_path(dir.path());
  const fs::path assets = mission::assets_dir_of(fs::path("game") / "scenes" / "build_list.json");
  // Moves away before the result is used: a path still relative would now point below elsewhere/.
  fs::current_path(elsewhere);
  EXPECT_EQ(assets, data / "assets") << "an absolute folder, so a later change of folder does not move it";
#if MISSION_HAVE_WINDOW
  std::unique_ptr<eng::AudioBackend> backend = mission::make_window_audio(assets);
  auto* audio = dynamic_cast<eng::SdlAudio*>(backend.get());
  ASSERT_NE(audio, nullptr);
  eng::AudioClip own, made;
  own.name = "Bell";
  own.file = "sfx/bell.wav";
  made.name = "Click";
  const std::vector<float>* from_file = audio->samples(own);
  ASSERT_NE(from_file, nullptr) << "read from " << (assets / own.file).string();
  // The buffer holds two floats per frame, so half its size is the frame count, which must match
  // 0.1 s at the backend's own rate. The margin of 64 frames allows for the conversion from 22050
  // Hz.
  EXPECT_NEAR(static_cast<double>(from_file->size()) / 2, 0.1 * eng::SdlAudio::kRate, 64);
  const std::vector<float>* from_build = audio->samples(made);
  ASSERT_NE(from_build, nullptr);
  EXPECT_GT(from_build->size(), 2000u);
#endif
}

}  // namespace
