// Animators moving jointed figures: one frame of N walkers whose controller
// blends five clips by two parameters under an override layer, the level
// scene's frame with its people and props (bench/runner has the same frame),
// and legacy clips playing their curves.
#include "bench/support/alloc_counter.hpp"
#include "bench/support/level_bench.hpp"
#include "engine/anim/anim.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kJoints[] = {"Hips", "Spine", "Neck", "ShoulderL", "ElbowL", "ShoulderR",
                               "ElbowR", "HipL", "KneeL", "HipR", "KneeR"};

// A clip swinging every joint about x by `amp` degrees, four keys a cycle.
std::unique_ptr<eng::AnimationClip> swing_clip(const std::string& name, float amp) {
  auto c = std::make_unique<eng::AnimationClip>();
  c->name = name;
  c->length = 1.0f;
  int i = 0;
  for (const char* j : kJoints) {
    const float a = amp * (i++ % 2 ? 1.0f : -1.0f);
    c->curves.push_back({j, "rotation", {{0.0f, {a, 0, 0}}, {0.25f, {0, 0, 0}}, {0.5f, {-a, 0, 0}}, {0.75f, {0, 0, 0}}, {1.0f, {a, 0, 0}}}});
  }
  c->curves.push_back({"Hips", "position", {{0.0f, {0, 0.9f, 0}}, {0.5f, {0, 0.95f, 0}}, {1.0f, {0, 0.9f, 0}}}});
  return c;
}

struct Walkers {
  explicit Walkers(int n) {
    eng::register_anim_classes();
    world.add_service<eng::AnimationSystem>(world);
    const char* names[] = {"Idle", "Fwd", "Back", "Left", "Right", "Wave"};
    for (int i = 0; i < 6; ++i) clips.push_back(swing_clip(names[i], 5.0f + 8.0f * static_cast<float>(i)));
    controller.name = "Walker";
    controller.parameters = {{"x", eng::AnimatorParameterType::Float}, {"y", eng::AnimatorParameterType::Float}};
    eng::AnimatorLayerData base;
    eng::AnimatorStateData move;
    move.name = "Move";
    move.loop = true;
    move.blendX = "x";
    move.blendY = "y";
    const float at[5][2] = {{0, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    for (int i = 0; i < 5; ++i) move.motions.push_back({clips[static_cast<std::size_t>(i)].get(), at[i][0], at[i][1]});
    base.states.push_back(move);
    eng::AnimatorLayerData wave;
    wave.name = "Wave";
    wave.weight = 0.5f;
    eng::AnimatorStateData w;
    w.name = "Wave";
    w.loop = true;
    w.clip = clips[5].get();
    wave.states.push_back(w);
    controller.layers = {base, wave};
    for (int i = 0; i < n; ++i) {
      eng::GameObject* root = world.create_object("Walker" + std::to_string(i));
      eng::Transform* hips = &world.create_object("Hips", &root->transform())->transform();
      eng::Transform* spine = &world.create_object("Spine", hips)->transform();
      world.create_object("Neck", spine);
      for (const char* s : {"L", "R"}) {
        eng::Transform* sh = &world.create_object(std::string("Shoulder") + s, spine)->transform();
        world.create_object(std::string("Elbow") + s, sh);
        eng::Transform* hip = &world.create_object(std::string("Hip") + s, hips)->transform();
        world.create_object(std::string("Knee") + s, hip);
      }
      auto* a = root->add_component<eng::Animator>();
      a->set_controller(&controller);
      animators.push_back(a);
    }
    world.step_frames(5);  // bound and warmed up
  }
  eng::World world;
  std::vector<std::unique_ptr<eng::AnimationClip>> clips;
  eng::AnimatorController controller;
  std::vector<eng::Animator*> animators;
};

void BM_WalkersFrame(benchmark::State& state) {
  Walkers w(static_cast<int>(state.range(0)));
  const int x = eng::Animator::parameter_id("x"), y = eng::Animator::parameter_id("y");
  float t = 0.0f;
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) {
    t += 0.016f;
    for (eng::Animator* a : w.animators) {
      a->set_float(x, std::sin(t));
      a->set_float(y, std::cos(t));
    }
    w.world.step();
  }
  state.counters["animators"] = static_cast<double>(state.range(0));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkersFrame)->Arg(1)->Arg(30)->Arg(200);

// One frame of "Main_Scene" with level N selected, its people and doors moving.
void BM_LevelFrameWithFigures(benchmark::State& state) {
  bench::LevelWorld lw(static_cast<int>(state.range(0)));
  if (!lw.loaded) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) lw.world.step();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelFrameWithFigures)->Arg(1)->Arg(5)->Arg(12);
// The levels with the most props and animals (the pets and machines of 8, the cannon of 11).
BENCHMARK(BM_LevelFrameWithFigures)->Arg(8)->Arg(11);

// One frame of N legacy animation components, each playing a looping clip
// that moves its object and a child (a nodding gnome, flashing lights).
void BM_LegacyClipsFrame(benchmark::State& state) {
  eng::register_anim_classes();
  eng::World world;
  eng::AnimationClip nod;
  nod.name = "Nod";
  nod.length = 1.5f;
  nod.wrapMode = eng::WrapMode::Loop;
  nod.curves.push_back({"", "rotation", {{0.0f, {0, 0, 0}}, {0.5f, {20, 0, 0}}, {1.0f, {0, 0, 0}}, {1.5f, {15, 0, 0}}}});
  nod.curves.push_back({"Hat", "scale", {{0.0f, {1, 1, 1}}, {0.75f, {1.2f, 1.2f, 1.2f}}, {1.5f, {1, 1, 1}}}});
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    eng::GameObject* o = world.create_object("Gnome" + std::to_string(i));
    world.create_object("Hat", &o->transform());
    auto* a = o->add_component<eng::Animation>();
    a->clip = &nod;
    a->play();
  }
  world.step_frames(5);  // playing and warmed up
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) world.step();
  state.counters["clips"] = static_cast<double>(n);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LegacyClipsFrame)->Arg(1)->Arg(50);

}  // namespace
