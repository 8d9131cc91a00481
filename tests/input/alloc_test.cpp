// Steady-state frames must not touch the heap. Counts every operator new of
// this test binary while a window is open.
#include "engine/input/script.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/fixture.hpp"

#include <gtest/gtest.h>

namespace {

using eng::Key;

// A behaviour that reads input the way game code does, names and handles alike.
struct Reader : eng::Behaviour {
  eng::ControlId jump, steer;
  eng::AxisId horizontal;
  float sink = 0;
  void start() override {
    auto& in = *world().service<eng::Input>();
    jump = in.controls().register_button("Jump");
    steer = in.controls().register_axis("Steer");
    horizontal = in.axis_id("Horizontal");
  }
  void update() override {
    auto& in = *world().service<eng::Input>();
    auto& c = in.controls();
    sink += in.axis(horizontal) + c.axis(steer) + c.axis("Vertical") + in.axis("Mouse X");
    sink += in.key("left shift") + in.key_down(Key::Space) + in.pointer_button_down(0);
    sink += c.button_down(jump) + c.button("Jump") + c.button("Fire1");
    for (int i = 0; i < c.touch_count(); ++i) sink += c.touch(i).delta_position.x;
    if (in.pointer_button_down(0)) c.press(jump);
    if (in.pointer_button_up(0)) c.release(jump);
    c.set_axis(steer, in.pointer_position().x / 1000.0f);
  }
};

TEST(InputAllocations, SteadyStateFramesDoNotAllocate) {
  eng::World world;
  auto& input = world.add_service<eng::Input>(world);
  auto& live = input.add_source<eng::LiveInputSource>();
  eng::InputScript script;
  for (int f = 0; f < 2000; f += 2) {
    script.frame(f).tap(float(f % 640), 100).key_tap(Key::Space).touch_begin(1, 5, 5).axis("Steer2", 0.5f);
    script.frame(f + 1).touch_move(1, float(f), 6).touch_end(1).tap_button("Fire");
  }
  input.add_source<eng::ScriptedInputSource>(script);
  world.create_object("reader")->add_component<Reader>();

  auto feed = [&](int i) {
    live.key_down(i % 2 ? Key::W : Key::A);
    live.key_up(i % 2 ? Key::A : Key::W);
    live.pointer_move(float(i % 300), float(i % 200));
    live.scroll(0, 1);
    // A finger down, moving, and up over three frames: a tap per frame would be
    // more than one change per frame and queue up for later frames.
    if (i % 3 == 0) live.touch_begin(7, 1, 1);
    if (i % 3 == 1) live.touch_move(7, 2, float(i));
    if (i % 3 == 2) live.touch_end(7);
  };
  for (int i = 0; i < 200; ++i) {  // warm-up: queues and tables reach their size
    feed(i);
    world.step();
  }
  long allocations = 0;
  {
    test::AllocationCounter counter;
    for (int i = 200; i < 1200; ++i) {
      feed(i);
      world.step();
    }
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0) << "heap allocations in 1000 steady-state frames";
  EXPECT_LT(input.queued(), 8u) << "input keeps up";
}

}  // namespace
