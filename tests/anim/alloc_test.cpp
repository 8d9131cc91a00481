// Steady-state animator frames must not touch the heap: parameters set by id
// and by name, transitions firing, clip events calling operations.
#include "anim_fixture.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

using test::ControllerBuilder;
using test::when;

// Drives its animator every frame the way a walker does.
struct Walker : eng::Behaviour {
  // Fetched once in start() and used unchecked in update(), so a Walker belongs on an object that
  // already has its Animator, as animated() returns it.
  eng::Animator* anim = nullptr;
  // Only "speed" goes through an id; "run" and "wave" are set by name, so both ways of finding a
  // parameter run inside the counted frames.
  int speed_id = 0;
  int steps = 0;
  float t = 0;
  void start() override {
    anim = get_component<eng::Animator>();
    speed_id = eng::Animator::parameter_id("speed");
  }
  void update() override {
    t += delta_time();
    anim->set_float(speed_id, t);
    // Flips with each whole second: t = 0.9 casts to 0 and sets true, t = 1.2 casts to 1 and sets
    // false. Walk and Run therefore keep swapping.
    anim->set_bool("run", static_cast<int>(t) % 2 == 0);
    if (world().time().frame_count % 45 == 0) anim->set_trigger("wave");
  }
  // Reached through the op name "step" registered below, which has to match the name given to
  // event() in the controller.
  void step() { ++steps; }
  static void reflect(eng::Reflector<Walker>& r) { r.op<&Walker::step>("step"); }
};

class AnimAlloc : public test::AnimFixture {
 protected:
  // Keeps the clips alive for the test, since the states are handed plain pointers to them.
  std::vector<std::unique_ptr<eng::AnimationClip>> clips;
};

TEST_F(AnimAlloc, SteadyStateFramesDoNotAllocate) {
  eng::Registry::global().add<Walker>();
  std::vector<Walker*> walkers;
  for (int i = 0; i < 20; ++i) {
    // Walk to Run fades over 0.2 of Walk's 0.5 s, which is 0.1 s; the way back is a fixed 0.1 s.
    // Both kinds of duration are thus in play.
    auto* a = animated(ControllerBuilder()
                           .real("speed")
                           .boolean("run")
                           .trigger("wave")
                           .state("Walk", 0.5f, true)
                           .event(0.1f, "step")
                           .event(0.3f, "step")
                           .state("Run", 0.4f, true)
                           .event(0.2f, "step")
                           .state("Wave", 0.3f)
                           .event(0.05f, "step")
                           .transition("Walk", "Run", {when("run")}, 0.2f)
                           .transition("Run", "Walk", {when("run", eng::ConditionMode::IfNot)}, 0.1f, false, 1, true)
                           .transition("Any", "Wave", {when("wave")}, 0.1f)
                           .transition("Wave", "Walk", {}, 0.1f, true, 1.0f)
                           .build(),
                       "walker" + std::to_string(i));
    walkers.push_back(a->game_object().add_component<Walker>());
  }
  frames(300);  // warm-up: scratch lists and per-class caches reach their size
  // Declared outside the block so that the counter is gone before the expectations run, as they
  // may allocate themselves.
  long allocations = 0;
  {
    test::AllocationCounter counter;
    frames(600);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // Without this, a controller that never fired an event would pass the allocation check for the
  // wrong reason.
  EXPECT_GT(walkers[0]->steps, 20) << "events kept firing";
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}


TEST_F(AnimAlloc, FiguresMovedByBlendedClipsAndLayersDoNotAllocate) {
  // Two clips blended by a parameter on the legs, a waving layer over them,
  // and a cross-fade to a third clip and back every second.
  auto clip = [&](const char* name, float amp) {
    auto c = std::make_unique<eng::AnimationClip>();
    c->name = name;
    c->length = 1.0f;
    // The first and last keys are equal, so a looping state has no jump at the wrap.
    for (const char* j : {"LegL", "LegR", "Arm"})
      c->curves.push_back({j, "rotation", {{0, {amp, 0, 0}}, {0.5f, {-amp, 0, 0}}, {1, {amp, 0, 0}}}});
    c->curves.push_back({"Hips", "position", {{0, {0, 1, 0}}, {0.5f, {0, 1.1f, 0}}, {1, {0, 1, 0}}}});
    clips.push_back(std::move(c));
    // The pointer stays good as the vector grows, because only the unique_ptr moves and not the
    // clip.
    return clips.back().get();
  };
  eng::AnimationClip* slow = clip("Slow", 10);
  eng::AnimationClip* fast = clip("Fast", 40);
  eng::AnimationClip* sit = clip("Sit", 80);
  eng::AnimationClip* wave = clip("Wave", 60);
  std::vector<eng::Animator*> figures;
  for (int i = 0; i < 10; ++i) {
    ControllerBuilder b;
    b.real("speed").trigger("sit").trigger("stand").state("Move", 1.0f, true);
    auto& move = b.c->layers.back().states.back();
    move.blendX = "speed";
    // The two clips sit at 0 and 1 along "speed", so 0.25 lies a quarter of the way from slow to
    // fast.
    move.motions = {{slow, 0, 0}, {fast, 1, 0}};
    b.state("Sit", 1.0f, true);
    b.c->layers.back().states.back().clip = sit;
    b.transition("Any", "Sit", {when("sit")}, 0.3f, false, 1, true);
    b.transition("Sit", "Move", {when("stand")}, 0.3f, false, 1, true);
    // layer() redirects later builder calls, so the base layer's states and transitions have to be
    // complete before it.
    b.layer("Wave", 0.5f).state("Wave", 1.0f, true);
    b.c->layers.back().states.back().clip = wave;
    eng::Animator* a = animated(b.build(), "figure" + std::to_string(i));
    eng::GameObject* hips = make("Hips", &a->game_object());
    for (const char* j : {"LegL", "LegR", "Arm"}) make(j, hips);
    figures.push_back(a);
  }
  // "speed" climbs from 0 to 0.99 and starts again every 100 frames. "sit" and "stand" come 30
  // frames apart, half a second at 60 fps, which leaves room for each 0.3 s fade to end.
  auto drive = [&](int n) {
    for (int f = 0; f < n; ++f) {
      for (eng::Animator* a : figures) {
        a->set_float("speed", static_cast<float>(world.time().frame_count % 100) / 100.0f);
        if (world.time().frame_count % 60 == 0) a->set_trigger("sit");
        if (world.time().frame_count % 60 == 30) a->set_trigger("stand");
      }
      frames(1);
    }
  };
  drive(200);  // warm-up: bound, scratch lists at their size
  long allocations = 0;
  {
    test::AllocationCounter counter;
    drive(600);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // Three limb rotations and the Hips position. The clips key the same targets, so channels are
  // counted per target and not per clip.
  EXPECT_EQ(figures[0]->bound_channel_count(), 4);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

}  // namespace
