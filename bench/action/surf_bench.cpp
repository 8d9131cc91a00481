// Headless frames per second of level 10, the beach: a frame of the surfing
// run under way (the surfer on the path, the board on the water, the swells,
// rings, coins, barrels and crates about), and the autoplay's whole winning
// run through the runner.
#include "apps/mission/runner.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui.hpp"
#include "game/frontend/progress.hpp"
#include "game/registry.hpp"

#include "bench/support/level_bench.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

[[maybe_unused]] const bool g_counts_bullet = bench::bullet_allocations_counted();

eng::GameObject* named(const eng::World& world, const char* name) {
  for (eng::GameObject* o : world.objects())
    if (o->name == name && o->active_in_hierarchy()) return o;
  return nullptr;
}

// A frame of the run under way: the start button pressed and the speed set
// low (0.28 m/s): the surfer rides on for the 15,000 frames timed (some
// 250 s of game time) and comes nowhere near the barrels.
void BM_BeachRideFrame(benchmark::State& state) {
  bench::QuietSink sink;
  eng::ScopedLogSink guard(sink);
  eng::ScopedPrefs prefs;
  prefs.prefs().set_int(game::keys::key, 10);
  game::register_all_classes();
  eng::World world;
  eng::EngineSetup setup;
  setup.build_list = bench::kBuildList;
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  if (!engine.scenes->load_scene_now("Main_Scene")) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  engine.events.own_pointer_source(nullptr);
  eng::GameObject* start = nullptr;
  for (int i = 0; i < 900 && !(start = named(world, "StartOKButton")); ++i) world.step();
  eng::GameObject* slider = named(world, "SpeedSlider");
  if (!start || !slider) {
    state.SkipWithError("level 10 does not come to its start button");
    return;
  }
  engine.events.tap(start->get_component<eng::ui::RectTransform>()->screen_rect().center());
  world.step();
  const eng::ui::Rect r = slider->get_component<eng::ui::RectTransform>()->screen_rect();
  engine.events.tap(eng::Vec2(r.center().x, r.min.y + r.size.y * 0.02f));  // a slow ride
  world.step_frames(120);
  bench::step_frames(state, world);
}
BENCHMARK(BM_BeachRideFrame)->Iterations(15000);

// `mission play --level 10 --autoplay`: boot, load and the winning run.
void BM_AutoplayWinsTheBeach(benchmark::State& state) {
  mission::RunOptions options;
  options.level = 10;
  options.autoplay = true;
  bench::play_level(state, options, mission::kExitWon);
}
BENCHMARK(BM_AutoplayWinsTheBeach)->Unit(benchmark::kMillisecond);

}  // namespace
