// Update dispatch over 500, 10,000 and 100,000 behaviours of mixed classes,
// beside plain virtual calls over the same number of mixed heap objects.
#include "engine/core/world.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// Eight behaviour classes with a little work each, like small game scripts.
template <int N>
class Mover final : public eng::Behaviour {
 public:
  float value = 0.0f;
  float speed = 1.0f + N;
  char payload[192];  // behaviours carry designer fields
  void update() override { value += speed * 0.016f; }
};

template <int N>
void add_mover(eng::GameObject& o) {
  o.add_component<Mover<N>>();
}

using Adder = void (*)(eng::GameObject&);
constexpr Adder kAdders[] = {add_mover<0>, add_mover<1>, add_mover<2>, add_mover<3>,
                             add_mover<4>, add_mover<5>, add_mover<6>, add_mover<7>};

void BM_UpdateDispatch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  eng::World world;
  world.time().fixed_delta_time = 1e9f;  // no fixed steps: measure the update pass
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<char[]>> noise;  // interleave other allocations, as a level does
  for (int i = 0; i < count; ++i) {
    eng::GameObject* o = world.create_object("b");
    kAdders[rng() % 8](*o);
    noise.emplace_back(new char[48 + rng() % 200]);
  }
  world.step();  // run the starts
  for (auto _ : state) world.step();
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_UpdateDispatch)->ArgName("behaviours")->Arg(500)->Arg(10000)->Arg(100000);

// Baseline: a plain virtual call per object, objects on the heap in mixed order.
struct Base {
  virtual ~Base() = default;
  virtual void update() = 0;
};
template <int N>
struct Plain final : Base {
  float value = 0.0f;
  float speed = 1.0f + N;
  char payload[192 + 96];  // the same fields, plus what an engine component carries
  void update() override { value += speed * 0.016f; }
};
template <int N>
std::unique_ptr<Base> make_plain() {
  return std::make_unique<Plain<N>>();
}
using Maker = std::unique_ptr<Base> (*)();
constexpr Maker kMakers[] = {make_plain<0>, make_plain<1>, make_plain<2>, make_plain<3>,
                             make_plain<4>, make_plain<5>, make_plain<6>, make_plain<7>};

void BM_PlainVirtualBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<Base>> objects;
  std::vector<std::unique_ptr<char[]>> noise;
  for (int i = 0; i < count; ++i) {
    objects.push_back(kMakers[rng() % 8]());
    noise.emplace_back(new char[48 + rng() % 200]);
  }
  std::shuffle(objects.begin(), objects.end(), rng);
  for (auto _ : state) {
    for (auto& o : objects) o->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainVirtualBaseline)->ArgName("objects")->Arg(500)->Arg(10000)->Arg(100000);

// The two above side by side: a frame of the world and a pass of the plain
// loop alternate in one loop, so a busy machine slows both alike and the
// ratio stays meaningful.
void BM_UpdateDispatchAgainstPlain(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  eng::World world;
  world.time().fixed_delta_time = 1e9f;
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<char[]>> noise;
  for (int i = 0; i < count; ++i) {
    eng::GameObject* o = world.create_object("b");
    kAdders[rng() % 8](*o);
    noise.emplace_back(new char[48 + rng() % 200]);
  }
  world.step();
  std::vector<std::unique_ptr<Base>> objects;
  for (int i = 0; i < count; ++i) {
    objects.push_back(kMakers[rng() % 8]());
    noise.emplace_back(new char[48 + rng() % 200]);
  }
  std::shuffle(objects.begin(), objects.end(), rng);
  using clock = std::chrono::steady_clock;
  double plain_ns = 0, dispatch_ns = 0;
  const int reps = count >= 100000 ? 1 : 100000 / count;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (int k = 0; k < reps; ++k) {
      for (auto& o : objects) o->update();
      benchmark::ClobberMemory();
    }
    auto t1 = clock::now();
    for (int k = 0; k < reps; ++k) world.step();
    auto t2 = clock::now();
    plain_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
    dispatch_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const double items = static_cast<double>(state.iterations()) * reps * count;
  state.counters["plain_ns"] = plain_ns / items;
  state.counters["dispatch_ns"] = dispatch_ns / items;
  state.counters["ratio"] = dispatch_ns / plain_ns;
}
BENCHMARK(BM_UpdateDispatchAgainstPlain)->ArgName("behaviours")->Arg(500)->Arg(10000)->Arg(100000);

}  // namespace
