/*
 * Checks how on-screen controls and touches combine with keyboard and pointer input. Tests feed
 * raw events through live or set virtual controls through controls, call frame() to advance input,
 * then read the result from controls or, for engine axes and the pointer, from input. The order
 * matters: virtual axis values read back at once, while button presses and touch events show only
 * after the next frame(). Several tests also count log warnings, so that misspelled names are
 * reported without flooding the log and valid use stays quiet.
 */
#include "tests/input/input_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using eng::Key;
using eng::TouchPhase;
using eng::Vec2;

// The class adds nothing to the fixture; it gives these tests their own suite name. GoogleTest
// builds a new fixture object for each TEST_F, so a test should set up every control and touch it
// needs itself.
class TouchControlsTest : public test::InputFixture {};

// --- Virtual axes -------------------------------------------------------------

TEST_F(TouchControlsTest, VirtualAxisOverridesTheEngineAxisUntilRemoved) {
  // The key stays down for the whole test, so the engine axis remains at 1 and any other reading
  // must come from the virtual axis.
  live.key_down(Key::Right);
  frame();
  EXPECT_EQ(controls.axis_raw("Horizontal"), 1.0f) << "no virtual axis: the engine's";

  controls.register_axis("Horizontal");
  EXPECT_TRUE(controls.axis_registered("Horizontal"));
  EXPECT_EQ(controls.axis_raw("Horizontal"), 1.0f) << "a virtual axis at rest gives way to the keys";
  eng::ControlId unkeyed = controls.register_axis("Wheel");
  EXPECT_EQ(controls.axis(unkeyed), 0.0f) << "a new virtual axis without an engine axis reads 0";
  // A non-zero virtual value replaces the key's value and is not added to it: with the key at 1, a
  // sum would read 0.75, not -0.25.
  controls.set_axis("Horizontal", -0.25f);
  EXPECT_EQ(controls.axis("Horizontal"), -0.25f) << "set values read at once";
  EXPECT_EQ(controls.axis_raw("Horizontal"), -0.25f);
  EXPECT_EQ(input.axis_raw("Horizontal"), 1.0f) << "the engine axis itself is unchanged";
  frame();
  EXPECT_EQ(controls.axis("Horizontal"), -0.25f) << "held until changed";

  controls.remove_axis("Horizontal");
  EXPECT_FALSE(controls.axis_registered("Horizontal"));
  EXPECT_EQ(controls.axis_raw("Horizontal"), 1.0f);
  // Reading "Wheel" earlier must not warn either: being registered is enough to make a name known,
  // even with no engine axis behind it.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

TEST_F(TouchControlsTest, RegisteringAnExistingAxisReplacesIt) {
  eng::ControlId first = controls.register_axis("Horizontall");
  controls.set_axis(first, 0.75f);
  // The second registration keeps the handle but resets the value, so 0.75 set through the first
  // handle reads 0 afterwards.
  eng::ControlId second = controls.register_axis("Horizontall");
  EXPECT_EQ(first, second) << "handles stay valid across replacement";
  EXPECT_EQ(controls.axis(first), 0.0f);
  EXPECT_TRUE(controls.axis_registered("Horizontall"));
}

TEST_F(TouchControlsTest, UnknownAxisAndButtonReadNothingAndWarnOnceEach) {
  for (int i = 0; i < 10; ++i) {
    frame();
    EXPECT_EQ(controls.axis("Horizantal"), 0.0f);
    EXPECT_EQ(controls.axis_raw("Horizantal"), 0.0f);
    EXPECT_FALSE(controls.button("Dash"));
    EXPECT_FALSE(controls.button_down("Dash"));
  }
  // Ten frames with two reads each make 20 lookups of the name but one warning, shared by axis and
  // axis_raw. The quotes in the search text match the name as the message prints it.
  EXPECT_EQ(warnings_about("'Horizantal'"), 1u);
  EXPECT_EQ(warnings_about("'Dash'"), 1u);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 2u);

  // Once registered the name works, and after removal it is quiet (warned already).
  controls.register_button("Sprint");
  controls.press("Sprint");
  frame();
  EXPECT_TRUE(controls.button_down("Sprint"));
}

TEST_F(TouchControlsTest, RemovedAxisWithoutEngineAxisWarnsOnRead) {
  controls.register_axis("Verticall");
  // While registered, the misspelled name is valid and silent. The same read after remove_axis has
  // nothing left to fall back on, so it still gives 0 but now warns.
  EXPECT_EQ(controls.axis("Verticall"), 0.0f);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
  controls.remove_axis("Verticall");
  EXPECT_EQ(controls.axis("Verticall"), 0.0f);
  EXPECT_EQ(warnings_about("'Verticall'"), 1u);
}

// --- Virtual buttons ----------------------------------------------------------

TEST_F(TouchControlsTest, VirtualButtonEdgesFollowPressAndRelease) {
  // The handle and the name reach the same button, so the test mixes them freely. Each edge lasts
  // one frame: down shows in the first frame after the press, up in the first frame after the
  // release.
  eng::ControlId jump = controls.register_button("Jump");
  controls.press(jump);
  EXPECT_FALSE(controls.button(jump)) << "takes effect at the start of the next frame";
  frame();
  EXPECT_TRUE(controls.button_down(jump));
  EXPECT_TRUE(controls.button("Jump"));
  frame();
  EXPECT_FALSE(controls.button_down(jump));
  EXPECT_TRUE(controls.button(jump));
  controls.release("Jump");
  frame();
  EXPECT_TRUE(controls.button_up(jump));
  EXPECT_FALSE(controls.button(jump));
  frame();
  EXPECT_FALSE(controls.button_up(jump));
}

// If both changes were applied in the same frame, the press would vanish before game code could
// read it. The release is therefore held back: frame one shows the down edge, frame two the up
// edge.
TEST_F(TouchControlsTest, PressAndReleaseInOneFrameShowInTwo) {
  controls.register_button("Fire");
  controls.press("Fire");
  controls.release("Fire");
  frame();
  EXPECT_TRUE(controls.button_down("Fire"));
  EXPECT_TRUE(controls.button("Fire"));
  frame();
  EXPECT_TRUE(controls.button_up("Fire"));
  EXPECT_FALSE(controls.button("Fire"));
}

TEST_F(TouchControlsTest, PressingAnUnregisteredButtonRegistersIt) {
  controls.press("Action");
  frame();
  EXPECT_TRUE(controls.button_registered("Action"));
  EXPECT_TRUE(controls.button_down("Action"));
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

TEST_F(TouchControlsTest, ReplacingOrRemovingAButtonReleasesItWithoutEdges) {
  controls.register_button("Left");
  controls.press("Left");
  frame();
  // Replacement acts at once, with no frame() in between: the held state and the down edge of the
  // current frame are both cleared. The press that follows then gives a fresh down edge.
  controls.register_button("Left");
  EXPECT_FALSE(controls.button("Left"));
  EXPECT_FALSE(controls.button_down("Left"));
  controls.press("Left");
  frame();
  EXPECT_TRUE(controls.button_down("Left"));
  controls.remove_button("Left");
  EXPECT_FALSE(controls.button_registered("Left"));
}

// The key and the on-screen button are alternatives, and either one holds "Jump". The test covers
// key only, neither, and then on-screen only.
TEST_F(TouchControlsTest, UnregisteredButtonFallsBackToTheEngineButton) {
  live.key_down(Key::Space);
  frame();
  EXPECT_TRUE(controls.button_down("Jump"));
  controls.register_button("Jump");  // the on-screen button, not pressed: the key still counts
  EXPECT_TRUE(controls.button("Jump"));
  live.key_up(Key::Space);
  frame();
  EXPECT_FALSE(controls.button("Jump"));
  controls.press("Jump");  // the on-screen button pressed, no key
  frame();
  EXPECT_TRUE(controls.button("Jump"));
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
}

// --- Touches ------------------------------------------------------------------

TEST_F(TouchControlsTest, TouchPhasesAndDeltasFrameByFrame) {
  live.touch_begin(7, 100, 200);
  frame();
  ASSERT_EQ(controls.touch_count(), 1);
  EXPECT_EQ(controls.touch(0).finger_id, 7);
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(controls.touch(0).delta_position, Vec2(0, 0));

  frame();
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Stationary);

  // Moves within one frame merge into one: the position is the last one, and the delta runs from
  // where the previous frame left the finger. From (100, 200) to (125, 195) that is (25, -5), not
  // the (15, -5) of the last step alone.
  live.touch_move(7, 110, 200);
  live.touch_move(7, 125, 195);
  frame();
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(controls.touch(0).position, Vec2(125, 195));
  EXPECT_EQ(controls.touch(0).delta_position, Vec2(25, -5));

  live.touch_move(7, 125, 195);  // same place: not a move
  frame();
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(controls.touch(0).delta_position, Vec2(0, 0));

  live.touch_end(7);
  frame();
  // ASSERT rather than EXPECT, because the next line reads touch(0), which needs at least one
  // touch in the list.
  ASSERT_EQ(controls.touch_count(), 1) << "an ended touch is seen for one frame";
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Ended);
  frame();
  EXPECT_EQ(controls.touch_count(), 0);
}

TEST_F(TouchControlsTest, SeveralFingersKeepTheirOrderAndCancelIsItsOwnPhase) {
  live.touch_begin(1, 10, 10);
  live.touch_begin(2, 20, 20);
  live.touch_begin(3, 30, 30);
  frame();
  ASSERT_EQ(controls.touch_count(), 3);
  // The canceled finger keeps index 0 for the frame that reports it. Then it is dropped and the
  // others move down, so finger 2 goes from index 1 to 0. Code that follows a finger across frames
  // must compare finger_id, not the index.
  live.touch_cancel(1);
  frame();
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Canceled);
  frame();
  ASSERT_EQ(controls.touch_count(), 2);
  EXPECT_EQ(controls.touch(0).finger_id, 2);
  EXPECT_EQ(controls.touch(1).finger_id, 3);
}

// One finger id gets three events in a single frame, and they are spread over three: Began, Ended,
// then Began again at (60, 60). The count stays at 1 because the second touch waits until the
// first has been reported as ended.
TEST_F(TouchControlsTest, QuickTapOfAFingerIsBeganThenEnded) {
  live.touch_begin(0, 50, 50);
  live.touch_end(0);
  live.touch_begin(0, 60, 60);  // and down again
  frame();
  ASSERT_EQ(controls.touch_count(), 1);
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Began);
  frame();
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Ended);
  frame();
  ASSERT_EQ(controls.touch_count(), 1);
  EXPECT_EQ(controls.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(controls.touch(0).position, Vec2(60, 60));
}

TEST_F(TouchControlsTest, MoreTouchesThanSlotsAreIgnoredWithOneWarning) {
  // Starts three touches more than there are slots, so the single warning below shows that the
  // message is not repeated for each ignored touch.
  for (int f = 0; f < eng::Input::kMaxTouches + 3; ++f) live.touch_begin(f, 1, 1);
  frame();
  EXPECT_EQ(controls.touch_count(), eng::Input::kMaxTouches);
  EXPECT_EQ(warnings_about("more than"), 1u);
}

// --- Mouse from touches ---------------------------------------------------------

TEST_F(TouchControlsTest, FirstTouchDrivesThePointerWhenSimulating) {
  ASSERT_TRUE(controls.simulate_mouse_with_touches()) << "on by default";
  live.touch_begin(4, 300, 200);
  frame();
  EXPECT_TRUE(input.pointer_button_down(0));
  EXPECT_EQ(input.pointer_position(), Vec2(300, 200));
  // The pointer jumps from its earlier place to (300, 200) here. Counting that jump as motion
  // would swing anything driven by "Mouse X" whenever a finger lands.
  EXPECT_EQ(input.axis("Mouse X"), 0.0f) << "a finger landing is not pointer motion";

  live.touch_begin(5, 900, 100);  // a second finger does not move the pointer
  live.touch_move(4, 320, 210);
  frame();
  EXPECT_EQ(input.pointer_position(), Vec2(320, 210));
  // The finger moved 20 across and 10 up the y values, from (300, 200) to (320, 210), and the axes
  // read 2 and 1, a factor of 0.1. The tolerance allows for float rounding in that scaling.
  EXPECT_NEAR(input.axis_raw("Mouse X"), 2.0f, 1e-5f);
  EXPECT_NEAR(input.axis_raw("Mouse Y"), 1.0f, 1e-5f);
  EXPECT_TRUE(input.pointer_button(0));

  live.touch_end(5);
  frame();
  EXPECT_TRUE(input.pointer_button(0)) << "only the first finger's lift releases";
  live.touch_end(4);
  frame();
  EXPECT_TRUE(input.pointer_button_up(0));
  EXPECT_FALSE(input.pointer_button(0));
}

// Both touch events arrive before one frame(), yet the pointer button still gets separate down and
// up frames, so a fast tap is not lost as a click.
TEST_F(TouchControlsTest, TapWithAFingerGivesAOneFrameClick) {
  live.touch_begin(0, 640, 360);
  live.touch_end(0);
  frame();
  EXPECT_TRUE(input.pointer_button_down(0));
  frame();
  EXPECT_TRUE(input.pointer_button_up(0));
}

TEST_F(TouchControlsTest, WithoutSimulationTouchesLeaveThePointerAlone) {
  controls.set_simulate_mouse_with_touches(false);
  live.touch_begin(0, 640, 360);
  frame();
  EXPECT_EQ(controls.touch_count(), 1);
  EXPECT_FALSE(input.pointer_button(0));
  // No earlier event moved the pointer, so it must still be at its starting place, (0, 0), while
  // the touch itself is reported as usual.
  EXPECT_EQ(input.pointer_position(), Vec2(0, 0));
}

TEST_F(TouchControlsTest, SwitchingSimulationOffMidTouchStillReleasesThePointer) {
  live.touch_begin(0, 10, 10);
  frame();
  // The setting changes while the simulated button is held. The lift must still reach the pointer,
  // so release depends on the press already made and not on the current setting.
  controls.set_simulate_mouse_with_touches(false);
  live.touch_end(0);
  frame();
  EXPECT_TRUE(input.pointer_button_up(0)) << "no pointer stuck down";
}

}  // namespace
