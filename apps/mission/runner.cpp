#include "apps/mission/runner.hpp"

#include "apps/mission/data_dir.hpp"

#include "apps/mission/autoplay.hpp"
#include "apps/mission/script_screen.hpp"
#include "apps/mission/station_run.hpp"

#include "engine/input/script.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/ui/layout.hpp"
#include "game/frontend/level_content.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/registry.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>

#ifndef MISSION_SOURCE_DIR
#define MISSION_SOURCE_DIR "."
#endif

namespace mission {

void TerminalLogSink::write(eng::LogLevel level, std::string_view text) {
  if (level == eng::LogLevel::Info && !verbose_) return;
  fmt::print(stderr, "[{}] {}\n", eng::to_string(level), text);
  if (level == eng::LogLevel::Info) return;
  if (screen_) screen_->notice(std::string(text));
  else if (held_.size() < kHeldLines) held_.emplace_back(text);
}

void TerminalLogSink::show_on(FrameSource* screen) {
  screen_ = screen;
  if (!screen_ || held_.empty()) return;
  std::string all;
  for (const std::string& line : held_) all += (all.empty() ? "" : "\n") + line;
  held_.clear();
  screen_->notice(all);
}

namespace {

using Kind = TimelineEntry::Kind;

constexpr const char* kLevelScene = "Main_Scene";
// The ad service's events as the timeline names them.
constexpr std::array<std::pair<eng::AdEvent, const char*>, 3> kAdEvents = {{
    {eng::AdEvent::InterstitialShown, "ad: interstitial shown"},
    {eng::AdEvent::RewardedVideoShown, "ad: rewarded video shown"},
    {eng::AdEvent::RewardedVideoCompleted, "ad: rewarded video completed"},
}};
// Frames after the level scene's load by which its level manager has started.
constexpr std::uint64_t kLevelStartFrames = 3;

// The front end played with taps on its buttons: the scene, and the object to
// tap once that scene is up (null: the icon of the level to play). Positions
// come from the buttons' rect layout.
struct JourneyStep {
  const char* scene;
  const char* button;
};
constexpr std::array<JourneyStep, 4> kJourney = {{
    {"Menu", "Play"},
    {"PlayerSelection", "SelectBoy"},
    {"levelselecion", nullptr},
    {"characterselection", "Medium"},
}};
constexpr const char* kLevelSelection = "levelselecion";
// Frames a screen is up before the tap, and before tapping again when the
// first tap did not leave it.
constexpr std::uint64_t kSettleFrames = 2;
constexpr std::uint64_t kRetapFrames = 120;

class Journey {
 public:
  explicit Journey(eng::Input& input) : input_(input) {}

  // The level whose icon the level selection's tap picks (level 1 at first).
  void select(int level) { level_icon_ = fmt::format("Level{}", level); }

  // Called after each frame, with the frames since the active scene loaded.
  void after_frame(eng::World& world, std::uint64_t frames_in_scene) {
    const std::string& scene = world.active_scene().name;
    for (const JourneyStep& step : kJourney) {
      if (scene != step.scene) continue;
      if (!due(frames_in_scene)) return;
      const std::string_view button = step.button ? std::string_view(step.button) : std::string_view(level_icon_);
      eng::GameObject* target = world.find(button);
      if (!target) {
        eng::Log::warning("mission: the journey finds no button \"{}\" in \"{}\"", button, scene);
        return;
      }
      tap(world, *target);
      return;
    }
  }

  // The success popup's "NextButton", `frames` after the popup came up.
  void next_level(eng::World& world, eng::GameObject& popup, std::uint64_t frames) {
    if (!due(frames)) return;
    eng::Transform* next = popup.transform().find("NextButton");
    if (!next) {
      eng::Log::warning("mission: the success popup has no \"NextButton\"");
      return;
    }
    tap(world, next->game_object());
  }

 private:
  static bool due(std::uint64_t frames) {
    return frames >= kSettleFrames && (frames - kSettleFrames) % kRetapFrames == 0;
  }
  // A tap in the middle of the object's rect, through the input layer; a
  // button not on the screen is left until it is.
  void tap(eng::World& world, eng::GameObject& target) {
    if (!target.active_in_hierarchy()) return;
    auto* rect = target.get_component<eng::ui::RectTransform>();
    if (!rect) {
      eng::Log::warning("mission: the journey's button \"{}\" has no rect on the screen", target.name);
      return;
    }
    const eng::Vec2 at = rect->screen_rect().center();
    eng::InputScript tap;
    tap.frame(world.time().frame_count).tap(at.x, at.y);
    input_.add_source<eng::ScriptedInputSource>(std::move(tap));
  }

  eng::Input& input_;
  std::string level_icon_ = "Level1";
};

// Watches the level flow: objectives done and the outcome popups. Polls a few
// references and counters per frame; names are read only when something changed.
class LevelWatch {
 public:
  enum class Outcome { None, Won, Lost };

  Outcome after_frame(eng::World& world, Timeline& timeline) {
    fresh_ = false;
    const double t = world.time().time;
    game::LevelManager* level = game::LevelManager::instance.get();
    if (level != level_) {
      level_ = level;
      reported_ = Outcome::None;
      completed_ = level ? level->ObjectiveCompleted : 0;
      if (level) timeline.add(t, Kind::Note, fmt::format("level {} starts ({} objectives)", level->LevelNumber,
                                                          level->ObjectiveCount));
    }
    if (level) {
      while (completed_ < level->ObjectiveCompleted) {
        std::string name = level->objectiveManager ? level->objectiveManager->getObjectiveName(completed_) : "";
        ++completed_;
        timeline.add(t, Kind::Objective, fmt::format("objective done: {}", name.empty() ? "?" : name));
      }
    }
    game::HUD_PopupManager* hud = game::HUD_PopupManager::Instance.get();
    if (!hud || reported_ != Outcome::None) return reported_;
    if (shown(hud->LevelUpPopup)) return report(timeline, t, Outcome::Won, "outcome: won (LevelUpPopup)");
    if (shown(hud->LevelFailPopup)) return report(timeline, t, Outcome::Lost, "outcome: lost (LevelFailPopup)");
    if (shown(hud->LevelBarrelFail)) return report(timeline, t, Outcome::Lost, "outcome: lost (LevelBarrelFail)");
    return Outcome::None;
  }
  // A new scene: whatever comes up in it is a new outcome (a reload restarts the level).
  // The outcome came up in the frame just played.
  bool fresh() const { return fresh_; }
  void scene_loaded() {
    level_ = nullptr;
    reported_ = Outcome::None;
  }

 private:
  Outcome report(Timeline& timeline, double t, Outcome o, const char* text) {
    timeline.add(t, Kind::Outcome, text);
    reported_ = o;
    fresh_ = true;
    return o;
  }
  static bool shown(const eng::Ref<eng::GameObject>& popup) {
    eng::GameObject* o = popup.get();
    return o && o->active_self();
  }
  game::LevelManager* level_ = nullptr;
  int completed_ = 0;
  Outcome reported_ = Outcome::None;  // the outcome of this level, once it came up
  bool fresh_ = false;                // it came up in the last frame
};

// A campaign's progress: the level to play next, each level's result as it
// ends, and the tap of the success popup's Next that leads on.
class Campaign {
 public:
  int next_level() const { return next_; }
  // Every level was won and the last Next led back to the level selection.
  bool finished() const { return finished_; }
  // Waiting for the success popup's Next to be tapped.
  bool awaiting_next() const { return awaiting_next_; }

  void level_scene_loaded(double t) {
    started_ = t;
    coins_ = eng::PlayerPrefs::current().get_int(game::keys::Coins);
    awaiting_next_ = false;
  }
  void scene_loaded(const std::string& scene) {
    if (scene == kLevelSelection && won_all_) finished_ = true;
  }
  // The level on screen ended; its line goes on the timeline.
  void level_ended(bool won, double t, std::uint64_t frame, RunResult& result) {
    const game::LevelManager* manager = game::LevelManager::instance.get();
    LevelRun run;
    run.level = manager ? manager->LevelNumber : next_;
    run.won = won;
    run.seconds = t - started_;
    run.coins = eng::PlayerPrefs::current().get_int(game::keys::Coins) - coins_;
    result.levels.push_back(run);
    result.timeline.add(t, Kind::Note,
                        fmt::format("level {} {} after {:.3f} s, {:+d} coins", run.level, won ? "won" : "lost",
                                    run.seconds, run.coins));
    if (!won) return;
    won_all_ = run.level >= kLevelCount;
    next_ = won_all_ ? run.level : run.level + 1;
    awaiting_next_ = true;
    outcome_frame_ = frame;
  }
  std::uint64_t frames_since_outcome(std::uint64_t frame) const { return frame - outcome_frame_; }

 private:
  int next_ = 1;
  double started_ = 0.0;
  int coins_ = 0;
  bool awaiting_next_ = false;
  bool won_all_ = false;
  bool finished_ = false;
  std::uint64_t outcome_frame_ = 0;
};

// The campaign's summary line.
std::string campaign_summary(const RunResult& result, double game_seconds, double real_seconds) {
  // A level played again (a person's reload after a loss) counts once.
  std::array<bool, kLevelCount + 1> levels_won{};
  int won = 0, coins = 0;
  for (const LevelRun& run : result.levels) {
    if (run.won && run.level >= 1 && run.level <= kLevelCount && !levels_won[static_cast<std::size_t>(run.level)]) {
      levels_won[static_cast<std::size_t>(run.level)] = true;
      ++won;
    }
    coins += run.coins;
  }
  return fmt::format("campaign: {} of {} levels won, {} coins, {:.1f} s of game time, {} frames, {:.2f} s of real time",
                     won, kLevelCount, coins, game_seconds, result.frames, real_seconds);
}

RunResult fail(RunResult result, std::string message) {
  fmt::print(stderr, "mission: error: {}\n", message);
  result.status = kExitError;
  result.error = std::move(message);
  return result;
}

// Writes the recorded input with a header saying how to replay it.
bool write_recording(const RunOptions& options, const eng::InputScript& script, std::string& error) {
  std::ofstream file(options.record, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = fmt::format("{}: cannot write the recording", options.record.string());
    return false;
  }
  file << fmt::format("# mission input recording: replay with --script at --fps {} --seed {}\n", options.fps,
                      options.seed)
       << eng::write_input_script(script);
  if (!file.flush()) {
    error = fmt::format("{}: cannot write the recording", options.record.string());
    return false;
  }
  return true;
}

// Whether the level scene has content for `level`, asked of the scene itself in
// a scratch world over an in-memory store, so nothing is written (and, before
// the run's log sink, nothing printed). A scene without a level selector, or one
// that does not load, is left to the run to report.
bool level_has_content(const std::filesystem::path& build_list, int level) {
  eng::ScopedPrefs scratch;
  scratch.prefs().set_int(game::keys::key, level);
  eng::World world;
  eng::EngineSetup setup;
  setup.build_list = build_list;
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  if (!engine.scenes->load_scene_now(kLevelScene)) return true;
  const game::lvl* levels = game::lvl::of(world);
  return !levels || levels->has_content(level);
}

// Whether `path` can take the recording: a file that is not a directory, in a
// folder that exists and may be written. Checked before the run, nothing created.
bool recording_writable(const std::filesystem::path& path, std::string& why) {
  std::error_code ec;
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (std::filesystem::is_directory(path, ec)) {
    why = "it is a folder";
  } else if (!std::filesystem::is_directory(folder, ec)) {
    why = fmt::format("no folder {}", folder.string());
  } else if (std::filesystem::exists(path, ec) ? ::access(path.c_str(), W_OK) != 0 : ::access(folder.c_str(), W_OK) != 0) {
    why = std::strerror(errno);
  } else {
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::filesystem::path> resolve_build_list(const std::filesystem::path& given,
                                                        const std::filesystem::path& data, std::string& error) {
  if (!given.empty()) return given;
  std::optional<std::filesystem::path> dir = find_data_dir(data, error);
  if (!dir) return std::nullopt;
  return *dir / "scenes" / "build_list.json";
}

RunResult run_game(const RunOptions& options, std::FILE* out) {
  RunResult result;
  result.timeline = Timeline(out);

  // Everything that can be wrong with the arguments is found before the store
  // is opened, so a bad run never touches saved progress.
  // A free-play station is played like a level (straight in, input from the
  // autoplay or a script), on the map instead of the level scene.
  const bool station_mode = options.mode == RunOptions::Mode::Station;
  if (station_mode && options.station.empty())
    return fail(std::move(result), "--station: name the station by the title on its button");
  const bool level_mode = options.mode == RunOptions::Mode::Level || station_mode;
  if (!station_mode && level_mode && (options.level < 1 || options.level > kLevelCount))
    return fail(std::move(result), fmt::format("--level {}: unknown level (the levels are 1 to {})", options.level,
                                               kLevelCount));
  if (options.campaign && level_mode)
    return fail(std::move(result), "--campaign plays the whole game from the first scene, not one level or station");
  if (options.autoplay && !options.script.empty())
    return fail(std::move(result), "--autoplay and --script cannot be used together: the level is played either by "
                                   "the autoplay or by the script");
  if (options.fps < kMinFps || options.fps > kMaxFps)
    return fail(std::move(result), fmt::format("--fps {}: the levels play at {} to {} frames per second", options.fps,
                                               kMinFps, kMaxFps));
  // The window when asked for (or, by default on the command line, when a
  // display answers); a screenshot needs one.
  bool windowed = false;
  if (options.display == Display::Window) {
    if (!window_available())
      return fail(std::move(result), fmt::format("--window: {}", window_unavailable_reason()));
    windowed = true;
  } else if (options.display == Display::Auto) {
    windowed = window_available();
    if (!windowed && out) fmt::print(stderr, "mission: no display; playing headless\n");
  }
  if (!options.screenshot.empty() && !windowed)
    return fail(std::move(result), fmt::format("--screenshot needs the window: {}",
                                               options.display == Display::Headless ? "not with --headless"
                                                                                    : window_unavailable_reason()));
  // In the window a person plays, unless the autoplay or a script does.
  const bool person = windowed && !options.autoplay && options.script.empty();
  std::optional<eng::InputScript> script;
  if (!options.script.empty()) {
    try {
      script = eng::load_input_script(options.script);
    } catch (const eng::ScriptError& e) {
      return fail(std::move(result), e.what());
    }
  }
  std::string no_data;
  const std::optional<std::filesystem::path> found_list = resolve_build_list(options.build_list, options.data, no_data);
  if (!found_list) return fail(std::move(result), no_data);
  const std::filesystem::path& build_list = *found_list;
  eng::SceneReport list_report;
  std::optional<eng::BuildList> list = eng::BuildList::read(build_list, list_report);
  if (!list || !list_report.ok())
    return fail(std::move(result), fmt::format("{}: the build list cannot be read\n{}", build_list.string(),
                                               list_report.to_string()));
  if (!list->at(0)) return fail(std::move(result), fmt::format("{}: the build list has no scene 0", build_list.string()));
  if (station_mode && !list->find(kMapScene))
    return fail(std::move(result), fmt::format("{}: the build list has no \"{}\"", build_list.string(), kMapScene));
  if (level_mode && !station_mode && !list->find(kLevelScene))
    return fail(std::move(result), fmt::format("{}: the build list has no \"{}\"", build_list.string(), kLevelScene));
  if (std::string why; !options.record.empty() && !recording_writable(options.record, why))
    return fail(std::move(result), fmt::format("{}: cannot write the recording: {}", options.record.string(), why));
  game::register_all_classes();
  if (level_mode && !station_mode && !level_has_content(build_list, options.level))
    return fail(std::move(result), fmt::format("level {} has no content yet: \"{}\" has no level manager for it",
                                               options.level, kLevelScene));

  // The log prints from here on: opening the store may already have something to say (a
  // damaged store moved aside, what of it was carried over).
  TerminalLogSink sink(options.verbose);
  eng::ScopedLogSink log_guard(sink);
  std::unique_ptr<eng::PlayerPrefs> store;
  try {
    store = eng::PlayerPrefs::open_default(options.prefs);
  } catch (const eng::PrefsLockedError& e) {
    return fail(std::move(result), fmt::format("{}: the preference store is in use by another running game",
                                               e.path().string()));
  } catch (const eng::PrefsError& e) {
    return fail(std::move(result), fmt::format("the preference store cannot be opened: {}", e.what()));
  }
  // The store is the game's for this run; the previous one comes back after.
  struct StoreGuard {
    std::unique_ptr<eng::PlayerPrefs> previous;
    ~StoreGuard() { eng::PlayerPrefs::install(std::move(previous)); }
  } store_guard{eng::PlayerPrefs::install(std::move(store))};

  if (out) {
    const std::string who =
        person ? std::string(", played by you")
               : (script ? std::string(" with scripted input")
                         : (level_mode && !options.autoplay ? std::string() : std::string(" with the autoplay")));
    fmt::print(out, "mission: {}{}, {}, seed {}, store {}\n",
               station_mode ? fmt::format("station \"{}\"", options.station)
               : level_mode ? fmt::format("level {}", options.level)
                          : std::string(options.campaign ? (script || person ? "the campaign, levels 1 to 12"
                                                                             : "the campaign, levels 1 to 12, tapping through the front end")
                                        : (script || person ? "the game" : "the game, tapping through the front end")),
               who, windowed ? std::string("in the window") : fmt::format("headless at {} fps", options.fps),
               options.seed, eng::PlayerPrefs::current().path().string());
  }

  eng::World world;
  world.set_frame_duration(1.0f / static_cast<float>(options.fps));
  world.random().seed(options.seed);
  eng::EngineSetup setup;
  setup.build_list = build_list;
  const std::filesystem::path assets_dir = assets_dir_of(build_list);
  if (windowed) setup.audio = make_window_audio(assets_dir);
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  engine.audio.set_clip_dir(MISSION_CLIP_DIR);  // the clips' lengths from the sound files the build made
  eng::SceneManager& scenes = *engine.scenes;
  std::unique_ptr<FrameSource> frames;
  if (windowed) {
    std::string error;
    frames = make_window_frames(world, "Mission", assets_dir, error);
    if (!frames) return fail(std::move(result), fmt::format("the window cannot be opened: {}", error));
  } else {
    frames = make_headless_frames(world);
  }
  // In the window, what the terminal is told is also shown on the screen (a
  // store set aside, a scene that cannot be loaded), until the window closes.
  struct ScreenNotices {
    TerminalLogSink& sink;
    ~ScreenNotices() { sink.show_on(nullptr); }
  } screen_notices{sink};
  if (windowed) sink.show_on(frames.get());

  Timeline& timeline = result.timeline;
  // The timeline hears the ad service's events while the run lasts.
  struct AdWatch {
    eng::Ads& ads;
    std::array<int, kAdEvents.size()> ids{};
    ~AdWatch() {
      for (std::size_t i = 0; i < kAdEvents.size(); ++i) ads.unsubscribe(kAdEvents[i].first, ids[i]);
    }
  } ad_watch{engine.ads};
  for (std::size_t i = 0; i < kAdEvents.size(); ++i)
    ad_watch.ids[i] = engine.ads.subscribe(kAdEvents[i].first, [&timeline, &world, text = kAdEvents[i].second] {
      timeline.add(world.time().time, Kind::Ad, text);
    });

  std::optional<eng::InputRecorder> recorder;
  if (!options.record.empty()) recorder.emplace(engine.input);
  std::optional<Journey> journey;
  std::optional<Autoplay> autoplay;
  // What the script's lines that wait on a control look at.
  ScriptScreenControls script_screen;
  if (script) {
    engine.input.add_source<eng::ScriptedInputSource>(std::move(*script)).set_screen(&script_screen);
  } else if (!person) {
    // `run` taps through the front end, then the autoplay plays the level.
    if (!level_mode) journey.emplace(engine.input);
    if (options.autoplay || !level_mode) autoplay.emplace(engine.input);
  }

  // A station run: the station's button is tapped by the runner unless a
  // person or a script plays (a recording holds the tap).
  std::optional<StationRun> station;
  if (station_mode) station.emplace(options.station);
  const bool station_taps = station_mode && !person && !script;

  eng::SceneReport report;
  bool loaded = false;
  if (station_mode) {
    // Straight onto the map; nothing selects or unlocks a level there.
    loaded = scenes.load_scene_now(kMapScene, &report);
  } else if (level_mode) {
    // Straight into the level: the selected level is the store's "key", as the
    // level selection leaves it; the level scene is loaded directly.
    eng::PlayerPrefs::current().set_int(game::keys::key, options.level);
    loaded = scenes.load_scene_now(kLevelScene, &report);
  } else {
    loaded = scenes.load_scene_now(list->at(0)->name, &report);
  }
  if (!loaded) return fail(std::move(result), fmt::format("the first scene cannot be loaded\n{}", report.to_string()));

  const double limit = options.max_seconds > 0 ? options.max_seconds
                                               : (person ? std::numeric_limits<double>::infinity() : 600.0);
  // A person plays on after an outcome (next level, reload, home); so does a
  // run that still has its screenshot to take.
  const bool shot = !options.screenshot.empty();
  const bool ends_at_outcome = !person && !shot;
  // A campaign goes on after each win; each level has the whole limit.
  std::optional<Campaign> campaign;
  if (options.campaign) campaign.emplace();
  double limit_from = 0.0;
  const auto real_start = std::chrono::steady_clock::now();
  LevelWatch::Outcome last_outcome = LevelWatch::Outcome::None;
  bool closed = false;
  LevelWatch watch;
  const eng::Scene* scene = &world.active_scene();
  // Every load (a reload too) replaces the scene manager's scene data.
  const eng::SceneData* scene_data = scenes.active_scene_data();
  std::uint64_t frames_in_scene = 0;
  std::size_t refusals_seen = scenes.refused_loads();
  bool in_level_scene = scene->name == kLevelScene;
  timeline.add(world.time().time, Kind::Scene, fmt::format("scene: {}", scene->name));
  // The autoplay looks the scene up once per load (a reload too) and plays
  // nothing but the level scene (in a station run, the map).
  if (autoplay) autoplay->scene_loaded(world);
  script_screen.scene_loaded(world);
  bool on_map = scene->name == kMapScene;
  if (station && on_map) station->scene_loaded(world);

  bool shot_taken = false;
  while (world.time().unscaled_time - limit_from + 1e-9 < limit && !world.quit_requested()) {
    if (!frames->frame()) {
      closed = true;
      break;
    }
    ++frames_in_scene;
    if (options.after_frame) options.after_frame(world);
    // A scene the flow asked for and could not get: a run ends with the error
    // (the faults are in the log above it); a person goes back to the menu,
    // unless the menu itself is what failed.
    if (scenes.refused_loads() != refusals_seen) {
      refusals_seen = scenes.refused_loads();
      const std::string& failed = scenes.last_refused_scene();
      if (!person || failed == "'Menu'" || !list->find("Menu"))
        return fail(std::move(result), fmt::format("scene {} cannot be loaded (its faults are listed above); the run ends",
                                                   failed));
      eng::Log::error("scene {} cannot be loaded (its faults are listed above); back to the menu", failed);
      scenes.load_scene("Menu");
    }
    if (scenes.active_scene_data() != scene_data) {
      scene_data = scenes.active_scene_data();
      frames_in_scene = 0;
      in_level_scene = scene->name == kLevelScene;
      timeline.add(world.time().time, Kind::Scene, fmt::format("scene: {}", scene->name));
      watch.scene_loaded();
      if (autoplay) autoplay->scene_loaded(world);
      script_screen.scene_loaded(world);
      on_map = scene->name == kMapScene;
      if (station && on_map) station->scene_loaded(world);
      if (campaign) {
        if (in_level_scene) campaign->level_scene_loaded(world.time().time);
        campaign->scene_loaded(scene->name);
        if (campaign->finished()) break;
      }
    }
    // A level root without a level manager has no content yet: nothing would ever happen.
    if (in_level_scene && frames_in_scene == kLevelStartFrames && !game::LevelManager::instance.get()) {
      const int selected = eng::PlayerPrefs::current().get_int(game::keys::key);
      return fail(std::move(result), fmt::format("level {} has no content yet: \"{}\" has no level manager for it",
                                                 selected, kLevelScene));
    }
    LevelWatch::Outcome outcome = LevelWatch::Outcome::None;
    if (!station) {
      outcome = watch.after_frame(world, timeline);
    } else if (on_map) {
      // A station's outcome is its result line on the map.
      std::string error;
      if (!station->after_frame(world, station_taps ? &engine.input : nullptr, frames_in_scene, timeline, error))
        return fail(std::move(result), error);
      if (station->fresh() != StationRun::Outcome::None)
        outcome = station->fresh() == StationRun::Outcome::Won ? LevelWatch::Outcome::Won : LevelWatch::Outcome::Lost;
    }
    if (outcome != LevelWatch::Outcome::None) last_outcome = outcome;
    if (campaign && !station && watch.fresh()) {
      campaign->level_ended(outcome == LevelWatch::Outcome::Won, world.time().time, world.time().frame_count, result);
      if (outcome == LevelWatch::Outcome::Won) {
        if (journey) journey->select(campaign->next_level());
        limit_from = world.time().unscaled_time;
      }
    }
    if (shot && world.time().unscaled_time + 1e-9 >= options.screenshot_at) {
      if (!frames->screenshot(options.screenshot))
        return fail(std::move(result), fmt::format("{}: cannot write the screenshot", options.screenshot.string()));
      timeline.add(world.time().time, Kind::Note, fmt::format("screenshot: {}", options.screenshot.string()));
      shot_taken = true;
      break;
    }
    if (outcome != LevelWatch::Outcome::None && ends_at_outcome &&
        !(campaign && outcome == LevelWatch::Outcome::Won))
      break;
    if (journey && !in_level_scene) journey->after_frame(world, frames_in_scene);
    // The campaign leads on through the success popup's Next, as a person would.
    if (journey && campaign && in_level_scene && campaign->awaiting_next()) {
      game::HUD_PopupManager* hud = game::HUD_PopupManager::Instance.get();
      if (eng::GameObject* popup = hud ? hud->LevelUpPopup.get() : nullptr; popup && popup->active_self())
        journey->next_level(world, *popup, campaign->frames_since_outcome(world.time().frame_count));
    }
    if (autoplay && (in_level_scene || (station && on_map))) autoplay->after_frame(world);
  }
  result.frames = world.time().frame_count;

  const double t = world.time().time;
  // A campaign is won only once every level was; a won level followed by one
  // that came to no outcome is no outcome.
  const LevelWatch::Outcome ended = campaign && last_outcome == LevelWatch::Outcome::Won && !campaign->finished()
                                        ? LevelWatch::Outcome::None
                                        : last_outcome;
  if (shot_taken) {
    result.status = kExitWon;
  } else if (ended == LevelWatch::Outcome::Won) {
    result.status = kExitWon;
  } else if (ended == LevelWatch::Outcome::Lost) {
    result.status = kExitLost;
  } else {
    timeline.add(t, Kind::Outcome,
                 closed                   ? std::string("outcome: none (the window was closed)")
                 : world.quit_requested() ? std::string("outcome: none (the game quit)")
                                          : fmt::format("outcome: none after {:.1f} s", limit));
    result.status = kExitNoOutcome;
  }
  if (out && windowed) fmt::print(out, "mission: {}\n", frames->frame_time_summary());
  if (out && campaign) {
    fmt::print(out, "mission: {}\n",
               campaign_summary(result, t,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - real_start).count()));
    for (const LevelRun& run : result.levels)
      fmt::print(out, "mission:   level {:2}  {:4}  {:6.1f} s  {:+4d} coins\n", run.level, run.won ? "won" : "lost",
                 run.seconds, run.coins);
  }
  if (recorder) {
    std::string error;
    if (!write_recording(options, recorder->script(), error)) return fail(std::move(result), error);
  }
  return result;
}

}  // namespace mission
