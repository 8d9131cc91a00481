/*
 * Runs coroutine routines and scheduled calls on one behaviour in a hand-stepped world, and checks
 * when they resume, stop or fail. The coroutines note their progress with the current frame count,
 * and the tests compare those notes, counters, handles and the number of live routines. Starting a
 * routine runs its body at once up to its first wait; what follows happens in the routine pass of
 * a frame. During that pass time has already advanced but the frame count has not: the pass with
 * count 5 runs at 6/60 s.
 */
#include "tests/support/fixture.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Sequencer : public eng::Behaviour {
 public:
  std::vector<std::string> log;
  // Assigned from the result of start_routine, which has by then run the body up to its first
  // wait. Coroutines that stop themselves through it therefore wait a frame first; before that it
  // would not yet name them.
  eng::RoutineHandle self_handle;

  void note(const std::string& what) { log.push_back(what + "@" + std::to_string(world().time().frame_count)); }

  eng::Routine waits(float seconds) {
    note("begin");
    co_await eng::wait_seconds(seconds);
    note("after");
  }
  eng::Routine frames_then_done() {
    co_await eng::next_frame();
    note("f1");
    co_await eng::next_frame();
    note("f2");
  }
  eng::Routine realtime(float seconds) {
    co_await eng::wait_realtime(seconds);
    note("real");
  }
  eng::Routine child() {
    note("child-begin");
    co_await eng::wait_seconds(0.1f);
    note("child-end");
  }
  // Waits a frame before throwing, so the error arises in the routine pass and not inside the call
  // that started it.
  eng::Routine failing_child() {
    note("fails");
    co_await eng::next_frame();
    throw std::runtime_error("broken step");
  }
  eng::Routine survives_child() {
    co_await failing_child();
    note("parent-on");
    co_await eng::next_frame();
    note("parent-end");
  }
  eng::Routine parent() {
    note("parent-begin");
    co_await child();
    note("parent-end");
  }
  eng::Routine stops_itself() {
    co_await eng::next_frame();
    note("a");
    stop_routine(self_handle);
    note("b");  // runs: stopping takes effect at the next wait
    co_await eng::next_frame();
    note("never");
  }
  eng::Routine forever() {
    for (;;) {
      note("tick");
      co_await eng::next_frame();
    }
  }
  // The name is taken by value because the coroutine keeps its parameters across waits; a
  // reference to the caller's temporary string would dangle after the first one.
  eng::Routine ticks(std::string name) {
    for (;;) {
      note(name);
      co_await eng::next_frame();
    }
  }
  eng::RoutineHandle victim;
  eng::Routine stops_victim() {
    co_await eng::next_frame();
    note("stop");
    stop_routine(victim);
  }
  eng::RoutineHandle started;
  eng::Routine stops_itself_then_starts_another() {
    co_await eng::next_frame();
    stop_routine(self_handle);
    started = start_routine(ticks("new"));  // while the stopped one's body still runs
    co_await eng::next_frame();
    note("never");
  }
  // Like self_handle, this is set only once the parent's start has returned, which is why
  // stopped_by_its_child waits a frame before it awaits the child.
  eng::RoutineHandle parent_handle;
  eng::Routine stops_its_parent() {
    note("child");
    stop_routine(parent_handle);
    co_await eng::next_frame();
    note("child-never");
  }
  eng::Routine stopped_by_its_child() {
    co_await eng::next_frame();
    co_await stops_its_parent();
    note("parent-never");
  }
  eng::Routine stops_itself_then_awaits() {
    co_await eng::next_frame();
    stop_routine(self_handle);
    co_await child();
    note("never");
  }
  int counted = 0;
  eng::Routine counts() {
    for (;;) {
      ++counted;
      co_await eng::next_frame();
    }
  }
  // Moves between the two kinds of wait. At 60 frames a second 0.04 s is 2.4 frames, so the timed
  // wait ends in the third frame after it began.
  eng::Routine alternates() {
    for (;;) {
      note("frame");
      co_await eng::next_frame();
      note("timed");
      co_await eng::wait_seconds(0.04f);
    }
  }
};

class RoutineTest : public test::WorldFixture {
 protected:
  // Belongs to the fixture, so each test begins with an empty seq->log. Plain log in the tests is
  // something else: the fixture's record of what the engine reported.
  Sequencer* seq = make_with<Sequencer>("seq");
};

TEST_F(RoutineTest, StartRunsToTheFirstWaitThenResumesWhenDue) {
  frames(1);  // time 1/60, frame count 1
  seq->start_routine(seq->waits(0.5f));
  EXPECT_EQ(seq->log, (std::vector<std::string>{"begin@1"}));
  frames(29);  // time 0.5: not yet 0.5 s after the start
  EXPECT_EQ(seq->log.size(), 1u);
  // The wait began at 1/60 s and is due at 31/60 s, which is the time in the pass that still has
  // frame count 30.
  frames(1);
  EXPECT_EQ(seq->log.back(), "after@30");
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeInTheNextFrame) {
  seq->start_routine(seq->waits(0.0f));
  seq->start_routine(seq->frames_then_done());
  frames(1);
  // The zero wait was started first but resumes last: it counts as a timed wait, and a pass serves
  // frame waiters before timed ones.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"begin@0", "f1@0", "after@0"}));
  frames(1);
  EXPECT_EQ(seq->log.back(), "f2@1");
}

TEST_F(RoutineTest, TimeScaleZeroHoldsScaledWaitsOnly) {
  world.time().time_scale = 0.0f;
  seq->start_routine(seq->waits(0.1f));
  seq->start_routine(seq->realtime(0.1f));
  seq->start_routine(seq->frames_then_done());
  frames(30);
  // Six frames of 1/60 s make the 0.1 s of real time, hence count 5. The scaled wait gets no
  // nearer its end during these 30 frames, so it needs six more once the scale is 1 again, ending
  // at count 35.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"begin@0", "f1@0", "f2@1", "real@5"}));
  world.time().time_scale = 1.0f;
  frames(6);
  EXPECT_EQ(seq->log.back(), "after@35");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToTheEnd) {
  seq->start_routine(seq->parent());
  frames(7);
  // The child starts inside the parent's await and the parent goes on in the same pass in which
  // the child ends, so neither handover costs a frame.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"parent-begin@0", "child-begin@0", "child-end@5", "parent-end@5"}));
  EXPECT_EQ(world.routines().count(), 0u);
}

// A child's error is reported once and ends only the child; stopping a parent
// that awaits a child ends the child with it.
TEST_F(RoutineTest, NestedRoutinesFailAndStopTogether) {
  seq->start_routine(seq->survives_child());
  frames(3);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"fails@0", "parent-on@0", "parent-end@1"}));
  EXPECT_EQ(log.count_containing("broken step"), 1u);
  EXPECT_EQ(world.routines().count(), 0u);

  seq->log.clear();
  eng::RoutineHandle h = seq->start_routine(seq->parent());
  // An awaited child counts as a routine of its own beside its parent, so stopping the parent must
  // bring the count from 2 to 0.
  EXPECT_EQ(world.routines().count(), 2u);
  seq->stop_routine(h);
  EXPECT_EQ(world.routines().count(), 0u);
  // Eight frames are longer than the child's 0.1 s wait, so a child left behind would have noted
  // its end by now.
  frames(8);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"parent-begin@3", "child-begin@3"}));
  // A failure after all this is still reported as its own.
  seq->start_routine(seq->failing_child());
  frames(2);
  EXPECT_EQ(log.count_containing("broken step"), 2u);
}

TEST_F(RoutineTest, StopByHandleAndFromInside) {
  eng::RoutineHandle h = seq->start_routine(seq->forever());
  frames(2);
  seq->stop_routine(h);
  EXPECT_FALSE(h);
  frames(2);
  // One tick from the start itself and one from each of the two frames before the stop.
  EXPECT_EQ(seq->log.size(), 3u);

  seq->log.clear();
  seq->self_handle = seq->start_routine(seq->stops_itself());
  frames(2);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"a@4", "b@4"}));
  EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, DeactivationEndsRoutinesDisablingDoesNot) {
  eng::RoutineHandle h = seq->start_routine(seq->forever());
  seq->set_enabled(false);
  frames(2);
  EXPECT_TRUE(seq->routine_running(h)) << "a disabled behaviour's routines run on";
  EXPECT_EQ(seq->log.size(), 3u);
  seq->game_object().set_active(false);
  EXPECT_FALSE(seq->routine_running(h));
  seq->game_object().set_active(true);
  frames(2);
  EXPECT_EQ(seq->log.size(), 3u) << "a stopped routine does not come back";
}

TEST_F(RoutineTest, RoutinesCannotStartOnInactiveObjects) {
  seq->game_object().set_active(false);
  EXPECT_FALSE(seq->start_routine(seq->forever()));
  EXPECT_TRUE(log.contains("inactive"));
  EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsEverything) {
  seq->start_routine(seq->forever());
  int calls = 0;
  static int* counter = nullptr;
  // The lambda captures nothing, so it reaches the local count through a static pointer, set anew
  // on each run of the test.
  counter = &calls;
  seq->invoke([](eng::Behaviour&, const void*) { ++*counter; }, nullptr, 0.1f, 0.1f);
  // 13 frames reach about 0.217 s, enough for the calls at 0.1 and 0.2 s. The 30 frames after the
  // destruction would have room for five more.
  frames(13);
  EXPECT_EQ(calls, 2);
  world.destroy(&seq->game_object());
  frames(30);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, InvokeRepeatsUntilCancelledAndSurvivesDeactivation) {
  static int fired = 0;
  fired = 0;
  // Only the address matters: it is the key by which is_invoking and cancel_invoke find this
  // scheduled call.
  static const int key = 0;
  seq->invoke([](eng::Behaviour&, const void*) { ++fired; }, &key, 0.5f, 0.25f);
  EXPECT_TRUE(seq->is_invoking(&key));
  frames(30);
  EXPECT_EQ(fired, 1);
  seq->game_object().set_active(false);
  frames(15);
  EXPECT_EQ(fired, 2) << "scheduled operations run on while the object is inactive";
  seq->cancel_invoke(&key);
  EXPECT_FALSE(seq->is_invoking(&key));
  // A whole second, in which a repetition every 0.25 s would have fired four more times had it not
  // been cancelled.
  frames(60);
  EXPECT_EQ(fired, 2);
}

TEST_F(RoutineTest, ScheduledOperationErrorsEndOnlyThatCall) {
  static int tries = 0;
  tries = 0;
  seq->invoke(
      [](eng::Behaviour&, const void*) {
        ++tries;
        // Going through an empty reference raises the error this test needs, after the try has
        // been counted.
        eng::Ref<eng::GameObject> empty;
        (void)empty->name;
      },
      nullptr, 0.0f, 0.1f);
  frames(13);
  EXPECT_EQ(tries, 3) << "the repetition goes on after a failed call";
  EXPECT_EQ(log.count_containing("scheduled operation"), 3u);
}

TEST_F(RoutineTest, LongWaitsBeyondOneWheelTurn) {
  seq->start_routine(seq->waits(20.0f));
  world.set_frame_duration(0.25f);
  // 20 s at 0.25 s a frame take 80 frames. The first 79 must stay silent, and the 80th runs with
  // frame count 79.
  frames(79);
  EXPECT_EQ(seq->log.size(), 1u);
  frames(1);
  EXPECT_EQ(seq->log.back(), "after@79");
}

TEST_F(RoutineTest, FrameWaitersResumeOncePerFrameWhateverElseWaitsBesideThem) {
  // Routines that wait a frame again keep their place between frames: mixed
  // with ones that switch to timed waits and with new ones, each frame waiter
  // still runs exactly once per frame. Frame waiters run before timed ones,
  // and one that comes back to frame waits queues behind the others.
  seq->start_routine(seq->ticks("a"));
  seq->start_routine(seq->alternates());
  frames(1);
  seq->start_routine(seq->ticks("b"));
  frames(4);
  // The timed wait begun at 1/60 s is due at about 0.057 s, so it ends in the pass at 4/60 s,
  // count 3. That routine then waits a frame behind a and b, which is why timed@4 comes last.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"a@0", "frame@0", "a@0", "timed@0", "b@1", "a@1", "b@1", "a@2", "b@2",
                                                "a@3", "b@3", "frame@3", "a@4", "b@4", "timed@4"}));
  // Passes run by hand between frames count for the next frame (5): the
  // first resumes each frame waiter once, later ones in that frame none.
  auto since = [&](std::size_t from) {
    return std::vector<std::string>(seq->log.begin() + static_cast<std::ptrdiff_t>(from), seq->log.end());
  };
  std::size_t before = seq->log.size();
  world.routines().run_due();
  EXPECT_EQ(since(before), (std::vector<std::string>{"a@5", "b@5"}));
  before = seq->log.size();
  world.routines().run_due();
  frames(1);  // frame 5's own pass
  EXPECT_EQ(since(before), std::vector<std::string>{});
  // The alternating routine stays out of this frame: its wait from 5/60 s is due at about 0.123 s
  // and the frame runs at about 0.117 s.
  frames(1);
  EXPECT_EQ(since(before), (std::vector<std::string>{"a@6", "b@6"}));
}

TEST_F(RoutineTest, ARoutineStoppedInThePassDoesNotRunAgain) {
  for (bool victim_first : {false, true}) {
    SCOPED_TRACE(victim_first ? "the victim waits ahead of the one that stops it" : "the victim waits behind it");
    seq->log.clear();
    if (victim_first) seq->victim = seq->start_routine(seq->ticks("v"));
    eng::RoutineHandle stopper = seq->start_routine(seq->stops_victim());
    // Setting the victim after the stopper has started is early enough, since the stopper reads it
    // only after its first wait.
    if (!victim_first) seq->victim = seq->start_routine(seq->ticks("v"));
    const auto at = std::to_string(world.time().frame_count);
    frames(3);
    // Behind the stopper it never runs again; ahead of it, it ran once in that frame.
    EXPECT_EQ(seq->log, victim_first ? (std::vector<std::string>{"v@" + at, "v@" + at, "stop@" + at})
                                     : (std::vector<std::string>{"v@" + at, "stop@" + at}));
    EXPECT_FALSE(seq->routine_running(seq->victim));
    EXPECT_FALSE(seq->routine_running(stopper));
  }
  // The lists still serve new routines afterwards.
  seq->log.clear();
  seq->start_routine(seq->ticks("n"));
  frames(2);
  EXPECT_EQ(seq->log.size(), 3u);
  EXPECT_EQ(world.routines().count(), 1u);
}

TEST_F(RoutineTest, ARoutineStoppedWhileItRunsEndsAtItsWaitWhateverItStarts) {
  // It starts another routine after stopping itself: the new one lives on
  // with a handle of its own.
  seq->self_handle = seq->start_routine(seq->stops_itself_then_starts_another());
  frames(3);
  EXPECT_FALSE(seq->routine_running(seq->self_handle));
  EXPECT_TRUE(seq->routine_running(seq->started));
  // The new routine notes once when started, inside the pass of frame 0, and then once in each of
  // the next two frames. It is not run a second time in the pass that started it.
  EXPECT_EQ(seq->log, (std::vector<std::string>{"new@0", "new@1", "new@2"}));
  EXPECT_EQ(world.routines().count(), 1u);
  seq->stop_routine(seq->started);
  EXPECT_EQ(world.routines().count(), 0u);

  // A child whose first steps stop its parent goes with it.
  seq->log.clear();
  seq->parent_handle = seq->start_routine(seq->stopped_by_its_child());
  frames(3);
  EXPECT_EQ(seq->log, (std::vector<std::string>{"child@3"}));
  EXPECT_EQ(world.routines().count(), 0u);

  // One stopped before it awaits a child never starts the child.
  seq->log.clear();
  seq->self_handle = seq->start_routine(seq->stops_itself_then_awaits());
  frames(3);
  // Even child-begin is missing: the await ends the stopped routine before the child's body runs.
  EXPECT_EQ(seq->log, std::vector<std::string>{});
  EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, HandlesOfEndedRoutinesNeverNameTheirSuccessors) {
  std::vector<eng::RoutineHandle> handles;
  for (int i = 0; i < 600; ++i) handles.push_back(seq->start_routine(seq->counts()));
  frames(1);
  std::vector<eng::RoutineHandle> ended;
  for (std::size_t i = 0; i < handles.size(); i += 2) {
    // Copied before the stop, so that the list keeps each handle as it was while its routine ran.
    ended.push_back(handles[i]);
    world.routines().stop(handles[i]);
  }
  for (int i = 0; i < 300; ++i) seq->start_routine(seq->counts());  // they take the ended ones' places
  for (eng::RoutineHandle h : ended) {
    EXPECT_FALSE(seq->routine_running(h));
    world.routines().stop(h);  // stops nothing now
  }
  for (std::size_t i = 1; i < handles.size(); i += 2) EXPECT_TRUE(seq->routine_running(handles[i]));
  EXPECT_EQ(world.routines().count(), 600u);
  seq->counted = 0;
  frames(1);
  // 300 survivors and 300 newcomers each count once. A stale handle that stopped a newcomer, or a
  // place served twice, would change the sum.
  EXPECT_EQ(seq->counted, 600);
}

}  // namespace
