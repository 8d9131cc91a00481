/*
 * Plays two small behaviours in a world without a window and prints what they do as game time
 * passes. One counts on a coroutine, the other moves in fixed steps and is checked each frame; the
 * world's clock drives both, so frame length and seed are set before stepping.
 */
#include "apps/mission/demo.hpp"

#include "engine/core/world.hpp"

#include <fmt/format.h>

namespace mission {

namespace {

// A lamp that blinks on a routine.
class Blinker final : public eng::Behaviour {
 public:
  float interval = 0.5f;
  int blinks = 0;
  void start() override { start_routine(blink()); }

 private:
  eng::Routine blink() {
    for (;;) {
      // The wait is also what hands control back to the world; without it this endless loop would
      // never return.
      co_await eng::wait_seconds(interval);
      ++blinks;
      fmt::print("{:7.3f}s  frame {:4}  {} blinks ({})\n", world().time().time, world().time().frame_count,
                 game_object().name, blinks % 2 ? "on" : "off");
    }
  }
};

// A cart that rolls along x in fixed steps and reports when it passes a post.
class Cart final : public eng::Behaviour {
 public:
  float speed = 2.0f;
  float post_x = 3.0f;
  bool passed = false;
  void fixed_update() override {
    // Scaling by the fixed step makes speed units per second: at 2, the 3 units to the default
    // post take about 1.5 s.
    transform().translate({speed * world().time().fixed_delta_time, 0, 0}, eng::Space::World);
  }
  void update() override {
    if (!passed && transform().position().x >= post_x) {
      passed = true;
      fmt::print("{:7.3f}s  frame {:4}  cart passes the post at x = {:.2f}\n", world().time().time,
                 world().time().frame_count, transform().position().x);
    }
  }
};

}  // namespace

int run_demo(const DemoOptions& options) {
  // Order matters: locals go in reverse, so the world is destroyed while the log sink is still in
  // place.
  eng::PrintSink sink(true);
  eng::ScopedLogSink guard(sink);
  eng::World world;
  world.set_frame_duration(1.0f / static_cast<float>(options.fps));
  world.random().seed(options.seed);

  fmt::print("mission: headless demo scene, {} fps, {:.1f} s\n", options.fps, options.seconds);
  world.create_object("Lamp")->add_component<Blinker>();
  world.create_object("Cart")->add_component<Cart>();
  world.step_seconds(options.seconds);
  // Adding 0.5 before the cast rounds to the nearest step, so a quotient of 179.99 prints as 180.
  fmt::print("{:7.3f}s  frame {:4}  done: {} fixed steps\n", world.time().time, world.time().frame_count,
             static_cast<long>(world.time().fixed_time / world.time().fixed_delta_time + 0.5));
  return 0;
}

}  // namespace mission
