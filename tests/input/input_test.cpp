/*
 * Checks what a frame's reader sees after events are written into a live source: edges, names,
 * axes, engine buttons, touch-free pointer movement, screen size and cursor. The tests write to
 * live, call frame() to step the world and then read input, because queued events are taken in
 * only when a frame runs. Several changes to one key or pointer button between two frames are
 * spread over the following frames, one each, which the edge tests depend on. The fixture builds a
 * new world for each test, so held keys and queued events do not carry over.
 */
#include "tests/input/input_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::InputEvent;
using eng::Key;

class EngineInput : public test::InputFixture {};

// --- Edge states ------------------------------------------------------------

// Down for exactly one frame, held while down, up for exactly one frame.
TEST_F(EngineInput, KeyEdgesLastOneFrameAndHeldLastsUntilRelease) {
  frame();
  EXPECT_FALSE(input.key(Key::Space));
  live.key_down(Key::Space);
  EXPECT_FALSE(input.key(Key::Space)) << "events wait for the next frame";

  frame();
  EXPECT_TRUE(input.key_down(Key::Space));
  EXPECT_TRUE(input.key(Key::Space));
  EXPECT_FALSE(input.key_up(Key::Space));
  EXPECT_TRUE(input.any_key());

  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_FALSE(input.key_down(Key::Space)) << "frame " << i;
    EXPECT_TRUE(input.key(Key::Space));
  }

  live.key_up(Key::Space);
  frame();
  EXPECT_TRUE(input.key_up(Key::Space));
  EXPECT_FALSE(input.key(Key::Space));
  EXPECT_FALSE(input.key_down(Key::Space));
  EXPECT_FALSE(input.any_key());

  frame();
  EXPECT_FALSE(input.key_up(Key::Space));
}

// Edges come from a change of the held state, not from the events themselves: a release of a key
// that is up and a press of one that is down change nothing.
TEST_F(EngineInput, KeyRepeatAndStrayReleaseMakeNoEdges) {
  live.key_up(Key::A);  // never pressed
  frame();
  EXPECT_FALSE(input.key_up(Key::A));
  live.key_down(Key::A);
  frame();
  live.key_down(Key::A);  // auto-repeat from the window
  live.key_down(Key::A);
  frame();
  EXPECT_FALSE(input.key_down(Key::A));
  EXPECT_TRUE(input.key(Key::A));
}

// A press and release between two frames must not vanish: the press shows in
// one frame and the release in the next, while other keys are not held back.
TEST_F(EngineInput, PressAndReleaseBetweenFramesSpreadOverTwoFrames) {
  live.key_down(Key::Space);
  live.key_up(Key::Space);
  live.key_down(Key::Space);
  live.key_down(Key::W);

  frame();
  EXPECT_TRUE(input.key_down(Key::Space));
  EXPECT_TRUE(input.key_down(Key::W)) << "another key is not delayed";

  frame();
  EXPECT_TRUE(input.key_up(Key::Space));
  EXPECT_FALSE(input.key(Key::Space));

  frame();
  EXPECT_TRUE(input.key_down(Key::Space)) << "the second press comes a frame later still";
  EXPECT_TRUE(input.key(Key::W));
  // Space had three changes queued, down, up and down, so it took three frames to play them;
  // nothing may be left over after the third.
  EXPECT_EQ(input.queued(), 0u);
}

TEST_F(EngineInput, PointerButtonsHaveTheSameEdgesAndMoveThePointer) {
  live.pointer_down(1, 100, 50);
  frame();
  EXPECT_TRUE(input.pointer_button_down(1));
  EXPECT_TRUE(input.pointer_button(1));
  EXPECT_FALSE(input.pointer_button(0));
  EXPECT_EQ(input.pointer_position(), eng::Vec2(100, 50));

  frame();
  EXPECT_FALSE(input.pointer_button_down(1));
  EXPECT_TRUE(input.pointer_button(1));

  live.pointer_up(1, 110, 50);
  frame();
  EXPECT_TRUE(input.pointer_button_up(1));
  EXPECT_FALSE(input.pointer_button(1));
  EXPECT_EQ(input.pointer_position(), eng::Vec2(110, 50));

  // The numbers lie just below, just above and far above the valid range of 0 to 2, and must read
  // as not held.
  for (int b : {-1, 3, 99}) EXPECT_FALSE(input.pointer_button(b)) << b;
}

TEST_F(EngineInput, ClickBetweenFramesKeepsThePositionOrderOfThePointer) {
  // Down at A, up at B, move to C, all before one frame: the up and what
  // follows it wait, so the button is seen held at A, then released at B.
  live.pointer_down(0, 10, 10);
  live.pointer_up(0, 20, 10);
  live.pointer_move(30, 10);
  frame();
  EXPECT_TRUE(input.pointer_button_down(0));
  EXPECT_EQ(input.pointer_position(), eng::Vec2(10, 10));
  frame();
  EXPECT_TRUE(input.pointer_button_up(0));
  // The release at 20 and the move to 30 are both taken in this frame, so the reader sees the
  // release together with the last position.
  EXPECT_EQ(input.pointer_position(), eng::Vec2(30, 10));
}

// --- Names ------------------------------------------------------------------

TEST_F(EngineInput, KeysByNameMatchKeysById) {
  live.key_down(Key::LeftShift);
  frame();
  EXPECT_TRUE(input.key("left shift"));
  EXPECT_TRUE(input.key_down("Left Shift"));
  EXPECT_FALSE(input.key("right shift"));
  // Asking for a known key must not warn, whether it is held or not and however its letters are
  // cased.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

TEST_F(EngineInput, UnknownNamesReadNothingAndWarnOncePerName) {
  for (int i = 0; i < 5; ++i) {
    frame();
    EXPECT_FALSE(input.key("spce"));
    EXPECT_FALSE(input.key_down("spce"));
    EXPECT_EQ(input.axis("Horizantal"), 0.0f);
    EXPECT_FALSE(input.button("Dash"));
    EXPECT_FALSE(input.key("other"));
  }
  // This name was asked for ten times, five through key and five through key_down, so both must
  // share the record of names already warned about.
  EXPECT_EQ(warnings_about("'spce'"), 1u);
  EXPECT_EQ(warnings_about("'Horizantal'"), 1u);
  EXPECT_EQ(warnings_about("'Dash'"), 1u);
  EXPECT_EQ(warnings_about("'other'"), 1u);
  // One warning for each of the four names; the total shows that nothing else warned.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 4u);
}

// --- Axes -------------------------------------------------------------------

TEST_F(EngineInput, RawMovementAxesComeFromArrowsAndWasd) {
  struct Case {
    std::vector<Key> held;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {{}, 0, 0},
      {{Key::Right}, 1, 0},
      {{Key::D}, 1, 0},
      {{Key::Left}, -1, 0},
      {{Key::A}, -1, 0},
      {{Key::Up}, 0, 1},
      {{Key::W}, 0, 1},
      {{Key::Down}, 0, -1},
      {{Key::S}, 0, -1},
      {{Key::Left, Key::Right}, 0, 0},  // opposite keys cancel
      {{Key::A, Key::Left}, -1, 0},     // both keys of one side
      {{Key::D, Key::W}, 1, 1},
  };
  for (const Case& c : cases) {
    for (Key k : c.held) live.key_down(k);
    frame();
    EXPECT_EQ(input.axis_raw("Horizontal"), c.horizontal) << c.held.size();
    EXPECT_EQ(input.axis_raw("Vertical"), c.vertical) << c.held.size();
    // Letting the keys go and running a frame gives the next case a clean start. Without it D
    // would still be held in the Left case, and the two would cancel to 0 instead of giving -1.
    for (Key k : c.held) live.key_up(k);
    frame();
  }
}

TEST_F(EngineInput, SmoothedAxisEasesInAndOutAndSnapsOnReversal) {
  // 60 fps: sensitivity and gravity 3 per second are 0.05 per frame.
  const eng::AxisId h = input.axis_id("Horizontal");
  ASSERT_TRUE(h.valid());
  live.key_down(Key::Right);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_NEAR(input.axis(h), 0.5f, 1e-4f);
  EXPECT_EQ(input.axis_raw(h), 1.0f);
  // 30 frames of 0.05 would add up to 1.5, so the value must be capped.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(input.axis(h), 1.0f) << "saturates at 1";

  live.key_up(Key::Right);
  // Four frames of gravity take off 4 x 0.05, from 1.0 down to 0.8.
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_NEAR(input.axis(h), 0.8f, 1e-4f);

  live.key_down(Key::Left);  // reversing: jumps to 0, then eases towards -1
  frame();
  // Without the jump to 0, one step from 0.8 would give 0.75; with it the first step already lands
  // at -0.05.
  EXPECT_NEAR(input.axis(h), -0.05f, 1e-4f);

  // With smoothing off the axis takes its raw value in the next frame, not easing on from -0.05.
  input.set_smooth_axes(false);
  frame();
  EXPECT_EQ(input.axis(h), -1.0f);
}

// Builds its own world because the fixture creates its input service with the default
// configuration. A smoothed axis would read only 0.05 after this single frame.
TEST(EngineInputConfig, SmoothingCanBeOffFromTheStart) {
  eng::World w;
  eng::InputConfig config;
  config.smooth_axes = false;
  auto& in = w.add_service<eng::Input>(w, config);
  auto& src = in.add_source<eng::LiveInputSource>();
  src.key_down(Key::W);
  w.step();
  EXPECT_EQ(in.axis("Vertical"), 1.0f);
}

TEST_F(EngineInput, PointerAndWheelAxesAreTheFrameMovementScaled) {
  // Sets a known starting point in a frame of its own, so the movement measured next counts from
  // (100, 100).
  live.pointer_move(100, 100);
  frame();
  live.pointer_move(130, 90);
  live.pointer_move(150, 80);
  live.scroll(0, 2);
  frame();
  // Both moves count as one movement: 150 - 100 = 50 and 80 - 100 = -20. The axes scale by 0.1,
  // giving 5 and -2, and the wheel turns 2 into 0.2.
  EXPECT_EQ(input.pointer_delta(), eng::Vec2(50, -20));
  EXPECT_NEAR(input.axis("Mouse X"), 5.0f, 1e-5f);
  EXPECT_NEAR(input.axis_raw("Mouse Y"), -2.0f, 1e-5f);
  EXPECT_NEAR(input.axis("Mouse ScrollWheel"), 0.2f, 1e-6f);
  frame();
  EXPECT_EQ(input.axis("Mouse X"), 0.0f) << "no movement, no motion";
  EXPECT_EQ(input.axis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(EngineInput, EngineButtonsFollowTheirKeysAndPointerButtons) {
  live.key_down(Key::Space);
  live.pointer_down(0, 5, 5);
  live.key_down(Key::W);
  frame();
  EXPECT_TRUE(input.button_down("Jump"));
  EXPECT_TRUE(input.button("Fire1")) << "Fire1 is also the primary pointer button";
  EXPECT_TRUE(input.button_down("Vertical")) << "an axis is also a button";
  frame();
  EXPECT_TRUE(input.button("Jump"));
  EXPECT_FALSE(input.button_down("Jump"));
  live.key_up(Key::Space);
  live.key_down(Key::Up);  // second key of Vertical: the button stays held, no new edge
  frame();
  EXPECT_TRUE(input.button_up("Jump"));
  EXPECT_FALSE(input.button_down("Vertical"));
  live.key_up(Key::W);
  frame();
  // Up is still down after W is let go. The button is held while either key is, so its release
  // edge must wait for the last one.
  EXPECT_TRUE(input.button("Vertical"));
  EXPECT_FALSE(input.button_up("Vertical"));
}

TEST_F(EngineInput, DefinedAxesReplaceByName) {
  eng::AxisDef sprint;
  sprint.name = "Sprint";
  sprint.positive = Key::LeftShift;
  eng::AxisId id = input.define_axis(sprint);
  sprint.positive = Key::RightShift;
  // Defining a name again keeps its index, so an id handed out earlier stays valid and now reads
  // the new key.
  EXPECT_EQ(input.define_axis(sprint).index, id.index);
  live.key_down(Key::RightShift);
  frame();
  EXPECT_TRUE(input.button("Sprint"));
  EXPECT_EQ(input.axis_def(id).positive, Key::RightShift);
}

// --- Screen, cursor ---------------------------------------------------------

TEST_F(EngineInput, ScreenSizeAndCursorState) {
  EXPECT_EQ(input.screen_width(), 1280);
  EXPECT_EQ(input.screen_height(), 720);
  live.screen_size(1920, 1080);
  // The zero size must not replace the 1920 x 1080 queued just before it.
  live.screen_size(0, 0);  // nonsense is ignored
  frame();
  EXPECT_EQ(input.screen_width(), 1920);
  EXPECT_EQ(input.screen_height(), 1080);

  EXPECT_TRUE(input.cursor_visible());
  controls.set_cursor_visible(false);
  controls.set_cursor_lock(eng::CursorLock::Locked);
  EXPECT_FALSE(input.cursor_visible());
  EXPECT_EQ(input.cursor_lock(), eng::CursorLock::Locked);
}

// The key press is still waiting in the second source when that source is removed, so the next
// frame must not pick it up.
TEST_F(EngineInput, RemovedSourceDeliversNoMore) {
  auto& second = input.add_source<eng::LiveInputSource>();
  second.key_down(Key::Q);
  input.remove_source(second);
  frame();
  EXPECT_FALSE(input.key(Key::Q));
}

}  // namespace
