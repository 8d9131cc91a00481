// Frames of each level in the window, the full look beside the flat one, on
// the same world in one run: a whole frame's work (world step, draw list,
// drawing, present), and the CPU side of it (the world's step and building
// the draw list) with the draw calls per frame as counters. Needs a display
// (tools/window_bench.sh runs it under Xvfb); without one it reports the error.
#include "bench/support/level_bench.hpp"
#include "engine/window/window.hpp"

#include <memory>

namespace {

enum Look { kFull = 0, kFlat = 1 };

void BM_LevelWindowFrame(benchmark::State& state) {
  if (!eng::display_available()) {
    state.SkipWithError("no display (run it through tools/window_bench.sh)");
    return;
  }
  bench::LevelWorld lw(static_cast<int>(state.range(0)));  // start-up, intro and description behind it
  if (!lw.loaded) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  eng::WindowSettings settings;
  settings.hidden = true;
  settings.sound = false;
  settings.target_frame_rate = 0;
  settings.flat_look = state.range(1) == kFlat;
  eng::WindowFrontEnd window(lw.world, settings);
  lw.world.time().target_frame_rate = 0;  // unpaced
  for (int i = 0; i < 10; ++i) window.frame();  // textures made, buffers grown
  window.reset_frame_stats();
  for (auto _ : state) benchmark::DoNotOptimize(window.frame());
  const eng::WindowFrameStats s = window.frame_stats();
  state.counters["step_ms"] = s.step_ms;
  state.counters["list_ms"] = s.list_ms;
  state.counters["cpu_ms"] = s.step_ms + s.list_ms;
  state.counters["draw_calls"] = s.draw_calls;
  state.counters["renderers"] = s.instances;
  state.SetLabel(state.range(1) == kFlat ? "flat" : "full");
}

void levels(benchmark::internal::Benchmark* b) {
  for (int level = 1; level <= 12; ++level)
    for (int look : {kFull, kFlat}) b->Args({level, look});
}
BENCHMARK(BM_LevelWindowFrame)->Apply(levels)->ArgNames({"level", "flat"})->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
