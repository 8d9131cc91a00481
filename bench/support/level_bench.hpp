// Shared by the level benchmarks: "Main_Scene" of the shipped build list with
// one level selected and its start-up behind it, and whole headless runs of a
// level through the runner (boot, store and scene load included).
#pragma once

#include "apps/mission/runner.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"
#include "game/registry.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace bench {

inline const std::filesystem::path kBuildList = std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";

// Warnings and errors are read (and dropped), so info lines are never built.
class QuietSink final : public eng::LogSink {
 public:
  void write(eng::LogLevel, std::string_view) override {}
  bool reads(eng::LogLevel level) const override { return level != eng::LogLevel::Info; }
};

// The level scene's world with every engine service, `level` selected, at
// its start button: start-up, intro and description behind it (each level's
// description is up for its own time, so the frames are counted until the
// button shows, 60 s at most). `loaded` is false when "Main_Scene" does not
// load.
struct LevelWorld {
  explicit LevelWorld(int level) {
    prefs.prefs().set_int(game::keys::key, level);
    game::register_all_classes();
    eng::EngineSetup setup;
    setup.build_list = kBuildList;
    engine = &eng::install_engine(world, std::move(setup));
    loaded = engine->scenes->load_scene_now("Main_Scene");
    for (int i = 0; loaded && i < 60 * 60 && !world.find("StartOKButton"); ++i) world.step();
  }
  QuietSink sink;
  eng::ScopedLogSink guard{sink};
  eng::ScopedPrefs prefs;
  eng::World world;
  eng::Engine* engine = nullptr;
  bool loaded = false;
};

// Steps `world` once an iteration, counting frames a second and heap
// allocations a frame (warm the world up before).
inline void step_frames(benchmark::State& state, eng::World& world) {
  const std::uint64_t allocs = allocations();
  for (auto _ : state) world.step();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(allocations() - allocs) / static_cast<double>(state.iterations());
}

// Runs `options` (a level run on a fresh store of its own) once per iteration
// and counts frames per second and per run; the benchmark fails on a run that
// does not end with `want_status`. Returns the frames of all runs.
inline std::uint64_t play_level(benchmark::State& state, mission::RunOptions options, int want_status) {
  const auto store = std::filesystem::temp_directory_path() /
                     ("mission-level-bench-" + std::to_string(::getpid()) + ".sqlite3");
  const auto remove_store = [&store] {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix, ec);
  };
  options.mode = mission::RunOptions::Mode::Level;
  options.prefs = store;
  options.build_list = kBuildList;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    remove_store();
    mission::RunResult r = mission::run_game(options, nullptr);
    if (r.status != want_status) {
      state.SkipWithError("the run did not end as it should");
      break;
    }
    frames += r.frames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/run"] = state.iterations() ? static_cast<double>(frames / state.iterations()) : 0.0;
  remove_store();
  return frames;
}

}  // namespace bench
