// The game's runner: boots the real game headless (every engine service, the
// build list, the preference store), plays it with scripted input or the
// autoplay player and prints a timeline of scene loads, objectives,
// advertisement moments and the outcome.
// docs/RUNNER.md describes the commands and exit statuses.
#pragma once

#include "apps/mission/frames.hpp"
#include "apps/mission/timeline.hpp"
#include "engine/core/log.hpp"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mission {

// Exit statuses of `mission run` and `mission play`; `view`, `check` and
// `describe` end with 0 or kExitError.
enum ExitStatus : int {
  kExitWon = 0,        // the level was won
  kExitLost = 2,       // the level was lost (fail or barrel-fail popup)
  kExitError = 3,      // bad arguments, an unreadable script, a locked store, a faulty scene
  kExitNoOutcome = 4,  // --max-seconds ran out, the game quit or the window closed without an outcome
};

// The levels a player can select (icons 1 to 12 on the level selection).
inline constexpr int kLevelCount = 12;
// The frame rates at which the levels play soundly: above about a thousand the
// character controller drops moves under a millimetre per frame, and a level's
// checkpoints misfire.
inline constexpr int kMinFps = 10;
inline constexpr int kMaxFps = 240;

// The engine log on the terminal: warnings and errors on stderr, info lines
// too when verbose.
class TerminalLogSink final : public eng::LogSink {
 public:
  explicit TerminalLogSink(bool verbose) : verbose_(verbose) {}
  void write(eng::LogLevel level, std::string_view text) override;
  bool reads(eng::LogLevel level) const override { return level != eng::LogLevel::Info || verbose_; }
  // From here on warnings and errors are also shown on `screen` (null: no
  // longer); those written before it existed are shown on it at once.
  void show_on(FrameSource* screen);

 private:
  static constexpr std::size_t kHeldLines = 8;
  bool verbose_;
  FrameSource* screen_ = nullptr;
  std::vector<std::string> held_;  // warnings and errors from before the screen
};

struct RunOptions {
  enum class Mode { Journey, Level, Station };
  Mode mode = Mode::Journey;
  int level = 0;                      // Level mode: the level to play
  std::string station;                // Station mode: the free-play station's title, as its button reads
  bool autoplay = false;              // the autoplay plays (headless Journey mode: always, without a script)
  // Journey mode: the whole game, level 1 to the last, each won level's Next
  // leading on to the next one; the run ends at the level selection after the
  // last win (or at the first level lost). `max_seconds` is then each level's.
  bool campaign = false;
  std::filesystem::path script;       // input to play; empty: none (Journey: the built-in journey)
  std::filesystem::path record;       // where to write the run's input as a script; empty: nowhere
  std::filesystem::path prefs;        // the store file; empty: $MISSION_PREFS or the default place
  std::filesystem::path build_list;   // empty: scenes/build_list.json of the data folder
  std::filesystem::path data;         // the data folder (--data); empty: found (apps/mission/data_dir.hpp)
  int fps = 60;
  unsigned long long seed = 1;
  double max_seconds = 0.0;           // real (unscaled) game seconds; 0: 600 (a person in the window: no limit)
  bool verbose = false;               // the game's info log lines too
  // Headless (the default here; the command line's default is Auto), or in
  // the window: then a person plays with mouse and keys unless `autoplay` or
  // `script` is given, and frames follow the real clock.
  Display display = Display::Headless;
  std::filesystem::path screenshot;   // window only: a PNG at `screenshot_at`, then the run ends
  double screenshot_at = 0.0;         // real (unscaled) game seconds
  // Called after every frame with the world as that frame left it (what the
  // screen shows); tests look at the screen through it. Empty: nothing.
  std::function<void(eng::World&)> after_frame;
};

// One level of a campaign: from its scene's load to its outcome.
struct LevelRun {
  int level = 0;
  bool won = false;
  double seconds = 0.0;  // the game's scaled clock, from the level scene's load to the outcome
  int coins = 0;         // the coins the store gained meanwhile
  bool operator==(const LevelRun&) const = default;
};

struct RunResult {
  int status = kExitError;
  std::vector<LevelRun> levels;  // a campaign's levels, in the order played
  Timeline timeline;
  std::string error;           // why the run ended with kExitError
  std::uint64_t frames = 0;    // frames played
};

// Plays one run. `out` receives the timeline as it happens (null: quiet);
// errors go to stderr as "mission: error: ...".
RunResult run_game(const RunOptions& options, std::FILE* out = stdout);

// The build list the runner uses: `given` if set, else scenes/build_list.json
// of the data folder (`data`, else the one find_data_dir finds). None: why in `error`.
std::optional<std::filesystem::path> resolve_build_list(const std::filesystem::path& given,
                                                        const std::filesystem::path& data, std::string& error);

}  // namespace mission
