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

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path kBuildList = std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";

class QuietSink final : public eng::LogSink {
 public:
  void write(eng::LogLevel, std::string_view) override {}
};

eng::GameObject* named(eng::World& world, const std::string& name) {
  for (eng::GameObject* o : world.objects())
    if (o->name == name && !o->destroying()) return o;
  return nullptr;
}

// One frame of "Main_Scene" with level 9 or 11 (the argument) under way.
void BM_ActionLevelFrame(benchmark::State& state) {
  QuietSink sink;
  eng::ScopedLogSink guard(sink);
  eng::ScopedPrefs prefs;
  const int level = static_cast<int>(state.range(0));
  prefs.prefs().set_int(game::keys::key, level);
  game::register_all_classes();
  eng::World world;
  eng::EngineSetup setup;
  setup.build_list = kBuildList;
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  if (!engine.scenes->load_scene_now("Main_Scene")) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  world.step_frames(600);  // start-up and description behind us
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
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) world.step();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ActionLevelFrame)->Arg(9)->Arg(11);

// The autoplay wins the level through the runner, headless at 60 fps.
void BM_AutoplayWinsActionLevel(benchmark::State& state) {
  const auto store = std::filesystem::temp_directory_path() /
                     ("mission-action-bench-" + std::to_string(::getpid()) + ".sqlite3");
  mission::RunOptions options;
  options.mode = mission::RunOptions::Mode::Level;
  options.level = static_cast<int>(state.range(0));
  options.autoplay = true;
  options.prefs = store;
  options.build_list = kBuildList;
  options.max_seconds = 200;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    mission::RunResult r = mission::run_game(options, nullptr);
    if (r.status != mission::kExitWon) {
      state.SkipWithError("the autoplay did not win");
      break;
    }
    frames += r.frames;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix, ec);
}
BENCHMARK(BM_AutoplayWinsActionLevel)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);

}  // namespace
