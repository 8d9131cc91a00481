// Free-play stations played from the map through the runner, as a person
// does: the station's button found by its label and tapped, the activity
// played by the autoplay to its win (every station that can be won) or by a
// script to its loss; the coins paid, and no level selected or unlocked.
#include "tests/levels/shipped_levels.hpp"
#include "tests/runner/runner_support.hpp"

#include "engine/core/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "game/frontend/progress.hpp"

#include <fmt/format.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace runner_test;
using mission::RunOptions;
using mission::TimelineEntry;

class FreePlayRuns : public ShippedLevelRun {
 protected:
  static std::vector<std::string> lines(const mission::Timeline& t, TimelineEntry::Kind kind) {
    std::vector<std::string> out;
    for (const TimelineEntry& e : t.entries())
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  // The coins in the store, and whether the map left a level key behind.
  void expect_store(int coins_at_least, int coins_below) {
    auto store = eng::PlayerPrefs::open(dir / "prefs.sqlite3");
    const int coins = store->get_int(game::keys::Coins, 0);
    EXPECT_GE(coins, coins_at_least);
    EXPECT_LT(coins, coins_below);
    EXPECT_FALSE(store->has_key(game::keys::openlevel)) << "the map unlocks no level";
    EXPECT_FALSE(store->has_key(game::keys::key)) << "the map selects no level";
  }
};

struct Station {
  const char* title;
  int coins;         // paid on a win
  int picked_up;     // coins the run itself adds (the surf run's eight coins of 5)
  bool stick;        // played with the map's movement stick (the rides steer on pads of their own)
};

// Every station of the map, each won through the screen.
constexpr Station kStations[] = {
    {"Surf coins", 40, 8 * 5, false}, {"Skate ramps", 30, 0, false}, {"Skate collect", 50, 0, false},
    {"Rowing", 40, 0, false},         {"Deadlift", 40, 0, false},    {"Squats", 50, 0, false},
    {"Curls", 40, 0, false},          {"Castle", 30, 0, false},      {"Crate", 20, 0, false},
    {"Yoga", 20, 0, false},           {"Security lane", 40, 0, false}, {"Truck scanner", 30, 0, false},
    {"Garden gate", 30, 0, false},
    // The story stations.
    {"Scan line", 40, 0, false},      {"Flag ceremony", 10, 0, false}, {"Pop quiz", 20, 0, false},
    {"Banana peel", 10, 0, false},    {"Slippery step", 10, 0, false}, {"Banana race", 10, 0, false},
    {"Spider scare", 10, 0, false},
    // The walkers' stations: the lane dodge steps on held arrows, the garden walk on the arrow keys.
    {"Roller rink", 20, 0, true},     {"Yard walk", 15, 0, true},    {"Lane dodge", 15, 0, false},
    {"Garden walk", 15, 0, false},
    // The chases.
    {"Escape", 30, 0, true},          {"Ram the crook", 40, 0, true}, {"Trap fight", 40, 0, true},
    {"Car smash", 20, 0, true},       {"Two getaways", 50, 0, true},
};

// What the screen shows of the map's movement stick: the frames its knob and
// its ring were drawn, the frames one of them was drawn without the other,
// and the sprites they were drawn with.
struct StickSeen {
  int knob = 0, ring = 0, apart = 0;
  std::string knob_sprite, ring_sprite;

  void look(eng::World& world) {
    auto* es = world.service<eng::ui::EventSystem>();
    if (!es) return;
    items.clear();
    es->collect_draw_list(items);
    bool k = false, r = false;
    for (const eng::ui::DrawItem& item : items) {
      const eng::GameObject& o = item.graphic->game_object();
      const eng::Transform* up = o.transform().parent();
      if (!up || up->game_object().name != "PlayerControls") continue;
      const auto* image = o.get_component<eng::ui::Image>();
      const std::string sprite = image && image->sprite ? image->sprite->name : "";
      if (o.name == "Joystick") k = true, knob_sprite = sprite;
      if (o.name == "JoystickRing") r = true, ring_sprite = sprite;
    }
    knob += k;
    ring += r;
    apart += k != r;
  }
  std::vector<eng::ui::DrawItem> items;
};

// Each station also shows the map's stick, the knob in its ring as a level's
// HUD draws it, exactly when it is played with it.
TEST_F(FreePlayRuns, TheAutoplayWinsEveryStationThroughTheScreen) {
  for (const Station& s : kStations) {
    SCOPED_TRACE(s.title);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = station(s.title);
    o.autoplay = true;
    StickSeen stick;
    o.after_frame = [&stick](eng::World& world) { stick.look(world); };
    mission::RunResult r = mission::run_game(o, nullptr);
    if (s.stick) {
      EXPECT_GT(stick.knob, 60) << "the stick is shown while the station plays";
      EXPECT_EQ(stick.knob_sprite, "IconKnob");
      EXPECT_EQ(stick.ring_sprite, "IconRing");
    } else {
      EXPECT_EQ(stick.knob, 0) << "a station played without the stick does not show it";
    }
    EXPECT_EQ(stick.apart, 0) << "the knob and its ring are shown together";
    EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
    EXPECT_EQ(lines(r.timeline, TimelineEntry::Kind::Outcome),
              std::vector<std::string>{fmt::format("outcome: won ({}: won! +{} coins)", s.title, s.coins)});
    EXPECT_EQ(lines(r.timeline, TimelineEntry::Kind::Note), std::vector<std::string>{fmt::format("station: {}", s.title)})
        << "the station started once, and no level";
    expect_store(s.coins + s.picked_up, s.coins + s.picked_up + 1);
  }
}

// The story stations start a move on their figure (the slip on the peel, the
// scared jump at the web): the figures' controller has those moves, so the
// whole run logs no warning.
TEST_F(FreePlayRuns, TheStoryStationsPlayTheirFiguresMovesWithoutAWarning) {
  for (const char* title : {"Banana peel", "Slippery step", "Banana race", "Spider scare"}) {
    SCOPED_TRACE(title);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = station(title);
    o.autoplay = true;
    eng::CaptureSink log;
    eng::ScopedLogSink capture(log);
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
    for (const eng::LogLine& line : log.lines())
      if (line.level != eng::LogLevel::Info) ADD_FAILURE() << "a warning or error: " << line.text;
  }
}

TEST_F(FreePlayRuns, TheTableHoldsEveryStationOfTheMap) {
  // The map names its stations when asked for one it does not have; a station
  // added to the map joins the table above.
  RunOptions o = station("Moon landing");
  mission::RunResult r = mission::run_game(o, nullptr);
  ASSERT_EQ(r.status, mission::kExitError);
  std::vector<std::string> shown;
  const std::string list = r.error.substr(r.error.find("(the stations: "));
  for (std::size_t at = list.find('"'); at != std::string::npos; at = list.find('"', list.find('"', at + 1) + 1))
    shown.push_back(list.substr(at + 1, list.find('"', at + 1) - at - 1));
  std::vector<std::string> tabled;
  for (const Station& s : kStations) tabled.emplace_back(s.title);
  std::sort(shown.begin(), shown.end());
  std::sort(tabled.begin(), tabled.end());
  EXPECT_EQ(tabled, shown);
}

TEST_F(FreePlayRuns, TheRidesWalksAndChasesAreWonAtOtherFrameRates) {
  for (const char* title : {"Skate ramps", "Skate collect", "Surf coins", "Roller rink", "Yard walk", "Lane dodge",
                            "Garden walk", "Escape", "Ram the crook", "Trap fight", "Car smash", "Two getaways"})
    for (int fps : {30, 144}) {
      SCOPED_TRACE(std::string(title) + " at " + std::to_string(fps));
      fs::remove(dir / "prefs.sqlite3");
      RunOptions o = station(title);
      o.autoplay = true;
      o.fps = fps;
      mission::RunResult r = mission::run_game(o, nullptr);
      EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
    }
}

TEST_F(FreePlayRuns, ScriptsLoseTheSurfRunOnABarrelAndTheSkateRunInTheFailVolume) {
  struct Case {
    const char* title;
    const char* script;
    int coins;  // picked up before the loss
  };
  for (const Case& c : {Case{"Surf coins", "station-surf-barrel.txt", 3 * 5}, Case{"Skate ramps", "station-skate-fail.txt", 0}}) {
    SCOPED_TRACE(c.title);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = station(c.title);
    o.script = fs::path(MISSION_SOURCE_DIR) / "tests" / "runner" / "data" / c.script;
    mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitLost) << r.timeline.to_string() << r.error;
    EXPECT_EQ(lines(r.timeline, TimelineEntry::Kind::Outcome),
              std::vector<std::string>{fmt::format("outcome: lost ({}: lost)", c.title)});
    expect_store(c.coins, c.coins + 1);
  }
}

TEST_F(FreePlayRuns, ARecordedStationRunReplaysToTheSameTimeline) {
  // A ride, a walk held on an arrow key from the panel's second page, a ram chase on the stick and the brake.
  for (const char* title : {"Skate collect", "Garden walk", "Ram the crook"}) {
    SCOPED_TRACE(title);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = station(title);
    o.autoplay = true;
    o.record = dir / "run.txt";
    mission::RunResult first = mission::run_game(o, nullptr);
    ASSERT_EQ(first.status, mission::kExitWon) << first.timeline.to_string();
    fs::remove(dir / "prefs.sqlite3");
    RunOptions again = station(title);
    again.script = dir / "run.txt";
    mission::RunResult replay = mission::run_game(again, nullptr);
    EXPECT_EQ(replay.timeline.to_string(), first.timeline.to_string());
    EXPECT_EQ(replay.frames, first.frames);
  }
}

TEST_F(FreePlayRuns, AStationTheMapDoesNotShowIsAnError) {
  RunOptions o = station("Moon landing");
  o.autoplay = true;
  mission::RunResult r = mission::run_game(o, nullptr);
  EXPECT_EQ(r.status, mission::kExitError);
  EXPECT_NE(r.error.find("\"Moon landing\""), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("\"Surf coins\""), std::string::npos) << "the stations it does show: " << r.error;
}

TEST_F(FreePlayRuns, TheExecutablePlaysAStationAndNeedsALevelOrAStation) {
  const fs::path prefs = dir / "prefs.sqlite3";
  EXPECT_EQ(mission_exe(dir, "play --station Crate --autoplay --headless --prefs " + q(prefs)), mission::kExitWon)
      << read_file(dir / "out.txt") << read_file(dir / "err.txt");
  EXPECT_NE(read_file(dir / "out.txt").find("outcome: won (Crate: won! +20 coins)"), std::string::npos);
  EXPECT_EQ(mission_exe(dir, "play --headless --prefs " + q(prefs)), mission::kExitError);
  EXPECT_EQ(mission_exe(dir, "play --level 1 --station Crate --headless --prefs " + q(prefs)), mission::kExitError);
}

}  // namespace
