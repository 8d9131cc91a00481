// Every level (its autoplay run through the runner), every free-play station
// and the front end on the way to the first level, looked at after every
// frame on the run's 1280x720 screen and on a 19.5:9 phone's 2340x1080: no two
// controls that are shown at that moment overlap, none lies over the minimap,
// a pause button, a stick's area or the coin counter, the texts drawn over
// buttons lie inside them, and no control is pressed through a panel drawn
// over it (see controls_check.hpp). A fault names the run, the screen, the
// game time and both elements with their rects (screen pixels, origin
// bottom-left).
#include "tests/levels/shipped_levels.hpp"
#include "tests/screen_layout/controls_check.hpp"

#include "engine/ui/events.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using namespace runner_test;
using mission::RunOptions;

// Overlaps that are meant, each with its reason: {"/end/of/one/path",
// "/end/of/the/other", "why"}. None at present: a popup's shade, an opaque
// screen and a "tap to start" backdrop hide what is under them, and a
// button's own label and icon are part of it (see controls_check.hpp).
const std::vector<screen_test::AllowedOverlap> kAllowed = {};

// Looks at the screen after every frame of `o`'s run, at its own size and at
// the phone's.
screen_test::ControlsCheck& watch(RunOptions& o, screen_test::ControlsCheck& check, const std::string& run) {
  o.after_frame = [&check, run](eng::World& world) {
    auto* es = world.service<eng::ui::EventSystem>();
    if (!es) return;
    const int w = es->screen_width(), h = es->screen_height();
    const double t = world.time().time;
    check.look(*es, fmt::format("{} {}x{}", run, w, h), t, true);
    es->set_screen_size(2340, 1080);
    check.look(*es, run + " 2340x1080", t, false);
    es->set_screen_size(w, h);
  };
  return check;
}

class LevelControls : public ShippedLevelRun, public ::testing::WithParamInterface<int> {};

TEST_P(LevelControls, NoShownControlsOverlapEachOtherOrTheHudsFixedPlaces) {
  const int n = GetParam();
  RunOptions o = autoplayed(n, 60);
  screen_test::ControlsCheck check(kAllowed);
  watch(o, check, fmt::format("level {}", n));
  const mission::RunResult r = mission::run_game(o, nullptr);
  EXPECT_EQ(r.status, mission::kExitWon) << "the whole level was looked at\n" << r.timeline.to_string() << r.error;
  EXPECT_GT(check.looks(), 600);
  EXPECT_GE(check.most_controls(), 3u) << "the level's controls were seen";
  const auto faults = check.faults();
  EXPECT_TRUE(faults.empty()) << faults.size() << " overlaps:\n" << screen_test::ControlsCheck::report(faults);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelControls, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return fmt::format("Level{}", info.param); });

class StationControls : public ShippedLevelRun {
 protected:
  // The map's stations, as it names them when asked for one it lacks.
  std::vector<std::string> titles() const {
    const mission::RunResult r = mission::run_game(station("No such station"), nullptr);
    std::vector<std::string> out;
    const std::size_t from = r.error.find("(the stations: ");
    if (from == std::string::npos) return out;
    const std::string list = r.error.substr(from);
    for (std::size_t at = list.find('"'); at != std::string::npos; at = list.find('"', list.find('"', at + 1) + 1))
      out.push_back(list.substr(at + 1, list.find('"', at + 1) - at - 1));
    return out;
  }
};

TEST_F(StationControls, NoShownControlsOverlapInAnyStationOrOnTheMap) {
  const std::vector<std::string> stations = titles();
  ASSERT_GE(stations.size(), 25u);
  screen_test::ControlsCheck check(kAllowed);
  for (const std::string& title : stations) {
    SCOPED_TRACE(title);
    fs::remove(dir / "prefs.sqlite3");
    RunOptions o = station(title);
    o.autoplay = true;
    watch(o, check, "station \"" + title + "\"");
    const mission::RunResult r = mission::run_game(o, nullptr);
    EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
  }
  EXPECT_GE(check.most_controls(), 3u);
  const auto faults = check.faults();
  EXPECT_TRUE(faults.empty()) << faults.size() << " overlaps:\n" << screen_test::ControlsCheck::report(faults);
}

// The front end, from the splash through the menu, the player and level
// selections and the loading screen into level 1, played by the autoplay.
TEST_F(ShippedLevelRun, NoShownControlsOverlapOnTheWayFromTheSplashToTheFirstLevel) {
  RunOptions o = level(1, "");
  o.mode = RunOptions::Mode::Journey;
  o.autoplay = true;
  screen_test::ControlsCheck check(kAllowed);
  watch(o, check, "the journey");
  const mission::RunResult r = mission::run_game(o, nullptr);
  EXPECT_EQ(r.status, mission::kExitWon) << r.timeline.to_string() << r.error;
  EXPECT_GE(check.most_controls(), 3u);
  const auto faults = check.faults();
  EXPECT_TRUE(faults.empty()) << faults.size() << " overlaps:\n" << screen_test::ControlsCheck::report(faults);
}

}  // namespace
