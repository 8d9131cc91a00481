/*
 * Loads one scene, named in the build list or given as a scene file, and runs it in a window or
 * headless. The choice of front end is settled first; then come the build list, the engine
 * services, the preferences and the scene load, in that order. Headless, the world is stepped to a
 * time limit or a quit request; in a window it runs to a screenshot, or frame by frame until a
 * limit, a scene change or the window ends it.
 */
#include "apps/mission/view.hpp"

#include "apps/mission/data_dir.hpp"
#include "apps/mission/frames.hpp"
#include "apps/mission/runner.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#if MISSION_HAVE_WINDOW
#include "engine/window/window.hpp"
#endif

#include <cstdio>
#include <filesystem>
#include <limits>

namespace mission {

int run_view(const ViewOptions& o) {
  // The scene's faults and the run's warnings and errors reach the terminal.
  TerminalLogSink sink(false);
  eng::ScopedLogSink log_guard(sink);
  bool use_window = !o.headless;
#if MISSION_HAVE_WINDOW
  // A missing display only falls back to headless when no window was explicitly asked for.
  if (use_window && !o.window && !eng::display_available()) {
    std::fprintf(stderr, "mission view: no display; running headless\n");
    use_window = false;
  }
#else
  if (o.window) {
    std::fprintf(stderr, "mission view: built without the window front end (tools/deps.sh installs SDL2, imgui, stb)\n");
    return kExitError;
  }
  use_window = false;
#endif
  // Tested after the fallback above, so a screenshot request that lost its window ends in an error
  // instead of a run without an image.
  if (o.screenshot && !use_window) {
    std::fprintf(stderr, "mission view: --screenshot needs a window\n");
    return kExitError;
  }

  eng::World world;
  eng::EngineSetup setup;
  // A scene file (e.g. a test level) joins the build list under its file's stem.
  const bool is_file = o.scene.ends_with(".scene.json");
  std::string name = o.scene;
  // The build list of the data folder.
  std::string no_data;
  const std::optional<std::filesystem::path> found_list = resolve_build_list({}, o.data, no_data);
  if (!found_list) {
    std::fprintf(stderr, "mission view: %s\n", no_data.c_str());
    return kExitError;
  }
  const std::filesystem::path& build_list = *found_list;
  // For a scene file the engine starts without a build list; the list is read further down,
  // extended by the file and handed to a SceneManager added there.
  if (!is_file) setup.build_list = build_list;
#if MISSION_HAVE_WINDOW
  if (use_window) setup.audio = make_window_audio(assets_dir_of(build_list));
#endif
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  for (const std::string& p : o.prefs) {  // checked KEY=INT by the command line
    const auto eq = p.find('=');
    // Stored before the scene loads, so that its objects can already read the values: "coins=50"
    // sets "coins" to 50.
    eng::PlayerPrefs::current().set_int(p.substr(0, eq), std::stoi(p.substr(eq + 1)));
  }
  eng::SceneManager* scenes = engine.scenes;
  eng::SceneReport report;
  if (is_file) {
    if (!std::filesystem::exists(o.scene)) {
      std::fprintf(stderr, "mission view: %s: no such scene file\n", o.scene.c_str());
      return kExitError;
    }
    auto list = eng::BuildList::read(build_list, report);
    if (!list) {
      std::fprintf(stderr, "mission view: %s: the build list cannot be read\n%s\n", build_list.string().c_str(),
                   report.to_string().c_str());
      return kExitError;
    }
    name = std::filesystem::path(o.scene).filename().string();
    // Cuts the 11 characters of the suffix, so "levels/test.scene.json" is listed as "test". The
    // ends_with test behind is_file guarantees that the name is long enough.
    name.resize(name.size() - std::string_view(".scene.json").size());
    list->add(name, o.scene);
    scenes = &world.add_service<eng::SceneManager>(world, std::move(*list));  // last, as the engine set-up has it
  }
  if (!scenes) return kExitError;
  if (!scenes->load_scene_now(name, &report)) {
    std::fprintf(stderr, "mission view: cannot load scene \"%s\"%s%s (its faults are listed above)\n", o.scene.c_str(),
                 is_file ? "" : " from ", is_file ? "" : build_list.string().c_str());
    return kExitError;
  }
  const std::string first = scenes->active_scene_name();

  if (!use_window) {
    // Zero or less means 5 seconds here, whereas the window loop takes it as no limit.
    const double seconds = o.seconds > 0 ? o.seconds : 5.0;
    while (world.time().time < seconds && !world.quit_requested()) world.step();
    std::printf("scene: %s\n", scenes->active_scene_name().c_str());
    return 0;
  }
#if MISSION_HAVE_WINDOW
  try {
    eng::WindowSettings ws;
    ws.title = "Mission - " + o.scene;
    ws.assets_dir = assets_dir_of(build_list);
    eng::WindowFrontEnd window(world, ws);
    window.set_debug_overlay(o.debug);
    int rc = 0;
    if (o.screenshot) {
      eng::RunLimits limits;
      limits.until_time = o.at;
      limits.screenshot = *o.screenshot;
      rc = window.run(limits);
    } else {
      const double until = o.seconds > 0 ? o.seconds : std::numeric_limits<double>::infinity();
      while (world.time().time < until && window.frame()) {
        // Compared after the frame has run, against the name noted right after loading.
        if (o.exit_on_scene_change && scenes->active_scene_name() != first) break;
      }
    }
    std::printf("scene: %s\n", scenes->active_scene_name().c_str());
    if (o.frame_time)
      std::printf("frames: %ld, mean frame time: %.3f ms (work, without pacing)\n", window.frames(), window.mean_frame_ms());
    std::fflush(stdout);
    return rc;
  } catch (const eng::WindowError& e) {
    std::fprintf(stderr, "mission view: %s\n", e.what());
    return kExitError;
  }
#else
  return kExitError;
#endif
}

}  // namespace mission
