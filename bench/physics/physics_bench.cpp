// Physics step costs: a level-sized world, and what each overlapping trigger
// pair adds on top of the library's own step.
#include "bench/support/alloc_counter.hpp"
#include "engine/physics/physics.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>
#include <algorithm>

// Heap allocations are counted through operator new and the library's own hooks.
[[maybe_unused]] const bool g_counts_bullet = bench::bullet_allocations_counted();


namespace {

using eng::Vec3;

struct Counter : eng::Behaviour {
  std::uint64_t events = 0;
  void on_trigger_enter(eng::Collider&) override { ++events; }
  void on_trigger_stay(eng::Collider&) override { ++events; }
  void on_trigger_exit(eng::Collider&) override { ++events; }
  void on_collision_enter(const eng::Collision&) override { ++events; }
  void on_collision_exit(const eng::Collision&) override { ++events; }
};

eng::GameObject* box(eng::World& w, const char* name, Vec3 pos, Vec3 size, bool trigger) {
  eng::GameObject* o = w.create_object(name);
  o->transform().set_position(pos);
  auto* b = o->add_component<eng::BoxCollider>();
  b->size = size;
  b->is_trigger = trigger;
  return o;
}

// A level: ground, 300 static props, 50 checkpoint-like triggers on the ground
// (each also overlaps a prop), 20 balls rolling about and a walking character.
struct Level {
  eng::World world;
  eng::PhysicsWorld& physics = world.add_service<eng::PhysicsWorld>(world);
  std::vector<eng::Rigidbody*> balls;
  eng::CharacterController* cc = nullptr;
  int step = 0;

  Level() {
    box(world, "ground", {0, -0.5f, 0}, {400, 1, 400}, false);
    for (int i = 0; i < 299; ++i) {
      float x = static_cast<float>(i % 30) * 6.0f - 90.0f, z = static_cast<float>(i / 30) * 6.0f - 30.0f;
      box(world, "prop", {x, 1, z}, {1.5f, 2, 1.5f}, false);
    }
    for (int i = 0; i < 50; ++i) {
      float x = static_cast<float>(i % 25) * 6.0f - 90.0f + 1.0f, z = static_cast<float>(i / 25) * 12.0f - 30.0f;
      eng::GameObject* t = box(world, "checkpoint", {x, 1, z}, {3, 2, 3}, true);
      t->add_component<Counter>();
    }
    for (int i = 0; i < 20; ++i) {
      eng::GameObject* b = world.create_object("ball");
      b->transform().set_position({static_cast<float>(i) * 6.0f - 60.0f + 3.0f, 0.5f, 33.0f});
      b->add_component<eng::SphereCollider>()->radius = 0.5f;
      auto* rb = b->add_component<eng::Rigidbody>();
      rb->set_velocity({0, 0, -3});
      b->add_component<Counter>();
      balls.push_back(rb);
    }
    eng::GameObject* player = world.create_object("player");
    player->set_tag("Player");
    player->transform().set_position({-87, 0, -27});
    cc = player->add_component<eng::CharacterController>();
    player->add_component<Counter>();
    for (int i = 0; i < 100; ++i) one_step();  // settle
  }

  void one_step() {
    ++step;
    // Keep the balls rolling back and forth through the props and triggers.
    if (step % 100 == 0)
      for (eng::Rigidbody* rb : balls) rb->set_velocity({0, 0, (step / 100) % 2 ? 3.0f : -3.0f});
    float a = static_cast<float>(step) * 0.01f;
    cc->move({std::cos(a) * 0.08f, -0.01f, std::sin(a) * 0.08f});
    physics.fixed_step();
  }
};

void BM_LevelFixedStep(benchmark::State& state) {
  Level level;
  std::uint64_t allocs = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    std::uint64_t before = bench::allocations();
    level.one_step();
    allocs += bench::allocations() - before;
    ++steps;
  }
  eng::PhysicsStats s = level.physics.stats();
  state.counters["colliders"] = static_cast<double>(s.colliders);
  state.counters["trigger_pairs"] = static_cast<double>(s.trigger_pairs);
  state.counters["collision_pairs"] = static_cast<double>(s.collision_pairs);
  state.counters["allocs_per_step"] = steps ? static_cast<double>(allocs) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_LevelFixedStep)->Unit(benchmark::kMicrosecond);

// N triggers, each with one static collider beside it: overlapping (N pairs)
// or moved 3 m away (no pair). Same objects, same library work otherwise.
struct PairWorld {
  eng::World world;
  eng::PhysicsWorld& physics = world.add_service<eng::PhysicsWorld>(world);
  std::vector<eng::GameObject*> visitors;

  PairWorld(int n, bool overlapping, bool moving) {
    for (int i = 0; i < n; ++i) {
      float x = static_cast<float>(i % 50) * 10.0f, z = static_cast<float>(i / 50) * 10.0f;
      eng::GameObject* t = box(world, "trigger", {x, 0, z}, {2, 2, 2}, true);
      t->add_component<Counter>();
      eng::GameObject* v = box(world, "visitor", {x + (overlapping ? 1.0f : 4.0f), 0, z}, {1, 1, 1}, false);
      v->add_component<Counter>();
      if (moving) v->add_component<eng::Rigidbody>()->is_kinematic = true;
      visitors.push_back(v);
    }
    // The library settles new boxes into its static tree over some 100 steps
    // after they come: the steady state is measured.
    for (int i = 0; i < 120; ++i) step(i);
  }
  void step(int k) {
    if (!visitors.empty() && visitors.front()->get_component<eng::Rigidbody>()) {
      // A small jiggle: every pair is tested again by the narrow phase.
      float dx = (k % 2) ? 0.01f : -0.01f;
      for (eng::GameObject* v : visitors) v->transform().set_position(v->transform().position() + Vec3(dx, 0, 0));
    }
    physics.fixed_step();
  }
};

void BM_TriggerPairs(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool overlapping = state.range(1) != 0;
  const bool moving = state.range(2) != 0;
  PairWorld w(n, overlapping, moving);
  int k = 0;
  for (auto _ : state) w.step(k++);
  state.counters["pairs"] = static_cast<double>(w.physics.stats().trigger_pairs);
}
BENCHMARK(BM_TriggerPairs)
    ->ArgNames({"n", "overlapping", "moving"})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Unit(benchmark::kMicrosecond);

// The difference per pair, measured back to back: step with N overlapping
// pairs minus step with none, divided by N.
void BM_TriggerPairCostPerPair(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool moving = state.range(1) != 0;
  PairWorld with(n, true, moving), without(n, false, moving);
  using clock = std::chrono::steady_clock;
  double with_ns = 0, without_ns = 0;
  std::int64_t rounds = 0;
  int k = 0;
  // Single steps alternate, so that a busy machine slows both worlds alike.
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      auto t0 = clock::now();
      with.step(k + i);
      auto t1 = clock::now();
      without.step(k + i);
      auto t2 = clock::now();
      with_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
      without_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    k += 10;
    rounds += 10;
  }
  state.counters["ns_per_pair"] = (with_ns - without_ns) / static_cast<double>(rounds) / n;
  state.counters["step_with_us"] = with_ns / static_cast<double>(rounds) / 1000.0;
  state.counters["step_without_us"] = without_ns / static_cast<double>(rounds) / 1000.0;
}
BENCHMARK(BM_TriggerPairCostPerPair)
    ->ArgNames({"n", "moving"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// A static prop far from everything: a box on the floor of a wide yard.
void add_far_props(eng::World& w, int n) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(n, 1)))));
  for (int i = 0; i < n; ++i)
    box(w, "far prop", {2000.0f + static_cast<float>(i % side) * 4.0f, 1, 2000.0f + static_cast<float>(i / side) * 4.0f},
        {1, 2, 1}, false);
}

// The level's fixed step with N static props far from the player, beside the
// same level without them in the same run: what one prop that never moves
// adds to a step (with the character's move and a ray cast in it).
void BM_StaticPropsCostPerStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Level with, without;
  add_far_props(with.world, n);
  // The library settles new boxes into its static tree over some 100 steps
  // after they come (a level load): the steady state is measured here.
  for (int i = 0; i < 120; ++i) with.one_step();
  using clock = std::chrono::steady_clock;
  double with_ns = 0, without_ns = 0;
  std::int64_t rounds = 0;
  eng::RaycastHit hit;
  // Single steps alternate, so that a busy machine slows both worlds alike.
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      auto t0 = clock::now();
      with.one_step();
      benchmark::DoNotOptimize(with.physics.raycast(with.cc->transform().position() + Vec3(0, 1, 0), {0, -1, 0}, hit, 5.0f));
      auto t1 = clock::now();
      without.one_step();
      benchmark::DoNotOptimize(
          without.physics.raycast(without.cc->transform().position() + Vec3(0, 1, 0), {0, -1, 0}, hit, 5.0f));
      auto t2 = clock::now();
      with_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
      without_ns += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    rounds += 10;
  }
  state.counters["step_with_us"] = with_ns / static_cast<double>(rounds) / 1000.0;
  state.counters["step_without_us"] = without_ns / static_cast<double>(rounds) / 1000.0;
  state.counters["ns_per_prop"] = n ? (with_ns - without_ns) / static_cast<double>(rounds) / n : 0.0;
}
BENCHMARK(BM_StaticPropsCostPerStep)
    ->ArgName("props")
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond);

// N colliders, half of them in trigger pairs (a trigger and its visitor), the
// rest alone, stepped once so the pairs exist.
void build_pairs_and_singles(eng::World& w, int n, std::vector<eng::GameObject*>& out) {
  const int pairs = n / 4;
  for (int i = 0; i < pairs; ++i) {
    float x = static_cast<float>(i % 100) * 10.0f, z = static_cast<float>(i / 100) * 10.0f;
    eng::GameObject* t = box(w, "trigger", {x, 0, z}, {2, 2, 2}, true);
    t->add_component<Counter>();
    out.push_back(t);
    out.push_back(box(w, "visitor", {x + 1.0f, 0, z}, {1, 1, 1}, false));
  }
  for (int i = 0; i < n - 2 * pairs; ++i) {
    float x = static_cast<float>(i % 100) * 10.0f, z = -10.0f - static_cast<float>(i / 100) * 10.0f;
    out.push_back(box(w, "single", {x, 0, z}, {1, 1, 1}, false));
  }
}

// A scene built by `fill` in one load and stepped once, then cleared as the
// scene manager clears it; only the clear is timed. Items are `items`.
template <class Fill>
void time_scene_clear(benchmark::State& state, int items, Fill fill) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<eng::World>();
    eng::PhysicsWorld& physics = w->add_service<eng::PhysicsWorld>(*w);
    {
      eng::World::Batch load(*w);
      fill(*w);
    }
    physics.fixed_step();
    state.ResumeTiming();
    w->clear_objects();
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * items);
}

// Scene unload: the world's objects cleared as the scene manager does before
// the next scene (World::clear_objects), N colliders among them; each pair
// ends with its exits. Items are colliders.
void BM_TeardownColliders(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  time_scene_clear(state, n, [n](eng::World& w) {
    std::vector<eng::GameObject*> objects;
    build_pairs_and_singles(w, n, objects);
  });
}
BENCHMARK(BM_TeardownColliders)->ArgName("colliders")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Scene unload of bodies: N balls (a collider and a rigid body each) resting
// on the ground, cleared as above. Items are bodies.
void BM_TeardownBodies(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  time_scene_clear(state, n, [n](eng::World& w) {
    box(w, "ground", {0, -0.5f, 0}, {4000, 1, 4000}, false);
    for (int i = 0; i < n; ++i) {
      eng::GameObject* b = w.create_object("ball");
      b->transform().set_position({static_cast<float>(i % 100) * 2.0f, 0.5f, static_cast<float>(i / 100) * 2.0f});
      b->add_component<eng::SphereCollider>();
      b->add_component<eng::Rigidbody>();
    }
  });
}
BENCHMARK(BM_TeardownBodies)->ArgName("bodies")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Level load: N balls, a collider and a rigid body each, made in one build
// (the scene builder's batch: they wake when it closes, which is what is
// timed) beside N static colliders loaded before. Items are bodies.
void BM_AddBodies(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<eng::World>();
    eng::PhysicsWorld& physics = w->add_service<eng::PhysicsWorld>(*w);
    std::vector<eng::GameObject*> objects;
    {
      eng::World::Batch load(*w);
      build_pairs_and_singles(*w, n, objects);
    }
    physics.fixed_step();
    std::optional<eng::World::Batch> load(std::in_place, *w);
    for (int i = 0; i < n; ++i) {
      eng::GameObject* b = w->create_object("ball");
      b->transform().set_position({static_cast<float>(i % 100) * 10.0f + 5.0f, 5.0f, static_cast<float>(i / 100) * 10.0f});
      b->add_component<eng::SphereCollider>();
      b->add_component<eng::Rigidbody>();
    }
    state.ResumeTiming();
    load.reset();
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddBodies)->ArgName("bodies")->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
