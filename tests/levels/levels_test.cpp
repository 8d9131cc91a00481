// The shipped levels of "Main_Scene" played end to end through the runner,
// on the real build list: each one won by the autoplay, with its objectives in
// order and the next level unlocked, and lost by scripted input (a failing
// choice, or the clock running out).
#include "tests/levels/shipped_levels.hpp"

#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/frontend/level_content.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/level_manager.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/physics_helpers.hpp"
#include "game/registry.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace runner_test;
using mission::RunOptions;
using mission::TimelineEntry;

class ShippedLevels : public ShippedLevelRun {};

TEST_F(ShippedLevels, TheAutoplayWinsEachLevelAndUnlocksTheNext) {
  struct Case {
    int level;
    std::vector<std::string> objectives;
    int coins;  // the level's reward on top of nothing
  };
  const std::vector<Case> cases = {
      {1, {"MeetCoach", "FetchBag", "DeliverBag"}, 0},
      // The bay wins the school run by itself: its third objective is parking.
      {2, {"ReachCar", "DriveToSchool"}, 0},
      {3, {"TalkToGrandpa", "FindKey", "OpenShed", "BringToolbox"}, 25},
      // The school day: the sorting game wins it by itself.
      {4, {"GoToClass", "DecorateWall", "LabelPictures", "AnswerQuiz"}, 0},
      // The training camp: the weight hold and the drill report their stages, the lap wins.
      {5, {"LiftWeights", "Drill"}, 0},
      // The dance party: the dance-off wins by itself.
      {7, {"JoinParty"}, 0},
      // The night at the morgue: the last level; the way home wins it.
      {12, {"1", "3", "4", "5", "7", "8", "9", "10", "11", "12", "13"}, 0},
  };
  for (const Case& c : cases) {
    for (int fps : {60, 30, 144}) {
      SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(fps) + " fps");
      mission::RunResult r = mission::run_game(autoplayed(c.level, fps), nullptr);
      expect_won(r, c.level, c.objectives);
      auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
      EXPECT_EQ(store->get_int(game::keys::Coins, 0), c.coins);
    }
  }
}

TEST_F(ShippedLevels, EachLevelIsLostByAFailingChoiceOrTheClock) {
  struct Case {
    int level;
    const char* what;
    std::string script;
    const char* starts;
    double lost_after;  // game seconds, at least
    double lost_before;
    std::vector<std::string> objectives = {};  // done before the loss
  };
  // Up the path into the opening dialogue, then standing there.
  const std::string into_the_dialogue = std::string(kPressStart) +
                                        "after StartOKButton +0.5 pointer down 170 170\n"
                                        "after StartOKButton +0.6 pointer move 170 270\n"
                                        "after StartOKButton +1.6 pointer up 170 270\n";
  const std::vector<Case> cases = {
      // The gym: walking back onto the road behind the start.
      {1, "the road", std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 170 70\n",
       "level 1 starts (4 objectives)", 25.0, 36.0},
      // The school run: the start at 11 s (the description typed out), Mum's
      // call of 5 s, then 25 s to reach the car.
      {2, "the clock", into_the_dialogue, "level 2 starts (3 objectives)", 41.0, 44.0},
      // Grandpa's shed: the start at 13 s, his 8.5 s of talk (the talk is
      // the first objective), then 60 s to find the key.
      {3, "the clock", into_the_dialogue, "level 3 starts (4 objectives)", 81.0, 85.0, {"TalkToGrandpa"}},
      // The training camp: up the path to the bench, then the weight dropped with the clock running.
      {5, "the dropped weight",
       std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 170 270\nafter StartOKButton +11 pointer up 170 270\n"
                                  "after StartOKButton +12 tap 900 100\nafter StartOKButton +13 tap 900 100\n",
       "level 5 starts (3 objectives)", 25.0, 28.0},
      // The morgue: the bag opened (the watchman sets out) and closed with the
      // torch, then off to the right and up the ward into his arms.
      {12, "the watchman",
       std::string(kPressStart) + "after StartOKButton +8 tap 60 340\nafter StartOKButton +9 tap 265 380\nafter StartOKButton +10 pointer down 170 170\n"
                                  "after StartOKButton +10.1 pointer move 270 170\nafter StartOKButton +15 pointer move 170 270\n",
       "level 12 starts (11 objectives)", 28.0, 43.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + ": " + c.what);
    mission::RunResult r = mission::run_game(level(c.level, c.script), nullptr);
    const TimelineEntry* starts = find(r.timeline, TimelineEntry::Kind::Note);
    ASSERT_NE(starts, nullptr) << r.timeline.to_string();
    EXPECT_EQ(starts->text, c.starts);
    expect_lost(r, c.objectives, c.lost_after, c.lost_before);
  }
}

// The school day lost at the teacher's question: the autoplay's own run,
// replayed from its recording up to the answer, then the other answer tapped.
TEST_F(ShippedLevels, TheSchoolDayIsLostByTheWrongAnswerToTheQuiz) {
  RunOptions o = level(4, "");
  o.autoplay = true;
  o.record = dir / "run.txt";
  mission::RunResult won = mission::run_game(o, nullptr);
  ASSERT_EQ(won.status, mission::kExitWon) << won.timeline.to_string();

  // The answers' centres: "A banana" on the left, "A pencil" on the right.
  const std::string right_answer = " touch begin 0 450 320";
  std::ifstream in(dir / "run.txt");
  std::string line, script;
  long frame = -1;
  while (std::getline(in, line)) {
    if (line.size() > right_answer.size() && line.ends_with(right_answer)) {
      frame = std::stol(line.substr(6));
      break;
    }
    script += line + "\n";
  }
  ASSERT_GT(frame, 0) << "the recording taps the right answer";
  script += "frame " + std::to_string(frame) + " touch begin 0 830 320\n";
  script += "frame " + std::to_string(frame + 1) + " touch end 0\n";

  fs::remove(dir / "prefs.sqlite3");
  mission::RunResult lost = mission::run_game(level(4, script), nullptr);
  EXPECT_EQ(lost.status, mission::kExitLost) << lost.timeline.to_string() << lost.error;
  EXPECT_EQ(texts_of(lost.timeline, TimelineEntry::Kind::Objective),
            (std::vector<std::string>{"objective done: GoToClass", "objective done: DecorateWall",
                                      "objective done: LabelPictures"}))
      << lost.timeline.to_string();
  const TimelineEntry* outcome = find(lost.timeline, TimelineEntry::Kind::Outcome);
  ASSERT_NE(outcome, nullptr);
  EXPECT_EQ(outcome->text, "outcome: lost (LevelFailPopup)");
  auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
  EXPECT_LE(store->get_int(game::keys::openlevel, 1), 1) << "a lost level unlocks nothing";
}

// Losses after an objective: the dance-off sat out on the floor (three
// turns missed), and the gym's workout left untapped (the autoplay's own run
// up to the bench press, then no finger on the screen).
TEST_F(ShippedLevels, TheDanceOffIsLostByThreeMissedTurnsAndTheWorkoutByAnEmptyBar) {
  {
    SCOPED_TRACE("level 7");
    mission::RunResult r = mission::run_game(
        level(7, std::string(kPressStart) + "after StartOKButton +7 pointer down 170 170\nafter StartOKButton +7.1 pointer move 170 270\nafter StartOKButton +9 pointer up 170 270\n"),
        nullptr);
    EXPECT_EQ(r.status, mission::kExitLost) << r.timeline.to_string() << r.error;
    EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Objective), (std::vector<std::string>{"objective done: JoinParty"}));
    const TimelineEntry* joined = find(r.timeline, TimelineEntry::Kind::Objective);
    const TimelineEntry* outcome = find(r.timeline, TimelineEntry::Kind::Outcome);
    ASSERT_TRUE(joined && outcome) << r.timeline.to_string();
    EXPECT_EQ(outcome->text, "outcome: lost (LevelFailPopup)");
    // The first light 3 s after the floor, the misses counted at the next three turns.
    EXPECT_NEAR(outcome->time - joined->time, 15.0, 0.2) << r.timeline.to_string();
  }
  {
    SCOPED_TRACE("level 1");
    RunOptions o = level(1, "");
    o.autoplay = true;
    o.record = dir / "run.txt";
    mission::RunResult won = mission::run_game(o, nullptr);
    ASSERT_EQ(won.status, mission::kExitWon) << won.timeline.to_string();
    const TimelineEntry* delivered = nullptr;
    for (const TimelineEntry& e : won.timeline.entries())
      if (e.text == "objective done: DeliverBag") delivered = &e;
    ASSERT_NE(delivered, nullptr) << won.timeline.to_string();
    // The recording up to the first tap at the bench press's buttons (bottom
    // right) after the bag was delivered; from there nothing is touched.
    // The autoplay tapped the workout at a person's pace: at most 8 taps a second.
    {
      std::ifstream taps(dir / "run.txt");
      std::string line;
      long last = -1000, frame = 0;
      int counted = 0;
      while (std::getline(taps, line))
        if (std::sscanf(line.c_str(), "frame %ld touch begin 0 1130 170", &frame) == 1 &&
            line.find("touch begin 0 1130 170") != std::string::npos) {
          if (frame > std::lround(delivered->time * 60.0)) {
            EXPECT_GE(frame - last, 7.5) << "taps at frames " << last << " and " << frame;
            ++counted;
          }
          last = frame;
        }
      EXPECT_GT(counted, 5) << "the workout was tapped";
    }
    std::ifstream in(dir / "run.txt");
    std::string script, line;
    const long delivered_frame = std::lround(delivered->time * 60.0);
    while (std::getline(in, line)) {
      long frame = 0;
      if (std::sscanf(line.c_str(), "frame %ld", &frame) == 1 && frame > delivered_frame &&
          line.find("touch begin 0 1130 170") != std::string::npos)
        break;
      script += line + "\n";
    }
    fs::remove(dir / "prefs.sqlite3");
    mission::RunResult r = mission::run_game(level(1, script), nullptr);
    EXPECT_EQ(r.status, mission::kExitLost) << r.timeline.to_string() << r.error;
    EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Objective),
              (std::vector<std::string>{"objective done: MeetCoach", "objective done: FetchBag", "objective done: DeliverBag"}));
    const TimelineEntry* outcome = find(r.timeline, TimelineEntry::Kind::Outcome);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->text, "outcome: lost (LevelFailPopup)");
    // The bar drains from 0.3 in under 6 s, and the failure follows a second later.
    EXPECT_GT(outcome->time - delivered->time, 6.0) << r.timeline.to_string();
    EXPECT_LT(outcome->time - delivered->time, 20.0) << r.timeline.to_string();
    auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
    EXPECT_EQ(store->get_int(game::keys::openlevel, 1), 1) << "a lost level unlocks nothing";
  }
}

TEST_F(ShippedLevels, AnAutoplayedActivityLevelReplaysFromItsRecording) {
  // The training camp's stages and the dance-off's random lights, played through their buttons.
  for (int n : {5, 7}) {
    SCOPED_TRACE(n);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = level(n, "");
    o.autoplay = true;
    o.record = dir / "run.txt";
    mission::RunResult first = mission::run_game(o, nullptr);
    ASSERT_EQ(first.status, mission::kExitWon) << first.timeline.to_string();
    fs::remove(dir / "prefs.sqlite3");
    RunOptions replay = level(n, "");
    replay.script = dir / "run.txt";
    mission::RunResult second = mission::run_game(replay, nullptr);
    EXPECT_EQ(second.status, mission::kExitWon);
    EXPECT_EQ(second.timeline.entries(), first.timeline.entries()) << first.timeline.to_string() << "---\n"
                                                                   << second.timeline.to_string();
  }
}

TEST_F(ShippedLevels, AnAutoplayedLevelReplaysFromItsRecordingToTheSameTimeline) {
  // The school run: walking, boarding, driving through the bump and parking.
  RunOptions o = level(2, "");
  o.autoplay = true;
  o.record = dir / "run.txt";
  mission::RunResult first = mission::run_game(o, nullptr);
  ASSERT_EQ(first.status, mission::kExitWon) << first.timeline.to_string();

  fs::remove(dir / "prefs.sqlite3");
  RunOptions replay = level(2, "");
  replay.script = dir / "run.txt";
  mission::RunResult second = mission::run_game(replay, nullptr);
  EXPECT_EQ(second.status, mission::kExitWon);
  EXPECT_EQ(second.timeline.entries(), first.timeline.entries()) << first.timeline.to_string() << "---\n"
                                                                 << second.timeline.to_string();
  EXPECT_EQ(second.frames, first.frames);
}

// A level written as its own file under scenes/levels/ plays in a copy of the
// shipped scenes with nothing else changed: level 4 here, a vehicle leg of its
// own (tests/levels/data/level-04.scene.json). The shared boarding buttons put
// the player in its van, not level 2's car, without a warning.
TEST_F(ShippedLevels, ALevelFileAddedUnderScenesLevelsPlaysWithoutTouchingAnother) {
  const fs::path scenes = dir / "scenes";
  fs::copy(fs::path(MISSION_SOURCE_DIR) / "scenes", scenes, fs::copy_options::recursive);
  fs::copy_file(fs::path(MISSION_SOURCE_DIR) / "tests" / "levels" / "data" / "level-04.scene.json",
                scenes / "levels" / "level-04.scene.json", fs::copy_options::overwrite_existing);
  for (int fps : {60, 30}) {
    SCOPED_TRACE(fps);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = level(4, "");
    o.build_list = scenes / "build_list.json";
    o.autoplay = true;
    o.fps = fps;
    eng::CaptureSink log;
    eng::ScopedLogSink capture(log);
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
    EXPECT_EQ(texts_of(r.timeline, TimelineEntry::Kind::Objective),
              (std::vector<std::string>{"objective done: ReachVan", "objective done: DriveToDepot"}))
        << r.timeline.to_string();
    EXPECT_TRUE(log.contains("autoplay: taps \"SitInCar\""));
    expect_no_warnings(log);
  }
}

TEST_F(ShippedLevels, TheMorgueIsPlayedThroughWithoutAWarning) {
  RunOptions o = level(12, "");
  o.autoplay = true;
  eng::CaptureSink log;
  eng::ScopedLogSink capture(log);
  mission::RunResult r = mission::run_game(o, nullptr);
  EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
  EXPECT_TRUE(log.contains("autoplay: 11 steps of the item chain"));
  expect_no_warnings(log);
}

// "Main_Scene" as the game loads it, over an in-memory store with `key`
// selected and every level unlocked.
class LevelScene : public ::testing::Test {
 protected:
  LevelScene() {
    game::register_all_classes();
    eng::EngineSetup setup;
    setup.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    engine = &eng::install_engine(world, std::move(setup));
  }
  void load(int key) {
    prefs.prefs().set_int(game::keys::openlevel, 12);
    prefs.prefs().set_int(game::keys::key, key);
    ASSERT_TRUE(engine->scenes->load_scene_now("Main_Scene"));
    for (int i = 0; i < 3; ++i) world.step();
  }
  // An object by name, on or off.
  eng::GameObject* any(const std::string& name) const {
    for (eng::GameObject* o : world.objects())
      if (o->name == name && !o->destroying()) return o;
    return nullptr;
  }
  // The first level the scene has no content for, read from the scene.
  int first_without_content() {
    load(1);
    const game::lvl* levels = game::lvl::of(world);
    EXPECT_NE(levels, nullptr);
    int n = 1;
    while (levels && levels->has_content(n)) ++n;
    return n;
  }
  eng::ScopedPrefs prefs;
  eng::World world;
  eng::Engine* engine = nullptr;
};

TEST_F(LevelScene, ContentIsReadFromTheSceneAndNextAfterTheLastLevelWithContentGoesBackToTheLevelSelection) {
  const int last = first_without_content() - 1;
  ASSERT_GE(last, 1);
  const game::lvl* levels = game::lvl::of(world);
  EXPECT_FALSE(levels->has_content(0));
  EXPECT_FALSE(levels->has_content(static_cast<int>(levels->lvls.size()) + 1));
  for (int level : {last - 1, last}) {
    if (level < 1) continue;
    SCOPED_TRACE(level);
    load(level);
    auto* gm = world.find_object_of_type<game::GameManager>(true);
    ASSERT_NE(gm, nullptr);
    gm->onNextLevel();
    // The next level is selected while it has content; after the last one, the selection stays.
    EXPECT_EQ(prefs.prefs().get_int(game::keys::key), level == last ? last : level + 1);
    world.step();
    EXPECT_EQ(world.active_scene().name, "levelselecion");
  }
}

// Every level's description is typed out in full (1.5 s, then a character
// every 0.05 s) and stays whole a moment before the panel gives way to the
// start button.
TEST_F(LevelScene, EachDescriptionIsTypedOutBeforeTheStartButtonShows) {
  // A slow frame rate types as fast: a frame that comes late shows every
  // character due by then.
  for (float fps : {60.0f, 30.0f, 20.0f})
  for (int level = 1; level <= 12; ++level) {
    SCOPED_TRACE(std::to_string(level) + " at " + std::to_string(static_cast<int>(fps)) + " fps");
    world.set_frame_duration(1.0f / fps);
    load(level);
    game::LevelManager* lm = game::LevelManager::instance.get();
    ASSERT_NE(lm, nullptr);
    eng::GameObject* start = any("StartOKButton");
    eng::GameObject* text = any("LevelDescptionT");
    ASSERT_TRUE(start && text);
    const std::string& shown = text->get_component<eng::ui::Text>()->text;
    double whole_at = -1.0;
    for (int i = 0; i < 60 * 60 && !start->active_in_hierarchy(); ++i) {
      world.step();
      if (whole_at < 0 && text->active_in_hierarchy() && shown == lm->LevelDescription) whole_at = world.time().time;
    }
    ASSERT_TRUE(start->active_in_hierarchy());
    ASSERT_GT(whole_at, 0.0) << "the panel closed on \"" << shown << "\"";
    EXPECT_GE(world.time().time - whole_at, 0.5) << "the whole text stays up a moment";
  }
}

// The opening dialogue is heard with the clock standing: the school run's
// and the shed's clocks start at its end (and their panel shows then), the
// gym has none. The player is put into each checkpoint of the chain in turn
// until the dialogue comes up.
TEST_F(LevelScene, AClockStartsAtTheEndOfTheOpeningDialogueAndNotBefore) {
  struct Case {
    int level;
    bool clock;
  };
  for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
    SCOPED_TRACE(c.level);
    load(c.level);
    game::LevelManager* lm = game::LevelManager::instance.get();
    ASSERT_NE(lm, nullptr);
    eng::GameObject* start = any("StartOKButton");
    ASSERT_NE(start, nullptr);
    for (int i = 0; i < 60 * 40 && !start->active_in_hierarchy(); ++i) world.step();
    ASSERT_TRUE(start->active_in_hierarchy());
    auto* es = world.service<eng::ui::EventSystem>();
    es->tap(start->get_component<eng::ui::RectTransform>()->screen_rect().center());
    world.step_frames(2);
    const float full = lm->ObjectiveTimer;
    eng::GameObject* box = any("DialogueBox");
    eng::GameObject* player = world.find_with_tag("Player");
    ASSERT_TRUE(box && player);
    for (int step = 0; step < 5 && !box->active_in_hierarchy(); ++step) {
      eng::GameObject* cp = world.find_with_tag("CP");
      ASSERT_NE(cp, nullptr);
      test::enter_trigger(world, *player, *cp, 30);
    }
    ASSERT_TRUE(box->active_in_hierarchy()) << "the opening dialogue";
    int frames = 0;
    while (box->active_in_hierarchy() && frames++ < 60 * 20) {
      EXPECT_FALSE(lm->UseTimer);
      EXPECT_EQ(lm->ObjectiveTimer, full);
      world.step();
    }
    EXPECT_GT(frames, 60 * 4) << "the dialogue's lines take their time";
    world.step_frames(5);
    EXPECT_EQ(lm->UseTimer, c.clock);
    EXPECT_EQ(any("TimerPanel")->active_in_hierarchy(), c.clock) << "the clock shows while it runs";
    const float then = lm->ObjectiveTimer;
    world.step_frames(60);
    EXPECT_NEAR(lm->ObjectiveTimer, c.clock ? then - 1.0f : then, 1.5f / 60);
  }
}

// With a popup up (pause, success, either fail) nothing behind it can be
// pressed or is drawn over it: a tap in the middle of every other shown
// element that takes taps (buttons, the sticks, the level's own overlay)
// lands on the popup, and no canvas drawn after the popup layer shows
// anything.
TEST_F(LevelScene, APopupHidesEveryControlBehindIt) {
  struct Popup {
    const char* name;
    void (*show)(game::GameManager&);
  };
  const Popup popups[] = {
      {"PausePopup", [](game::GameManager& gm) { gm.OnPause(); }},
      {"LevelUpPopup", [](game::GameManager& gm) { gm.onSuccess(); }},
      {"LevelFailPopup", [](game::GameManager& gm) { gm.onFail(); }},
      {"LevelBarrelFail", [](game::GameManager& gm) { gm.onbarrelFail(); }},
  };
  auto shown = [](const eng::GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    for (const eng::Transform* t = &o.transform(); t; t = t->parent())
      if (const auto* c = t->game_object().get_component<eng::ui::Canvas>(); c && !c->enabled()) return false;
    return true;
  };
  auto under = [](const eng::GameObject* o, const eng::GameObject& root) {
    for (const eng::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
      if (&t->game_object() == &root) return true;
    return false;
  };
  int checked = 0;  // elements behind a popup tapped at
  for (int level : {1, 2, 3}) {
    for (const Popup& p : popups) {
      SCOPED_TRACE(std::to_string(level) + ": " + p.name);
      load(level);
      eng::GameObject* start = any("StartOKButton");
      ASSERT_NE(start, nullptr);
      for (int i = 0; i < 60 * 40 && !start->active_in_hierarchy(); ++i) world.step();
      auto* es = world.service<eng::ui::EventSystem>();
      es->tap(start->get_component<eng::ui::RectTransform>()->screen_rect().center());
      world.step_frames(30);
      auto* gm = world.find_object_of_type<game::GameManager>(true);
      ASSERT_NE(gm, nullptr);
      p.show(*gm);
      eng::GameObject* popup = any(p.name);
      ASSERT_NE(popup, nullptr);
      for (int i = 0; i < 120 && !shown(*popup); ++i) world.step();
      ASSERT_TRUE(shown(*popup));
      const eng::ui::Canvas* layer = eng::ui::canvas_of(*popup)->root_canvas();
      for (eng::GameObject* o : world.objects()) {
        if (o->destroying() || under(o, *popup) || !shown(*o)) continue;
        const auto* g = o->get_component<eng::ui::Graphic>();
        if (!g || !g->enabled() || g->own_alpha() <= 0.0f) continue;
        const eng::ui::Canvas* canvas = eng::ui::canvas_of(*o);
        ASSERT_NE(canvas, nullptr) << o->path();
        const eng::ui::Canvas* root = const_cast<eng::ui::Canvas*>(canvas)->root_canvas();
        if (root != layer && root->sortingOrder >= layer->sortingOrder)
          ADD_FAILURE() << o->path() << " is drawn over the popup (canvas order " << root->sortingOrder << ")";
        if (!g->raycastTarget || root == layer) continue;
        const eng::Vec2 middle = g->rect_transform().screen_rect().center();
        if (middle.x < 0 || middle.y < 0 || middle.x > 1280 || middle.y > 720) continue;
        ++checked;
        EXPECT_TRUE(under(es->raycast(middle), *popup)) << o->path() << " takes a tap behind the popup";
      }
    }
  }
  // The gym's own buttons and slider, the shed's, stay on the screen under a popup.
  EXPECT_GT(checked, 20) << "the controls behind the popups were looked at";
}

// The objective list opened from the HUD's Tasks button lies over the
// world: nothing of a canvas drawn after the HUD (the controls, the level's
// own overlay) is drawn where the open list is.
TEST_F(LevelScene, TheOpenObjectiveListHasNothingDrawnOverIt) {
  auto overlaps = [](const eng::ui::Rect& a, const eng::ui::Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
  };
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE(level);
    load(level);
    eng::GameObject* start = any("StartOKButton");
    ASSERT_NE(start, nullptr);
    for (int i = 0; i < 60 * 40 && !start->active_in_hierarchy(); ++i) world.step();
    auto* es = world.service<eng::ui::EventSystem>();
    es->tap(start->get_component<eng::ui::RectTransform>()->screen_rect().center());
    world.step_frames(30);
    es->tap(any("TasksButton")->get_component<eng::ui::RectTransform>()->screen_rect().center());
    world.step_frames(5);
    auto* list = any("ObjectiveList")->get_component<eng::ui::Dropdown>();
    ASSERT_TRUE(list->is_expanded());
    const eng::ui::RectTransform& open = *list->listTemplate;
    ASSERT_TRUE(open.game_object().active_in_hierarchy());
    const eng::ui::Rect area = open.screen_rect();
    const int hud_order = eng::ui::canvas_of(list->game_object())->root_canvas()->sortingOrder;
    for (eng::GameObject* o : world.objects()) {
      if (o->destroying() || !o->active_in_hierarchy()) continue;
      const auto* g = o->get_component<eng::ui::Graphic>();
      if (!g || !g->enabled() || g->own_alpha() <= 0.0f) continue;
      eng::ui::Canvas* canvas = eng::ui::canvas_of(*o);
      if (!canvas || !canvas->enabled() || canvas->root_canvas()->sortingOrder <= hud_order) continue;
      bool drawn = true;
      for (const eng::Transform* t = &o->transform(); t; t = t->parent())
        if (const auto* c = t->game_object().get_component<eng::ui::Canvas>(); c && !c->enabled()) drawn = false;
      if (drawn && overlaps(g->rect_transform().screen_rect(), area))
        ADD_FAILURE() << o->path() << " is drawn over the open objective list";
    }
  }
}

// The level's texts straight over the 3D view (the captions of the gym's punch
// bag bar and the toy boat's bar) are the ones the window outlines; labels on
// buttons are not.
TEST_F(LevelScene, TheTextsOverTheViewAreTheOnesMarkedForAnOutline) {
  load(1);
  std::vector<eng::ui::DrawItem> items;
  engine->events.collect_draw_list(items);
  eng::ui::mark_outlined_texts(items);
  auto marked = [&](const std::string& name) -> std::optional<bool> {
    for (const eng::ui::DrawItem& d : items)
      if (d.graphic->game_object().name == name) return d.outline;
    return std::nullopt;
  };
  EXPECT_EQ(marked("PunchBarLabel"), true);
  EXPECT_EQ(marked("BoatRemoteLabel"), true);
  EXPECT_EQ(marked("GymKitButtonLabel"), false);
  EXPECT_EQ(marked("HintButtonLabel"), false);
  EXPECT_EQ(marked("CutSceneSkipLabel"), false);
}

TEST_F(LevelScene, ARunThatCannotGoEndsBeforeTheStoreIsWritten) {
  TempDir dir;
  const fs::path store = dir / "prefs.sqlite3";
  {
    auto p = eng::PlayerPrefs::open(store);
    p->set_int(game::keys::openlevel, 3);
    p->set_int(game::keys::key, 1);
  }
  const std::string before = read_file(store);
  struct Case { int level; fs::path record; std::string error; };
  const Case cases[] = {
      {1, dir / "no-such-folder" / "rec.txt", "cannot write the recording: no folder"},
      {1, dir.path(), "cannot write the recording: it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    RunOptions o;
    o.mode = RunOptions::Mode::Level;
    o.level = c.level;
    o.autoplay = true;
    o.prefs = store;
    o.record = c.record;
    o.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitError);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(r.frames, 0u);
    EXPECT_EQ(read_file(store), before);
  }
}

}  // namespace
