// Steady-state frames must not touch the heap. Counts every operator new of
// this test binary while a window is open.
#include "engine/input/input.hpp"
#include "engine/ui/input_pointer.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace eng::ui;

// Follows the pointer while dragged, as the game's pictures and joystick do.
struct Follower : eng::Behaviour, BeginDragHandler, DragHandler, EndDragHandler, DropHandler {
  // Counting begins, ends and drops gives these handlers something to do without touching the
  // heap.
  int n = 0;
  void on_begin_drag(PointerEventData&) override { ++n; }
  void on_drag(PointerEventData& e) override { transform().set_position(eng::Vec3(e.position.x, e.position.y, 0)); }
  void on_end_drag(PointerEventData&) override { ++n; }
  void on_drop(PointerEventData&) override { ++n; }
};

// Runs the same 40-frame press cycle throughout, first uncounted and then counted, with a moving
// pointer, an alpha fade and a screen fade all at work.
TEST(UiAllocations, SteadyStatePointerFramesDoNotAllocate) {
  eng::World world;
  register_ui_classes();
  auto& input = world.add_service<eng::Input>(world);
  auto& live = input.add_source<eng::LiveInputSource>();
  EventSystem& es = event_system(world);
  connect_input(es, input);
  eng::GameObject* c = world.create_object("canvas");
  c->add_component<Canvas>();
  for (int i = 0; i < 100; ++i) {
    eng::GameObject* o = world.create_object("img", &c->transform());
    // Index 37 lands in column 7, row 3, with its centre at (7 * 120 + 60, 3 * 70 + 35) = (900,
    // 245). The spacing exceeds the 100 x 60 size, so the images start without overlapping.
    o->add_component<RectTransform>()->set_layout({0, 0}, {0, 0}, {0.5f, 0.5f},
                                                  {float(i % 10) * 120 + 60, float(i / 10) * 70 + 35}, {100, 60});
    o->add_component<Image>();
    o->add_component<Follower>();
  }
  eng::GameObject* s = world.create_object("slider", &c->transform());
  s->add_component<RectTransform>()->set_layout({0, 0}, {0, 0}, {0.5f, 0.5f}, {640, 700}, {400, 20});
  s->add_component<Image>();
  auto* slider = s->add_component<Slider>();
  Image* fading = world.create_object("fading", &c->transform())->add_component<Image>();
  ScreenFader* fader = ScreenFader::create(world);

  // Phase 0 presses, phases 1 to 38 move and phase 39 releases. In frames 0 to 39 the pointer runs
  // along the slider at y 700, from x 450 to 450 + 39 * 10 = 840.
  auto feed = [&](int i) {
    const int phase = i % 40;
    // Every other press drags a picture across the screen, the others the slider.
    const bool pictures = (i / 40) % 2;
    const float x = pictures ? 100.0f + float(phase) * 20.0f : 450.0f + float(phase) * 10.0f;
    const float y = pictures ? 300.0f : 700.0f;
    if (phase == 0) live.pointer_down(0, x, y);
    else if (phase == 39) live.pointer_up(0, x, y);
    else live.pointer_move(x, y);
    if (phase == 0) {
      // The comparison gives alpha 1 at frames 0, 80 and 160 and alpha 0 at 40, 120 and 200, so
      // successive fades head for opposite values.
      fading->cross_fade_alpha(float(i % 80 == 0), 0.3f);
      fader->fade_in(0.2f);
      fader->fade_out(0.2f);
    }
  };
  // Ten whole presses let buffers that grow on first use reach their working size before counting
  // starts.
  for (int i = 0; i < 400; ++i) {  // warm-up
    feed(i);
    world.step();
  }
  long allocations = 0;
  {
    test::AllocationCounter counter;
    for (int i = 400; i < 1600; ++i) {
      feed(i);
      world.step();
    }
    // Read while the counter is still in scope, ahead of the checks, whose failure messages may
    // allocate.
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0) << "heap allocations in 1200 steady-state frames";
  EXPECT_GT(slider->value(), 0.0f);  // the slider was dragged too
}

}  // namespace
