// Headless frames of the training camp (level 5) and the dance party
// (level 7): the level as it waits (no activity on), and the same level in
// the same process with its finale's activity playing (the run, the
// dance-off), kept going so that it never ends inside the timing.
#include "bench/support/alloc_counter.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/action/dance_game.hpp"
#include "game/activities/yoga_jog.hpp"
#include "game/frontend/progress.hpp"
#include "game/registry.hpp"

#include "bench/support/level_bench.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Arguments: the level (5 or 7) and whether its finale's activity plays (1) or not (0).
void BM_LevelWithActivityFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool playing = state.range(1) != 0;
  bench::LevelWorld lw(level);  // start-up, intro and description behind it
  if (!lw.loaded) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  eng::World& world = lw.world;
  world.time().time_scale = 1.0f;
  eng::GameObject* activity = nullptr;  // off until its checkpoint: looked up among all objects
  for (eng::GameObject* o : world.objects())
    if (o->name == (level == 5 ? "Jog" : "DanceGame")) activity = o;
  if (!activity) {
    state.SkipWithError("the level has no such activity");
    return;
  }
  game::joging* jog = activity->get_component<game::joging>();
  game::Lvl7scr* dance = activity->get_component<game::Lvl7scr>();
  if (playing) activity->set_active(true);
  world.step_frames(10);
  const std::uint64_t allocs = bench::allocations();
  std::int64_t n = 0;
  for (auto _ : state) {
    world.step();
    // Keep it going: the run's bar half full, the dance-off's lives and score where they started.
    if (playing && ++n % 256 == 0) {
      if (jog) jog->Mask->set_fill_amount(0.5f);
      if (dance) dance->lives = 3, dance->score = 0;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelWithActivityFrame)->Args({5, 0})->Args({5, 1})->Args({7, 0})->Args({7, 1});

}  // namespace
