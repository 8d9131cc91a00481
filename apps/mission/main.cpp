// The game's executable. Command-line parsing lives in this one file.
#include "apps/mission/demo.hpp"
#include "apps/mission/runner.hpp"
#include "apps/mission/tools.hpp"
#include "apps/mission/view.hpp"
#include "engine/core/log.hpp"
#include "game/registry.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>

namespace {

// Command-line numbers are checked here rather than by the parser's own
// conversions: a fault says what was expected and what was given (quoted and
// cut short), never prints a limit as a 309-digit number, and a number that
// does not fit is refused rather than wrapped or saturated.
std::string given(const std::string& s) {
  return "'" + (s.size() > 40 ? s.substr(0, 40) + "...'" : s + "'");
}

template <typename T>
bool whole(const std::string& s, T& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

CLI::Validator whole_number(long long lo, long long hi) {
  return CLI::Validator(
      [lo, hi](std::string& s) -> std::string {
        long long v = 0;
        if (whole(s, v) && v >= lo && v <= hi) return {};
        return fmt::format("expected a whole number from {} to {}, got {}", lo, hi, given(s));
      },
      fmt::format("INT in [{} - {}]", lo, hi));
}

CLI::Validator seed_number() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        std::uint64_t v = 0;
        if (whole(s, v)) return {};
        return fmt::format("expected a whole number from 0 to {}, got {}", UINT64_MAX, given(s));
      },
      "UINT64");
}

// Seconds: a finite number above 0 (or from 0 with `zero_ok`), at most `most`.
CLI::Validator seconds(double most, bool zero_ok = false) {
  return CLI::Validator(
      [most, zero_ok](std::string& s) -> std::string {
        double v = 0;
        if (whole(s, v) && std::isfinite(v) && (zero_ok ? v >= 0 : v > 0) && v <= most) return {};
        return fmt::format("expected seconds {} 0 {} {}, got {}", zero_ok ? "from" : "above", zero_ok ? "to" : "and at most",
                           most, given(s));
      },
      "SECONDS");
}

// The longest any run, view or demo may be asked to last: a week.
constexpr double kMostSeconds = 7 * 24 * 3600;

}  // namespace

int main(int argc, char** argv) {
  // What goes wrong before a command's log sink exists is printed once it does.
  eng::Log::keep_until_sink();
  CLI::App app{"mission: a 3D mission game on its own small engine"};
  app.require_subcommand(0, 1);
  // Where scenes/ is read from; given before or after the command.
  std::filesystem::path data_dir;
  app.add_option("--data", data_dir,
                 "The game's folder, holding scenes/ (default: the source tree this build was made from, "
                 "else the current folder)");
  app.fallthrough();

  // run and play: the game in the window, or headless (docs/RUNNER.md); exit 0 won, 2 lost, 3 error, 4 no outcome.
  mission::RunOptions run_opts;
  mission::RunOptions play_opts;
  play_opts.mode = mission::RunOptions::Mode::Level;
  bool run_window = false, run_headless = false, play_window = false, play_headless = false;
  auto* run = app.add_subcommand("run", "Play the game from the first scene (in the window when a display answers, "
                                        "else headless with the autoplay) and print a timeline");
  auto* play = app.add_subcommand("play", "Play one level or free-play station (in the window when a display answers) "
                                          "and print a timeline");
  // The whole game: every level in turn through the front end and each won level's Next.
  run->add_flag("--campaign", run_opts.campaign,
                fmt::format("Play levels 1 to {} in turn through the front end and each success popup's Next; "
                            "exit 0 only when all are won (--max-seconds: each level's)",
                            mission::kLevelCount));
  auto* level_opt = play->add_option("--level", play_opts.level, fmt::format("The level to play (1 to {})", mission::kLevelCount))
                        ->check(whole_number(1, mission::kLevelCount));
  // A free-play station instead of a level: the map, the station's button tapped, its activity played.
  play->add_option("--station", play_opts.station, "The free-play station to play, by the title on its button")
      ->excludes(level_opt);
  play->callback([&] {
    if (!play_opts.station.empty()) play_opts.mode = mission::RunOptions::Mode::Station;
    else if (play->count("--level") == 0) throw CLI::RequiredError("--level or --station");
  });
  for (auto [cmd, o, window, headless] : {std::tuple{run, &run_opts, &run_window, &run_headless},
                                          std::tuple{play, &play_opts, &play_window, &play_headless}}) {
    cmd->add_flag("--autoplay", o->autoplay, "The autoplay player plays (not with --script; headless run: always)");
    auto* w = cmd->add_flag("--window", *window, "Open the window (an error without a display)");
    cmd->add_flag("--headless", *headless, "No window, even with a display")->excludes(w);
    cmd->add_option("--screenshot", o->screenshot, "Write a PNG of the window at --at seconds, then stop");
    cmd->add_option("--at", o->screenshot_at, "Game seconds (unscaled) of the screenshot")
        ->capture_default_str()
        ->check(seconds(kMostSeconds, true));
  }
  for (auto [cmd, o] : {std::pair{run, &run_opts}, std::pair{play, &play_opts}}) {
    cmd->add_option("--script", o->script, "Input script to play (docs/INPUT.md)");
    cmd->add_option("--record", o->record, "Write the run's input as a script that replays it");
    cmd->add_option("--fps", o->fps, "Frames per second of the headless clock")
        ->capture_default_str()
        ->check(whole_number(mission::kMinFps, mission::kMaxFps));
    cmd->add_option("--seed", o->seed, "Random seed")->capture_default_str()->check(seed_number());
    cmd->add_option("--max-seconds", o->max_seconds,
                    "Stop after this many seconds without an outcome (default: 600, no limit for a person in the window)")
        ->check(seconds(kMostSeconds));
    cmd->add_option("--prefs", o->prefs, "The preference store's file (default: $MISSION_PREFS, then the data folder)");
    cmd->add_option("--build-list", o->build_list, "The scene build list (default: scenes/build_list.json of --data)");
    cmd->add_flag("--verbose", o->verbose, "Print the game's info log lines too");
  }

  mission::DemoOptions demo;
  auto* demo_cmd = app.add_subcommand("demo", "Play the small built-in demo scene headless");
  demo_cmd->add_option("--fps", demo.fps, "Frames per second of the headless clock")
      ->capture_default_str()
      ->check(whole_number(1, 10000));
  demo_cmd->add_option("--max-seconds", demo.seconds, "Game seconds to play")
      ->capture_default_str()
      ->check(seconds(kMostSeconds));
  demo_cmd->add_option("--seed", demo.seed, "Random seed")->capture_default_str()->check(seed_number());

  std::vector<std::string> check_paths;
  auto* check = app.add_subcommand("check", "Validate scene files, asset files and build lists (default: scenes/ of --data)");
  check->add_option("paths", check_paths, "Files or folders to check");

  auto* classes = app.add_subcommand("classes", "List every registered class, one per line");

  std::string class_name;
  auto* describe = app.add_subcommand("describe", "Show a class's fields (name, type, default) and operations");
  describe->add_option("class", class_name, "Class name")->required();

  mission::ViewOptions view;
  auto* viewer = app.add_subcommand("view", "Show one scene of the build list in the window");
  viewer->add_option("scene", view.scene, "Scene name (scenes/build_list.json of --data) or a .scene.json file")->required();
  viewer->add_option("--screenshot", view.screenshot, "Write a PNG of the window at --at game seconds, then exit");
  viewer->add_option("--at", view.at, "Game seconds of the screenshot")
      ->capture_default_str()
      ->check(seconds(kMostSeconds, true));
  viewer->add_option("--seconds", view.seconds, "Stop after this many game seconds (default: 5 headless, no limit in the window)")
      ->check(seconds(kMostSeconds));
  auto* view_window = viewer->add_flag("--window", view.window, "Open a window (an error without a display)");
  viewer->add_flag("--headless", view.headless, "Run without a window")->excludes(view_window);
  viewer->add_flag("--debug", view.debug, "Show triggers and checkpoint markers (F3 in the window)");
  viewer->add_flag("--exit-on-scene-change", view.exit_on_scene_change, "Stop when another scene is loaded");
  viewer->add_flag("--frame-time", view.frame_time, "Print the mean frame time at exit");
  viewer->add_option("--pref", view.prefs, "KEY=INT: a whole number in the preference store before the scene loads (e.g. Set=2)")
      ->check([](const std::string& v) {
        const auto eq = v.find('=');
        if (eq == std::string::npos || eq == 0) return std::string("expected KEY=INT");
        try {
          std::size_t used = 0;
          (void)std::stoi(v.substr(eq + 1), &used);
          if (used != v.size() - eq - 1) return std::string("expected KEY=INT");
        } catch (const std::exception&) {
          return std::string("expected KEY=INT (a 32-bit whole number)");
        }
        return std::string();
      });

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help prints and exits 0; a command-line fault is the runner's error status.
    return app.exit(e) == 0 ? 0 : mission::kExitError;
  }
  // Every class is known by name before anything is loaded.
  game::register_all_classes();
  {
    // The tools print their findings themselves; the log's warnings and errors
    // reach the terminal too.
    mission::TerminalLogSink sink(false);
    eng::ScopedLogSink log_guard(sink);
    if (app.got_subcommand(check)) return mission::run_check(check_paths, data_dir);
    if (app.got_subcommand(classes)) return mission::run_classes();
    if (app.got_subcommand(describe)) return mission::run_describe(class_name);
  }
  run_opts.data = play_opts.data = view.data = data_dir;
  if (app.got_subcommand(viewer)) return mission::run_view(view);
  if (app.got_subcommand(demo_cmd)) return mission::run_demo(demo);
  auto display = [](bool window, bool headless) {
    return window ? mission::Display::Window : (headless ? mission::Display::Headless : mission::Display::Auto);
  };
  run_opts.display = display(run_window, run_headless);
  play_opts.display = display(play_window, play_headless);
  if (app.got_subcommand(play)) return mission::run_game(play_opts).status;
  if (app.got_subcommand(run) || app.get_subcommands().empty()) return mission::run_game(run_opts).status;
  return 0;
}
