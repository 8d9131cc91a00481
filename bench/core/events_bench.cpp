// A frame full of events: objects switched off and on with their children,
// behaviours disabled and enabled, an object destroyed and an info line
// logged that no sink reads. Reports heap allocations per frame (goal 0).
#include "bench/support/alloc_counter.hpp"
#include "engine/core/world.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class Listener final : public eng::Behaviour {
 public:
  int calls = 0;
  void on_enable() override { ++calls; }
  void on_disable() override { ++calls; }
  void update() override { ++calls; }
};

class Switcher final : public eng::Behaviour {
 public:
  std::vector<eng::GameObject*> targets;
  std::vector<Listener*> toggled;
  int frame = 0;
  void update() override {
    ++frame;
    for (eng::GameObject* t : targets) t->set_active(frame % 2 == 0);
    for (Listener* l : toggled) l->set_enabled(frame % 2 != 0);
    eng::Log::info("frame {} switched {} objects", frame, targets.size());
  }
};

class WarningsOnly final : public eng::LogSink {
 public:
  void write(eng::LogLevel, std::string_view) override {}
  bool reads(eng::LogLevel level) const override { return level != eng::LogLevel::Info; }
};

void BM_EventFrame(benchmark::State& state) {
  WarningsOnly sink;
  eng::ScopedLogSink guard(sink);
  eng::World world;
  auto* switcher = world.create_object("switcher")->add_component<Switcher>();
  for (int i = 0; i < 20; ++i) {
    eng::GameObject* root = world.create_object("group");
    for (int c = 0; c < 4; ++c) world.create_object("child", &root->transform())->add_component<Listener>();
    switcher->targets.push_back(root);
    switcher->toggled.push_back(world.create_object("toggled")->add_component<Listener>());
  }
  world.step_frames(10);  // warm: the world's scratch lists reach their size
  const std::uint64_t before = bench::allocations();
  for (auto _ : state) world.step();
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EventFrame);

}  // namespace
