// Headless frames per second of the chase (level 9) and the fire (level 11)
// with their action going: the thug lunging at the player and the getaway car
// driving round the block under its drive, or the fire engine driving with
// its cannon's jet on; and the autoplay winning each through the runner.
#include "apps/mission/runner.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "game/frontend/progress.hpp"
#include "game/player/vehicle.hpp"
#include "game/registry.hpp"

#include "bench/support/level_bench.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

eng::GameObject* named(eng::World& world, const std::string& name) {
  for (eng::GameObject* o : world.objects())
    if (o->name == name && !o->destroying()) return o;
  return nullptr;
}

// One frame of "Main_Scene" with level 9 or 11 (the argument) under way.
void BM_ActionLevelFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  bench::LevelWorld lw(level);  // start-up, intro and description behind it
  if (!lw.loaded) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  eng::World& world = lw.world;
  eng::Engine& engine = *lw.engine;
  world.time().time_scale = 1.0f;
  eng::TouchControls& tc = engine.input.controls();
  if (level == 9) {
    // The player stands in the lane with the thug at him; the getaway car drives.
    eng::GameObject* player = named(world, "Player");
    eng::GameObject* thug = named(world, "Thug");
    eng::GameObject* getaway = named(world, "GetawayCar");
    if (!player || !thug || !getaway) {
      state.SkipWithError("level 9 is not as expected");
      return;
    }
    player->transform().set_position(eng::Vec3(0.0f, 0.0f, 12.0f));
    getaway->set_active(true);
  } else {
    // The fire engine drives up the street, the cannon's jet on.
    eng::GameObject* engine_car = named(world, "FireEngine");
    eng::GameObject* jet = named(world, "Jet");
    if (!engine_car || !jet) {
      state.SkipWithError("level 11 is not as expected");
      return;
    }
    if (auto* drive = engine_car->get_component<game::VehicleController>()) drive->StartEngine();
    tc.set_axis("Throttle", 0.3f);
    jet->set_active(true);
  }
  world.step_frames(120);
  bench::step_frames(state, world);
}
BENCHMARK(BM_ActionLevelFrame)->Arg(9)->Arg(11);

// The autoplay wins the level through the runner, headless at 60 fps.
void BM_AutoplayWinsActionLevel(benchmark::State& state) {
  mission::RunOptions options;
  options.level = static_cast<int>(state.range(0));
  options.autoplay = true;
  options.max_seconds = 200;
  bench::play_level(state, options, mission::kExitWon);
}
BENCHMARK(BM_AutoplayWinsActionLevel)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);

}  // namespace
