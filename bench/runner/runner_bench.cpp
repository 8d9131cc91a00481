// Headless frames per second of the level scene: the bare frame loop with
// every engine service, and whole runs through the runner (timeline watch,
// the autoplay, store) as `mission play --level N` plays them.
#include "apps/mission/runner.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"
#include "game/registry.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Allocations are counted through operator new and the physics library's hooks.
[[maybe_unused]] const bool g_counts_bullet = bench::bullet_allocations_counted();

const std::filesystem::path kBuildList = std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";

class QuietSink final : public eng::LogSink {
 public:
  void write(eng::LogLevel, std::string_view) override {}
  bool reads(eng::LogLevel level) const override { return level != eng::LogLevel::Info; }
};

// One frame of "Main_Scene" with level N selected (the argument), once the
// level's start-up is behind it: its managers, HUD, checkpoints and props.
void BM_MainSceneFrame(benchmark::State& state) {
  QuietSink sink;
  eng::ScopedLogSink guard(sink);
  eng::ScopedPrefs prefs;
  prefs.prefs().set_int(game::keys::key, static_cast<int>(state.range(0)));
  game::register_all_classes();
  eng::World world;
  eng::EngineSetup setup;
  setup.build_list = kBuildList;
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  if (!engine.scenes->load_scene_now("Main_Scene")) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  world.step_frames(600);  // start-up, intro and description behind us
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) world.step();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MainSceneFrame)->Arg(1)->Arg(2)->Arg(3);

// A whole headless run at 60 fps, boot, store and scene load included.
std::uint64_t play(benchmark::State& state, mission::RunOptions options, int want_status) {
  const auto store = std::filesystem::temp_directory_path() /
                     ("mission-runner-bench-" + std::to_string(::getpid()) + ".sqlite3");
  options.mode = mission::RunOptions::Mode::Level;
  options.prefs = store;
  options.build_list = kBuildList;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    mission::RunResult r = mission::run_game(options, nullptr);
    if (r.status != want_status) {
      state.SkipWithError("the run did not end as it should");
      break;
    }
    frames += r.frames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/run"] = state.iterations() ? static_cast<double>(frames / state.iterations()) : 0.0;
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix, ec);
  return frames;
}

// `mission play --level 1 --max-seconds S` with nobody playing: the level
// waits at its start button (a 5-minute level's worth of frames at 300).
void BM_RunnerPlaysLevelOne(benchmark::State& state) {
  mission::RunOptions options;
  options.level = 1;
  options.max_seconds = static_cast<double>(state.range(0));
  play(state, options, mission::kExitNoOutcome);
}
BENCHMARK(BM_RunnerPlaysLevelOne)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond);

// `mission play --level N --autoplay`: the autoplay plays level N to its win.
void BM_AutoplayWinsLevel(benchmark::State& state) {
  mission::RunOptions options;
  options.level = static_cast<int>(state.range(0));
  options.autoplay = true;
  play(state, options, mission::kExitWon);
}
BENCHMARK(BM_AutoplayWinsLevel)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The station levels: the airport (6) and the errands in town (8).
BENCHMARK(BM_MainSceneFrame)->Arg(6)->Arg(8);
BENCHMARK(BM_AutoplayWinsLevel)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

// The school day: its screens, the head teacher on the navigation mesh, the pupils in the yard.
BENCHMARK(BM_MainSceneFrame)->Arg(4);
BENCHMARK(BM_AutoplayWinsLevel)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

// The night at the morgue (12): the dark, the watchman on his round, the bag.
BENCHMARK(BM_MainSceneFrame)->Arg(12);
BENCHMARK(BM_AutoplayWinsLevel)->Arg(12)->Unit(benchmark::kMillisecond);
