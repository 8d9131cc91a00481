// Steady-state animator frames must not touch the heap: parameters set by id
// and by name, transitions firing, clip events calling operations.
#include "anim_fixture.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

using test::ControllerBuilder;
using test::when;

// Drives its animator every frame the way a walker does.
struct Walker : eng::Behaviour {
  eng::Animator* anim = nullptr;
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
    anim->set_bool("run", static_cast<int>(t) % 2 == 0);
    if (world().time().frame_count % 45 == 0) anim->set_trigger("wave");
  }
  void step() { ++steps; }
  static void reflect(eng::Reflector<Walker>& r) { r.op<&Walker::step>("step"); }
};

class AnimAlloc : public test::AnimFixture {};

TEST_F(AnimAlloc, SteadyStateFramesDoNotAllocate) {
  eng::Registry::global().add<Walker>();
  std::vector<Walker*> walkers;
  for (int i = 0; i < 20; ++i) {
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
  long allocations = 0;
  {
    test::AllocationCounter counter;
    frames(600);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(walkers[0]->steps, 20) << "events kept firing";
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

}  // namespace
