/*
 * Follows an InputScript from being built in code or parsed from text, through being played into a
 * stepped world by a ScriptedInputSource, to being written, saved, loaded and recorded. The
 * playback tests read the world's frame count before each step and compare the lists of frames in
 * which something was seen. The text tests compare parsed events with events made by the builder,
 * and fault messages word for word. The replay test at the end joins these parts: it records a
 * played script, sends the recording through text and plays it again, expecting the same state in
 * every frame.
 */
#include "engine/input/script.hpp"
#include "tests/input/input_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using eng::InputScript;
using eng::Key;
using eng::ScriptError;

// --- Playing scripts in a stepped world -------------------------------------------

class ScriptedInput : public test::InputFixture {
 protected:
  // The script is moved into the source. The returned reference is how a test gives the source a
  // screen or asks whether it has finished.
  eng::ScriptedInputSource& play(InputScript s) { return input.add_source<eng::ScriptedInputSource>(std::move(s)); }

  // The frames (world frame counts) in which `pred` held, over `n` frames.
  template <typename F>
  std::vector<std::uint64_t> frames_where(int n, F pred) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < n; ++i) {
      // Read before the step, because stepping moves the count on. This is the number that script
      // lines such as "frame 3" refer to.
      std::uint64_t f = world.time().frame_count;
      frame();
      if (pred()) out.push_back(f);
    }
    return out;
  }
};

TEST_F(ScriptedInput, FrameEventsFireInThatFrame) {
  InputScript s;
  // Each frame() call sets the moment for the events chained after it, so W is added last but
  // belongs to frame 0.
  s.frame(3).key_down(Key::Space).frame(5).key_up(Key::Space).frame(0).key_down(Key::W);
  play(s);
  std::vector<std::uint64_t> down, held, up, w;
  for (int i = 0; i < 8; ++i) {
    std::uint64_t f = world.time().frame_count;
    frame();
    EXPECT_EQ(input.frame(), f);
    if (input.key_down(Key::Space)) down.push_back(f);
    if (input.key(Key::Space)) held.push_back(f);
    if (input.key_up(Key::Space)) up.push_back(f);
    if (input.key_down(Key::W)) w.push_back(f);
  }
  EXPECT_EQ(down, (std::vector<std::uint64_t>{3}));
  // The release in frame 5 already counts there, so the key is held in frames 3 and 4 only.
  EXPECT_EQ(held, (std::vector<std::uint64_t>{3, 4}));
  EXPECT_EQ(up, (std::vector<std::uint64_t>{5}));
  EXPECT_EQ(w, (std::vector<std::uint64_t>{0})) << "events out of order in the script still fire on time";
}

TEST_F(ScriptedInput, TimedEventsFireInTheFirstFrameThatReachesTheirTime) {
  // At 60 fps the frame with frame count n ends at (n + 1) / 60 s.
  InputScript s;
  s.at(0.5).tap(640, 360);
  auto& src = play(s);
  auto down = frames_where(40, [&] { return input.pointer_button_down(0); });
  // Frame 29 ends at 30/60 = 0.5 s and is the first to reach the time; frame 28 ends at 29/60,
  // about 0.483 s.
  EXPECT_EQ(down, (std::vector<std::uint64_t>{29}));
  EXPECT_TRUE(src.finished());
}

// A screen of named controls that a test switches on and off.
struct FakeScreen : eng::ScriptScreen {
  struct Control {
    std::string name;
    bool on = false;
    float x = 0, y = 0;
  };
  std::vector<Control> controls;
  // The handle is the control's index, which stays right because controls are only ever added at
  // the end. Repeated names are not merged here, so the number of controls shows how often the
  // source asked.
  std::size_t watch(std::string_view name) override {
    controls.push_back({std::string(name)});
    return controls.size() - 1;
  }
  // Leaves x and y alone when the control is off, so a caller may use them only after true.
  bool shown(std::size_t h, float& x, float& y) override {
    if (!controls[h].on) return false;
    x = controls[h].x;
    y = controls[h].y;
    return true;
  }
  // Throws for a name that was not watched, so a misspelt name ends the test instead of changing
  // nothing.
  Control& operator[](std::string_view name) {
    for (Control& c : controls)
      if (c.name == name) return c;
    throw std::out_of_range(std::string(name));
  }
};

TEST_F(ScriptedInput, EventsWaitingOnAControlCountFromTheFrameItIsFirstSeenShown) {
  InputScript s = eng::parse_input_script(
      "when shown Start tap\n"
      "after Start +0.5 pointer down 170 170\n"
      "after Start +0.5 key down w\n"  // same frame, script order
      "after Start +1 pointer up 170 270\n"
      "after Never +0 key down a\n"
      "at 0.1 key down q\n");
  FakeScreen screen;
  auto& src = play(s);
  src.set_screen(&screen);
  // Start stands on four lines and Never on one, yet two watches are enough. Both are in place as
  // soon as the screen is set, before any frame has run.
  ASSERT_EQ(screen.controls.size(), 2u) << "each name watched once";
  std::vector<std::uint64_t> down, up, w, a;
  std::vector<eng::Vec2> at;
  for (int i = 0; i < 200; ++i) {
    const std::uint64_t f = world.time().frame_count;
    // Shown after frame 60; the screen is read at the start of frame 61.
    if (f == 61) screen["Start"] = {"Start", true, 640, 190};
    // Gone once tapped: it is not waited for again.
    if (f == 63) screen["Start"].on = false;
    // Shows Start a second time at another place. A further tap, or a second set of the events
    // that count from it, would add frames to the lists below.
    if (f == 100) screen["Start"] = {"Start", true, 10, 10};
    frame();
    if (input.pointer_button_down(0)) {
      down.push_back(f);
      at.push_back(input.pointer_position());
    }
    if (input.pointer_button_up(0)) up.push_back(f);
    if (input.key_down(Key::W)) w.push_back(f);
    if (input.key_down(Key::A)) a.push_back(f);
  }
  using V = std::vector<std::uint64_t>;
  // Frame 61 ends at 62/60 s: +0.5 s is frame 91, +1 s frame 121.
  EXPECT_EQ(down, (V{61, 91}));
  // The tap from frame 61 lets go one frame later, in 62; the release in 121 is the scripted one
  // at +1 s.
  EXPECT_EQ(up, (V{62, 121}));
  EXPECT_EQ(w, V{91});
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0], eng::Vec2(640, 190)) << "the tap lands in the control's middle";
  EXPECT_TRUE(a.empty()) << "a control never shown holds its events back";
  // The event waiting on Never is still pending, so the source cannot be finished even though all
  // the others have fired.
  EXPECT_FALSE(src.finished());
}

TEST_F(ScriptedInput, WithoutAScreenEventsWaitingOnAControlNeverFire) {
  InputScript s;
  // The timed key comes after the waiting tap in the script and must still fire: a waiting event
  // holds back only itself.
  s.after_shown("Start").tap_target().at(0.1).key_down(Key::Q);
  auto& src = play(s);
  auto down = frames_where(30, [&] { return input.pointer_button_down(0); });
  EXPECT_TRUE(down.empty());
  EXPECT_TRUE(input.key(Key::Q));
  EXPECT_FALSE(src.finished());
  // A target tap takes its position from the control waited for, so the builder refuses one placed
  // at a plain time.
  EXPECT_THROW(InputScript().at(1).tap_target(), std::invalid_argument);
}

TEST_F(ScriptedInput, TapIsDownInOneFrameAndUpInTheNext) {
  InputScript s;
  // All three kinds of tap are given one moment, and each must spread its press and release over
  // frames 2 and 3.
  s.frame(2).tap(100, 200).key_tap(Key::Return).tap_button("Jump");
  play(s);
  std::vector<std::uint64_t> pd, pu, kd, ku, bd, bu;
  for (int i = 0; i < 5; ++i) {
    std::uint64_t f = world.time().frame_count;
    frame();
    if (input.pointer_button_down(0)) pd.push_back(f);
    if (input.pointer_button_up(0)) pu.push_back(f);
    if (input.key_down(Key::Return)) kd.push_back(f);
    if (input.key_up(Key::Return)) ku.push_back(f);
    if (controls.button_down("Jump")) bd.push_back(f);
    if (controls.button_up("Jump")) bu.push_back(f);
  }
  using V = std::vector<std::uint64_t>;
  EXPECT_EQ(pd, V{2});
  EXPECT_EQ(pu, V{3});
  EXPECT_EQ(kd, V{2});
  EXPECT_EQ(ku, V{3});
  EXPECT_EQ(bd, V{2});
  EXPECT_EQ(bu, V{3});
  EXPECT_EQ(input.pointer_position(), eng::Vec2(100, 200));
}

TEST_F(ScriptedInput, TimesAllowForFloatFrameDurationsThatAddUpShort) {
  // 0.02f is a hair below 0.02: 75 frames add up to just under 1.5 s.
  world.set_frame_duration(0.02f);
  InputScript s;
  s.at(1.5).key_down(Key::A);
  play(s);
  auto down = frames_where(80, [&] { return input.key_down(Key::A); });
  // Frame 74 is the 75th frame, and 75 x 0.02 = 1.5. Comparing the summed time without any
  // tolerance would miss it by a hair and fire in frame 75.
  EXPECT_EQ(down, (std::vector<std::uint64_t>{74}));
}

TEST_F(ScriptedInput, TimesAreRealTimeSoTheyFireWhilePaused) {
  world.time().time_scale = 0.0f;
  InputScript s;
  s.at(0.25).press("Resume");
  play(s);
  auto down = frames_where(20, [&] { return controls.button_down("Resume"); });
  // 0.25 s is 15/60, reached at the end of frame 14. Scaled time stands still at a time scale of
  // 0, so a script that followed it would never get there.
  EXPECT_EQ(down, (std::vector<std::uint64_t>{14}));
}

TEST_F(ScriptedInput, VirtualAxesHoldTheirValueUntilChangedAndLaterEventsWin) {
  InputScript s;
  s.frame(1).axis("Horizontal", 0.25f).axis("Horizontal", 0.5f).frame(4).axis("Horizontal", -1.0f);
  play(s);
  // The first step plays frame 0, where the script has nothing yet. The second plays frame 1 and
  // the fifth plays frame 4.
  frame();
  EXPECT_EQ(controls.axis("Horizontal"), 0.0f) << "not registered yet: the engine axis";
  frame();
  // Frame 1 sets 0.25 and then 0.5. The events are applied in script order, so the later one
  // stays.
  EXPECT_EQ(controls.axis("Horizontal"), 0.5f);
  frame();
  frame();
  EXPECT_EQ(controls.axis("Horizontal"), 0.5f);
  frame();
  EXPECT_EQ(controls.axis("Horizontal"), -1.0f);
}

TEST_F(ScriptedInput, PointerAndTouchEventsReachTheInput) {
  InputScript s;
  s.frame(0).screen(1920, 1080).pointer_down(10, 20, 1).scroll(0, -1)
      .frame(1).pointer_move(15, 25).touch_begin(3, 500, 400)
      .frame(2).pointer_up(15, 25, 1).touch_move(3, 520, 400)
      .frame(3).touch_cancel(3);
  play(s);
  frame();
  EXPECT_EQ(input.screen_width(), 1920);
  EXPECT_TRUE(input.pointer_button_down(1));
  EXPECT_NEAR(input.axis("Mouse ScrollWheel"), -0.1f, 1e-6f);
  frame();
  // From (10, 20) to (15, 25) the pointer moved by 5 each way.
  EXPECT_EQ(input.pointer_delta(), eng::Vec2(5, 5));
  ASSERT_EQ(input.touch_count(), 1);
  frame();
  EXPECT_TRUE(input.pointer_button_up(1));
  // The finger went from x = 500 to 520 with y unchanged. The movement is per frame, so it is read
  // right after the frame that plays the move.
  EXPECT_EQ(input.touch(0).delta_position, eng::Vec2(20, 0));
  frame();
  // A cancelled touch is still listed in the frame of its cancel, so that a reader can see the
  // phase.
  EXPECT_EQ(input.touch(0).phase, eng::TouchPhase::Canceled);
}

// --- The text format -----------------------------------------------------------

const char* const kExample = R"(# Walk to the gym and start the workout.
frame 0   screen 1280 720
frame 10  key down w            # walk forward
at 1.5    key up w
at 1.50   key down left shift
frame 120 axis Horizontal 0.5
frame 121 axis "Mouse X" -2.5e-1
at 2.0    tap 640 360
at 3.0    button press Jump
at 3.25   button release Jump
at 3.5    button tap "Fire # 1"
at 4      pointer down 100 100 1
at 4      pointer move +110.5 100
at 4.1    pointer up 110.5 100 1
at 5      touch begin 0 200 300
at 5.1    touch move 0 220 300
at 5.2    touch end 0
at 6      scroll 0 1
at 6      key tap F5

frame 200 touch cancel 2
)";

TEST(InputScriptText, ParsesEveryKindOfEvent) {
  InputScript expected;
  // The same events as the example text, in the same order. The text spells some numbers
  // differently on purpose: 1.50 is 1.5, -2.5e-1 is -0.25 and +110.5 is 110.5. Comments and the
  // blank line must leave no event behind.
  expected.frame(0).screen(1280, 720)
      .frame(10).key_down(Key::W)
      .at(1.5).key_up(Key::W)
      .at(1.5).key_down(Key::LeftShift)
      .frame(120).axis("Horizontal", 0.5f)
      .frame(121).axis("Mouse X", -0.25f)
      .at(2.0).tap(640, 360)
      .at(3.0).press("Jump")
      .at(3.25).release("Jump")
      .at(3.5).tap_button("Fire # 1")
      .at(4).pointer_down(100, 100, 1)
      .at(4).pointer_move(110.5f, 100)
      .at(4.1).pointer_up(110.5f, 100, 1)
      .at(5).touch_begin(0, 200, 300)
      .at(5.1).touch_move(0, 220, 300)
      .at(5.2).touch_end(0)
      .at(6).scroll(0, 1)
      .at(6).key_tap(Key::F5)
      .frame(200).touch_cancel(2);
  InputScript got = eng::parse_input_script(kExample, "example.txt");
  // Stops here if the counts differ, because the loop below indexes both lists with the same
  // number.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got.events()[i], expected.events()[i]) << "event " << i << ": " << eng::write_input_event(got.events()[i]);
}

TEST(InputScriptText, BareNamesMayHoldSpacesAndQuotedNamesAnything) {
  InputScript got = eng::parse_input_script(
      "frame 1 button press Big Red Button\n"
      "frame 1 axis Mouse ScrollWheel 1\n"
      "frame 1 button press \"say \\\"hi\\\" \\\\ # not a comment\"  # a comment\n");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got.events()[0].name, "Big Red Button");
  // The last word of an axis line is its value, so a bare name reaches up to the word before it,
  // blanks included.
  EXPECT_EQ(got.events()[1].name, "Mouse ScrollWheel");
  EXPECT_EQ(got.events()[1].value, 1.0f);
  // Inside the quotes a backslash escapes a quote or another backslash, and # is an ordinary
  // character. The # after the closing quote does start a comment.
  EXPECT_EQ(got.events()[2].name, "say \"hi\" \\ # not a comment");
}

TEST(InputScriptText, FaultsNameTheFileTheLineAndWhatIsWrong) {
  struct Case {
    const char* line;
    const char* fault;
  };
  // Each line holds a single fault, and the full message is compared, so a change to the parser's
  // wording must be made here as well.
  const Case cases[] = {
      {"key down a",
       "expected 'frame N', 'at SECONDS', 'when shown NAME' or 'after NAME +SECONDS' at the start of the line, got 'key'"},
      {"when StartOK tap", "expected 'shown' after 'when', got 'StartOK'"},
      {"when shown", "missing the name of the control waited for"},
      {"after StartOK 2 tap", "expected +SECONDS after the control's name, got '2'"},
      {"after StartOK +-2 tap", "the time '+-2' is negative"},
      {"after StartOK", "missing the seconds after the control was shown (+S)"},
      {"frame 1 tap", "missing the x position (a tap without a position is for 'when shown' and 'after' lines)"},
      {"frame x key down a", "expected a whole number for frame number, got 'x'"},
      {"frame -2 key down a", "expected a whole number for frame number, got '-2'"},
      {"frame 99999999999999999999 key down a", "frame number '99999999999999999999' is too large"},
      {"at 1.5s key down a", "expected a number for the time, got '1.5s'"},
      {"at nan key down a", "expected a number for the time, got 'nan'"},
      {"at -1 key down a", "the time -1 is negative"},
      {"at", "missing the time in seconds"},
      {"frame 1", "missing the event (key, button, axis, pointer, tap, scroll, touch or screen)"},
      {"frame 1 jump", "unknown event 'jump' (expected key, button, axis, pointer, tap, scroll, touch or screen)"},
      {"frame 1 key", "missing 'down', 'up' or 'tap' after 'key'"},
      {"frame 1 key press a", "expected 'down', 'up' or 'tap' after 'key', got 'press'"},
      {"frame 1 key down", "missing the key name"},
      {"frame 1 key down spce", "unknown key name 'spce'"},
      {"frame 1 button push Jump", "expected 'press', 'release' or 'tap' after 'button', got 'push'"},
      {"frame 1 button press", "missing the button name"},
      {"frame 1 button press \"Jump\" now", "unexpected 'now' after the event"},
      {"frame 1 button press \"Ju\\mp\"", "unknown escape '\\m' in a quoted name"},
      {"frame 1 axis \"Mouse X 1", "unterminated quoted name '\"Mouse X 1'"},
      {"frame 1 axis Horizontal", "missing the axis value after the axis name 'Horizontal'"},
      {"frame 1 axis Horizontal fast", "expected a number for the axis value, got 'fast'"},
      {"frame 1 axis Horizontal 1e99", "the axis value '1e99' is out of range"},
      {"frame 1 pointer down 10", "missing the y position"},
      {"frame 1 pointer down 10 20 5", "pointer button '5' is out of range (0 to 2)"},
      {"frame 1 pointer move 10 20 1", "unexpected '1' after the event"},
      {"frame 1 pointer press 10 20", "expected 'down', 'up' or 'move' after 'pointer', got 'press'"},
      {"frame 1 tap 10", "missing the y position"},
      {"frame 1 tap 10 20 30", "unexpected '30' after the event"},
      {"frame 1 scroll 1", "missing the vertical scroll"},
      {"frame 1 touch begin 0 5", "missing the y position"},
      {"frame 1 touch begin -1 0 0", "finger id '-1' is negative"},
      {"frame 1 touch end 0 5 5", "unexpected '5' after the event"},
      {"frame 1 touch lift 0", "expected 'begin', 'move', 'end' or 'cancel' after 'touch', got 'lift'"},
      {"frame 1 screen 0 720", "screen width '0' is out of range (1 to 65536)"},
      {"frame 1 screen 1280", "missing the screen height"},
  };
  for (const Case& c : cases) {
    // The comment and the blank line put the faulty line third. The line check below thus also
    // proves that lines without events are counted.
    std::string text = std::string("# header\n\n") + c.line + "\n";
    try {
      eng::parse_input_script(text, "scripts/walk.txt");
      // Records the failure and goes on, so one accepted line does not hide the results of the
      // remaining cases.
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.file(), "scripts/walk.txt");
      EXPECT_EQ(e.line(), 3) << c.line;
      EXPECT_EQ(std::string(e.what()), std::string("scripts/walk.txt:3: ") + c.fault) << c.line;
    }
  }
}

TEST(InputScriptText, EveryFaultyLineIsReportedAtOnce) {
  const char* text =
      "frame 1 key down a\n"
      "frame 2 key down spce\n"
      "frame 3 key up a\n"
      "at soon tap 1 2\n"
      "frame 5 tap 1 2";  // no newline at the end
  try {
    eng::parse_input_script(text, "run.txt");
    FAIL() << "accepted";
  } catch (const ScriptError& e) {
    ASSERT_EQ(e.issues().size(), 2u);
    EXPECT_EQ(e.issues()[0].line, 2);
    EXPECT_EQ(e.issues()[1].line, 4);
    // The issues are joined by newlines, with none after the last.
    EXPECT_EQ(std::string(e.what()),
              "run.txt:2: unknown key name 'spce'\nrun.txt:4: expected a number for the time, got 'soon'");
  }
}

TEST(InputScriptText, AMissingFileIsAnErrorNamingIt) {
  try {
    eng::load_input_script("no/such/script.txt");
    FAIL() << "loaded";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.line(), 0);
    EXPECT_EQ(std::string(e.what()), "no/such/script.txt: cannot open the input script");
  }
}

TEST(InputScriptText, WhatAFaultEchoesIsQuotedEscapedAndCutShort) {
  struct Case {
    std::string line;
    std::string fault;
  };
  // Long enough to flood a report if it were echoed in full. Only its first 40 bytes may appear,
  // followed by the true length.
  const std::string huge(20000, 'k');
  // The first case gives its length, 22 bytes, because a string built from the literal alone would
  // end at the NUL: 17 bytes up to the name, then sp, the NUL and ce.
  const Case cases[] = {
      // A NUL no longer ends the report early.
      {std::string("frame 1 key down sp\0ce", 22), "unknown key name 'sp\\x00ce'"},
      // A terminal escape is shown, not sent to the terminal.
      {"frame 1 jump\x1b[2J", "unknown event 'jump\\x1B[2J' (expected"},
      {"frame 1 key down \xc3\xa9t\xff", "unknown key name '\\xC3\\xA9t\\xFF'"},
      {"frame 1 key down " + huge, "unknown key name '" + huge.substr(0, 40) + "' (cut, 20000 bytes in all)"},
  };
  for (const Case& c : cases) {
    try {
      // The second faulty line shows whether the report still goes on after the awkward echo of
      // the first.
      eng::parse_input_script(c.line + "\nframe 2 key down nope\n", "s.txt");
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      // Finding the text at position 0 makes this a test of how the message begins, so a case may
      // give just the start of a long fault.
      EXPECT_EQ(what.rfind("s.txt:1: " + c.fault, 0), 0u) << what;
      EXPECT_NE(what.find("\ns.txt:2: unknown key name 'nope'"), std::string::npos) << "the report goes on: " << what;
      EXPECT_LT(what.size(), 300u);
      // Newlines and printable ASCII only. A byte of 0x80 or more fails whether char is signed or
      // not: it is either negative, so below 0x20, or above 0x7e.
      for (char ch : what) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << static_cast<int>(ch);
    }
  }
}

TEST(InputScriptText, OnlyARegularFileOfBoundedSizeIsRead) {
  // The process id keeps test runs that go on at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("script-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path big = dir / "big.txt";
  { std::ofstream(big) << "frame 1 key down a\n"; }
  // The stream above was a temporary and is closed by now. One byte over the limit is the smallest
  // size that must be refused.
  fs::resize_file(big, eng::kMaxScriptBytes + 1);  // sparse: nothing is written
  struct Case { fs::path path; const char* fault; };
  // /dev/zero can be opened and never comes to an end, so the kind of file has to be checked
  // before any reading starts.
  const Case cases[] = {
      {dir, "not a regular file (an input script is a text file)"},
      {"/dev/zero", "not a regular file (an input script is a text file)"},
      {big, "the input script is larger than 16 MiB"},
  };
  for (const Case& c : cases) {
    try {
      eng::load_input_script(c.path);
      ADD_FAILURE() << "loaded " << c.path;
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.path.string() + ": " + c.fault);
    }
  }
  fs::remove_all(dir);
}

TEST(InputScriptText, BuilderRejectsUnknownKeyNames) {
  InputScript s;
  // A name given in code has no file or line to report, so the builder throws invalid_argument at
  // the call instead of a ScriptError.
  EXPECT_THROW(s.key_down("spce"), std::invalid_argument);
  EXPECT_NO_THROW(s.key_down("left shift"));
}

// --- Writing and reading back ----------------------------------------------------

void expect_round_trip(const InputScript& s) {
  // Writes the script, parses the text and compares the two event by event, then writes the parsed
  // copy again. Any value the text cannot carry exactly shows up as a difference.
  std::string text = eng::write_input_script(s);
  InputScript back = eng::parse_input_script(text, "written.txt");
  // Leaves this helper if the counts differ, so that the loop does not read past the end of the
  // shorter list.
  ASSERT_EQ(back.size(), s.size()) << text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto& a = s.events()[i];
    const auto& b = back.events()[i];
    EXPECT_EQ(a, b) << "event " << i << " written as: " << eng::write_input_event(a);
    // Bit-exact floats, not just equal (-0 stays -0).
    EXPECT_EQ(std::memcmp(&a.x, &b.x, sizeof a.x), 0) << eng::write_input_event(a);
    // A plain comparison treats -0 and 0 as equal, so the bytes are compared as well for each
    // number an event holds.
    EXPECT_EQ(std::memcmp(&a.y, &b.y, sizeof a.y), 0) << eng::write_input_event(a);
    EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof a.value), 0) << eng::write_input_event(a);
    EXPECT_EQ(std::memcmp(&a.when.time, &b.when.time, sizeof a.when.time), 0) << eng::write_input_event(a);
  }
  // Writing the parsed script must give the very same text, so saving a loaded script again does
  // not change the file.
  EXPECT_EQ(eng::write_input_script(back), text);
}

TEST(InputScriptRoundTrip, EveryEventAndAwkwardValuesAndNames) {
  InputScript s;
  // Values at the edges of what the text must carry: the largest 64-bit frame number, a sum that
  // is not quite 0.3, the largest and the smallest normal float, a denormal one and negative zero.
  // The names hold what would break an unquoted word: outer and doubled blanks, a tab, quotes, a
  // backslash, # and nothing at all.
  s.frame(0).screen(1280, 720)
      .frame(18446744073709551615ull).key_down(Key::LeftShift)
      .at(0.1 + 0.2).key_up(Key::Backslash)
      .at(1.0 / 3.0).key_tap(Key::Keypad5)
      .at(1e-300).press("Mouse X")
      .at(86400.000001).release("say \"hi\"")
      .at(0).tap_button("hash#name")
      .frame(7).axis(" padded ", 1.0f / 3.0f)
      .axis("two  spaces", 1e-7f)
      .axis("tab\tname", -0.0f)
      .axis("back\\slash", 3.4028235e38f)
      .axis("", 0.1f)
      .axis("Mouse ScrollWheel", 1.17549435e-38f)
      .pointer_down(0.1f, -123.456f, 2)
      .pointer_up(1e-45f, 16777216.0f)
      .pointer_move(-0.0f, 2.5f)
      .tap(639.99994f, 360.00003f)
      .scroll(-3.0f, 0.3f)
      .touch_begin(2147483647, 1.5f, 2.25f)
      .touch_move(0, 1e10f, -1e-10f)
      .touch_end(5)
      .touch_cancel(6)
      .after_shown("StartOKButton").tap_target()
      .after_shown("Two words", 2.5).pointer_down(170, 170)
      .after_shown("quote\"d", 1e-9).tap(1, 2);
  expect_round_trip(s);
}

TEST(InputScriptRoundTrip, RandomFloatsComeBackBitForBit) {
  // A fixed seed gives the same sequence in each run, so a failing event number can be looked up
  // again.
  std::mt19937 rng(1234);
  auto any_float = [&] {
    for (;;) {
      // Taking the bits as they come reaches tiny, huge and negative floats alike, which a draw
      // from a number range would seldom do.
      std::uint32_t bits = rng();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      // Bit patterns for infinity and NaN are drawn again. The format refuses nan, and a NaN would
      // not compare equal to itself.
      if (std::isfinite(f)) return f;
    }
  };
  // Times in [0, 600) from the generator's bits (no library distribution:
  // the cases are the same everywhere).
  auto seconds = [&] { return std::ldexp(static_cast<double>(rng()), -32) * 600.0; };
  InputScript s;
  for (int i = 0; i < 2000; ++i) {
    s.at(seconds());
    switch (i % 4) {
      case 0: s.axis("Horizontal", any_float()); break;
      case 1: s.pointer_move(any_float(), any_float()); break;
      case 2: s.touch_move(i, any_float(), any_float()); break;
      default: s.scroll(any_float(), any_float()); break;
    }
  }
  expect_round_trip(s);
}

TEST(InputScriptRoundTrip, SavedFileLoadsBackTheSame) {
  auto dir = std::filesystem::temp_directory_path() / "input_script_test";
  std::filesystem::create_directories(dir);
  auto path = dir / "saved.txt";
  InputScript s = eng::parse_input_script(kExample);
  eng::save_input_script(s, path);
  // Compares the whole scripts, so the number, order, moments and values of the events must all
  // survive the trip through the file.
  EXPECT_EQ(eng::load_input_script(path), s);
  std::filesystem::remove_all(dir);
}

// --- Recording a run and replaying it -----------------------------------------------

// An on-screen button: pressing the pointer presses the virtual button "UI".
// Game-made input like this must not be recorded, or a replay presses twice.
struct OnScreenButton : eng::Behaviour {
  void update() override {
    auto* in = world().service<eng::Input>();
    if (in->pointer_button_down(0)) in->controls().press("UI");
    if (in->pointer_button_up(0)) in->controls().release("UI");
  }
};

// Everything a frame's reader can see, flattened.
std::vector<float> snapshot(eng::Input& in) {
  std::vector<float> v;
  for (Key k : {Key::Space, Key::A, Key::W, Key::LeftShift}) {
    // The flags are stored as 0 or 1, so that a whole frame becomes one list that can be compared
    // at once.
    v.push_back(in.key(k));
    v.push_back(in.key_down(k));
    v.push_back(in.key_up(k));
  }
  for (int b = 0; b < eng::Input::kPointerButtons; ++b) {
    v.push_back(in.pointer_button(b));
    v.push_back(in.pointer_button_down(b));
    v.push_back(in.pointer_button_up(b));
  }
  v.push_back(in.pointer_position().x);
  v.push_back(in.pointer_position().y);
  for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"}) v.push_back(in.axis(a));
  // The count goes in ahead of the touches, so frames with different numbers of fingers differ
  // here already and not only in what follows.
  v.push_back(in.touch_count());
  for (int i = 0; i < in.touch_count(); ++i) {
    const eng::Touch& t = in.touch(i);
    v.insert(v.end(), {float(t.finger_id), float(t.phase), t.position.x, t.position.y, t.delta_position.x,
                       t.delta_position.y});
  }
  // UI is pressed by the on-screen button alone. Reading it here lets a replay that presses it at
  // a wrong time show up as a difference.
  for (const char* b : {"Jump", "UI"}) {
    v.push_back(in.controls().button(b));
    v.push_back(in.controls().button_down(b));
    v.push_back(in.controls().button_up(b));
  }
  v.push_back(in.controls().axis("Steer"));
  v.push_back(static_cast<float>(in.screen_width()));
  return v;
}

// What one run leaves behind: the script its recorder took down and a snapshot for each frame, in
// order.
struct RunResult {
  InputScript recorded;
  std::vector<std::vector<float>> frames;
};

RunResult run(const InputScript& script, int frames) {
  eng::CaptureSink sink;
  // Declared after the sink and so destroyed before it; the log is let go while the sink still
  // exists.
  eng::ScopedLogSink guard(sink);
  eng::World world;
  auto& in = world.add_service<eng::Input>(world);
  // Registered before the first frame because the snapshots read Steer from frame 0 on, well
  // before the script sets it at 0.2 s.
  in.controls().register_axis("Steer");
  in.add_source<eng::ScriptedInputSource>(script);
  world.create_object("button")->add_component<OnScreenButton>();
  // Created before the first step, so that input from frame 0 on is recorded.
  eng::InputRecorder recorder(in);
  RunResult r;
  for (int i = 0; i < frames; ++i) {
    // Frames 0, 3, 6 and so on get 1/30 s. Both runs use the same pattern, so the replay meets
    // each frame with the same duration as the recording did.
    world.step(i % 3 == 0 ? 1.0f / 30.0f : -1.0f);  // uneven frames
    r.frames.push_back(snapshot(in));
  }
  r.recorded = recorder.script();
  return r;
}

TEST(InputReplay, ARecordedRunWrittenAndReadBackReplaysFrameForFrame) {
  InputScript s;
  // Mixes frame and time moments and crowds changes together: Space goes down, up and down in one
  // frame, finger 0 begins, moves and ends at one moment, and two fingers overlap in frame 21. The
  // replay has to repeat how these were spread over frames, not just the script's moments.
  s.frame(1).key_down(Key::Space).key_up(Key::Space).key_down(Key::Space)  // three changes at once
      .frame(2).key_down(Key::W).tap(100.25f, 50.5f).scroll(0, 0.1f)
      .at(0.1).touch_begin(0, 300, 300).touch_move(0, 310.1f, 300).touch_end(0)
      .at(0.2).tap_button("Jump").axis("Steer", 0.3f)
      .at(0.25).pointer_down(5, 5, 1).pointer_move(7, 9).pointer_up(7, 9, 1)
      .frame(20).key_up(Key::W).key_tap(Key::LeftShift).screen(800, 600)
      .frame(21).touch_begin(1, 1, 1).touch_begin(2, 2, 2).touch_move(2, 3, 3).touch_cancel(1).touch_end(2);
  RunResult first = run(s, 40);
  // With an empty recording the loop below would pass without having checked a single event.
  ASSERT_FALSE(first.recorded.empty());
  for (const auto& e : first.recorded.events()) EXPECT_NE(e.name, "UI") << "game-made input was recorded";

  // Going through text makes the replay depend on the written form too: a value such as 310.1 that
  // lost digits would change the snapshots.
  std::string text = eng::write_input_script(first.recorded);
  RunResult replay = run(eng::parse_input_script(text, "recorded.txt"), 40);
  ASSERT_EQ(replay.frames.size(), first.frames.size());
  for (std::size_t f = 0; f < first.frames.size(); ++f) EXPECT_EQ(replay.frames[f], first.frames[f]) << "frame " << f;
  // The replay is recorded as well and must give the same script, so recording a replay neither
  // adds, drops nor moves an event.
  EXPECT_EQ(replay.recorded, first.recorded);
}

}  // namespace
