// Headless frames per second of the level scene: the bare frame loop with
// every engine service, and whole runs through the runner (timeline watch,
// the autoplay, store) as `mission play --level N` plays them.
#include "apps/mission/autoplay.hpp"
#include "apps/mission/runner.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"
#include "game/registry.hpp"

#include "bench/support/level_bench.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Allocations are counted through operator new and the physics library's hooks.
[[maybe_unused]] const bool g_counts_bullet = bench::bullet_allocations_counted();

// One frame of "Main_Scene" with level N selected (the argument), once the
// level's start-up is behind it: its managers, HUD, checkpoints and props.
void BM_MainSceneFrame(benchmark::State& state) {
  bench::LevelWorld lw(static_cast<int>(state.range(0)));  // start-up, intro and description behind it
  if (!lw.loaded) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  eng::World& world = lw.world;
  bench::step_frames(state, world);
}
BENCHMARK(BM_MainSceneFrame)->Arg(1)->Arg(2)->Arg(3);

// `mission play --level 1 --max-seconds S` with nobody playing: the level
// waits at its start button (a 5-minute level's worth of frames at 300).
void BM_RunnerPlaysLevelOne(benchmark::State& state) {
  mission::RunOptions options;
  options.level = 1;
  options.max_seconds = static_cast<double>(state.range(0));
  bench::play_level(state, options, mission::kExitNoOutcome);
}
BENCHMARK(BM_RunnerPlaysLevelOne)->Arg(60)->Arg(300)->Unit(benchmark::kMillisecond);

// `mission play --level N --autoplay`: the autoplay plays level N to its win.
void BM_AutoplayWinsLevel(benchmark::State& state) {
  mission::RunOptions options;
  options.level = static_cast<int>(state.range(0));
  options.autoplay = true;
  bench::play_level(state, options, mission::kExitWon);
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

namespace {

// The levels not measured above: the training camp (5), the dance party (7),
// the chase (9), the beach (10) and the fire (11); so every level has both
// figures and the heaviest is found among all twelve.
BENCHMARK(BM_MainSceneFrame)->Arg(5)->Arg(7)->Arg(9)->Arg(10)->Arg(11);
BENCHMARK(BM_AutoplayWinsLevel)->Arg(5)->Arg(7)->Arg(9)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond);

// `mission run --campaign --headless` on a fresh store: the boot, the front end
// and all twelve levels through each success popup's Next, in one run.
void BM_Campaign(benchmark::State& state) {
  const auto store = std::filesystem::temp_directory_path() /
                     ("mission-campaign-bench-" + std::to_string(::getpid()) + ".sqlite3");
  const auto remove_store = [&store] {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix, ec);
  };
  mission::RunOptions options;
  options.campaign = true;
  options.prefs = store;
  options.build_list = bench::kBuildList;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    remove_store();
    const mission::RunResult r = mission::run_game(options, nullptr);
    if (r.status != mission::kExitWon) {
      state.SkipWithError("the campaign was not won");
      break;
    }
    frames += r.frames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/run"] = state.iterations() ? static_cast<double>(frames / state.iterations()) : 0.0;
  remove_store();
}
BENCHMARK(BM_Campaign)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Frames of level N (the argument) while the autoplay plays it, from the
// level scene's load to its outcome, again and again: the level's real load
// during play (its chase, crowds, activities), with the boot and the loads
// left out of the time.
void BM_PlayedLevelFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  bench::QuietSink sink;
  eng::ScopedLogSink guard(sink);
  eng::ScopedPrefs prefs;
  game::register_all_classes();
  eng::World world;
  eng::EngineSetup setup;
  setup.build_list = bench::kBuildList;
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  engine.audio.set_clip_dir(MISSION_CLIP_DIR);  // the clips' lengths, as the runner has them
  mission::Autoplay autoplay(engine.input);
  int runs = 0, won = 0;
  const auto load = [&] {
    prefs.prefs().set_int(game::keys::key, level);
    const int open = prefs.prefs().get_int(game::keys::openlevel, 1);
    const bool loaded = engine.scenes->load_scene_now("Main_Scene");
    prefs.prefs().set_int(game::keys::openlevel, open);  // every run of the level starts alike
    if (loaded) autoplay.scene_loaded(world);
    return loaded;
  };
  if (!load()) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  std::uint64_t allocs = bench::allocations();  // less the loads'
  for (auto _ : state) {
    world.step();
    autoplay.after_frame(world);
    if (autoplay.finished()) {
      state.PauseTiming();
      const std::uint64_t before = bench::allocations();
      ++runs;
      won += prefs.prefs().get_int(game::keys::openlevel, 1) > level ? 1 : 0;
      prefs.prefs().set_int(game::keys::openlevel, 1);
      load();
      allocs += bench::allocations() - before;
      state.ResumeTiming();
    }
  }
  if (runs > 0 && won < runs) state.SkipWithError("the autoplay lost the level");
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["runs"] = runs;
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayedLevelFrame)->DenseRange(1, 12);

}  // namespace
