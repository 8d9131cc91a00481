// The weight hold's countdown, drop button and bar, and the training drill's
// cycles and score.
#include "game/activities/pt_drill.hpp"
#include "tests/activities/weight_hold_fixture.hpp"

#include <fmt/format.h>

namespace {

using test::kFrame;

// Drives two timed activities, the weight hold and the training drill, by calling their button
// handlers directly and letting simulated time run. Each test builds its activity from plain
// objects and steps the world once, so that the activity has started before it is used. play_until
// returns how long its condition took, and such times are compared within a frame or so. An
// outcome is reported before the level shows it as won or lost, so tests wait for the result and
// then check that there was still only one report.
class WeightHoldTest : public test::WeightHoldFixture {
 public:
  void drop(game::gyn& g, float held) {
    // A negative time means that the hold was never started: gym5 is skipped and the drop comes
    // first.
    if (held >= 0.0f) {
      g.gym5();
      seconds(held);
    }
    g.gym5fail();
    EXPECT_EQ(played("Lose"), 1);
    EXPECT_FALSE(g.timerIsRunning);
    EXPECT_FALSE(g.timeText->game_object().active_self());
    g.gym5fail();  // a second drop reports nothing more
    play_until([&] { return lost(); });
    // Longer than the full ten-second hold, so a countdown still running after the drop would have
    // ended in a win by now.
    seconds(11.0f);
    EXPECT_EQ(reports(), 1);
    EXPECT_FALSE(won());
  }

 protected:
  game::gyn* hold() { return hold_on(make("WeightHold"), gm); }
};

TEST_F(WeightHoldTest, HoldingForTenSecondsWinsOnceAndAPauseHaltsTheCountdown) {
  begin();
  auto* g = hold();
  world.step();
  EXPECT_FALSE(canvas_on("PlayerControls"));
  g->gym5();
  EXPECT_TRUE(triggered(g->myplayer.get(), "gym5"));
  seconds(4.0f);
  const float left = g->timeRemaining;
  // Ten seconds less the four that have passed, give or take two frames.
  EXPECT_NEAR(left, 6.0f, 2 * kFrame);
  // Shown at the top of the frame, before the frame's second goes.
  EXPECT_EQ(g->timeText->text, fmt::format("{:.2f}", left + kFrame));
  pause();
  seconds(5.0f);
  // Compared exactly, since a paused countdown may not move at all.
  EXPECT_EQ(g->timeRemaining, left);
  resume();
  const double took = play_until([&] { return reports() > 0; });
  // Only the time left before the pause is needed, about 6 s; the five paused seconds count for
  // nothing.
  EXPECT_NEAR(took, left, 2 * kFrame);
  // Exactly zero: the last frame's step is not allowed to carry the countdown below it.
  EXPECT_EQ(g->timeRemaining, 0.0f);
  EXPECT_TRUE(triggered(g->myplayer.get(), "Idle"));
  EXPECT_TRUE(active("EventCamera"));
  EXPECT_EQ(log.count_containing("Time has run out!"), 1u);
  play_until([&] { return won(); });
  EXPECT_EQ(g->timeText->text, "0.00");
  EXPECT_EQ(played("Win"), 1);
  EXPECT_EQ(reports(), 1);
  // Dropping the weight now does nothing.
  g->gym5fail();
  EXPECT_EQ(played("Lose"), 0);
  EXPECT_EQ(reports(), 1);
  // A drop during the hold hides this label, so its staying up shows that the late drop was
  // ignored altogether.
  EXPECT_TRUE(g->timeText->game_object().active_self());
}

// Drops the weight, once the hold has run for `held` seconds or before it started.
void drop_and_expect_one_loss(WeightHoldTest& t, game::gyn& g, float held) { t.drop(g, held); }

TEST_F(WeightHoldTest, DroppingTheWeightBeforeTheHoldStartedFails) {
  begin();
  auto* g = hold();
  world.step();
  drop_and_expect_one_loss(*this, *g, -1.0f);
}

TEST_F(WeightHoldTest, DroppingTheWeightWithTimeLeftFailsOnce) {
  begin();
  auto* g = hold();
  world.step();
  // Three seconds in, about seven are left, so the countdown cannot have won yet.
  drop_and_expect_one_loss(*this, *g, 3.0f);
}

TEST_F(WeightHoldTest, ExercisesPushTheBarAndTheThirdFadesOnlyOnce) {
  begin();
  auto* g = hold();
  world.step();
  struct Press {
    void (game::gyn::*op)();
    const char* trigger;
  };
  // gym3 is left out here because its first press also starts a fade; it is tested on its own
  // below.
  for (Press p : {Press{&game::gyn::gym1, "gym1"}, Press{&game::gyn::gym2, "gym2"}, Press{&game::gyn::gym4, "gym4"}}) {
    const float before = g->Mask->fill_amount();
    (g->*p.op)();
    // A press adds 0.01 and a hundredth of the frame's step, 1/6000, so about 0.01017. No frame
    // runs between the two readings, so no drain enters into it.
    EXPECT_NEAR(g->Mask->fill_amount(), before + 0.01f + kFrame / 100, 1e-6f) << p.trigger;
    EXPECT_TRUE(triggered(g->myplayer.get(), p.trigger));
  }
  seconds(1.5f);  // the level's opening fade is over
  eng::ui::ScreenFader& fader = *hud->fader;
  g->gym3();
  EXPECT_TRUE(g->weighlong->active_self());
  EXPECT_TRUE(triggered(g->myplayer.get(), "gym3"));
  EXPECT_FALSE(g->c);
  seconds(0.9f);
  // Nearly dark 0.9 s after the press, which gives the measure for the check after the second
  // press.
  EXPECT_GT(fader.alpha(), 0.8f);
  seconds(0.6f);
  const float before = g->Mask->fill_amount();
  g->gym3();  // no second fade
  EXPECT_NEAR(g->Mask->fill_amount(), before + 0.01f + kFrame / 100, 1e-6f);
  // A second fade would have the screen nearly dark again about now, as the first did after 0.9 s.
  // A clear screen shows that none was started.
  seconds(1.0f);
  EXPECT_LT(fader.alpha(), 0.1f);
  EXPECT_FALSE(fader.fading());
}

TEST_F(WeightHoldTest, AFullBarSetsTheIdlePoseEveryFrameUntilItDrainsBelowAndDecidesNothing) {
  begin();
  auto* g = hold();
  world.step();
  // The pause stops the drain, so each of the three frames sees exactly 0.95, which already counts
  // as full.
  pause();
  g->Mask->set_fill_amount(0.95f);
  for (int i = 0; i < 3; ++i) {
    world.step();
    EXPECT_TRUE(triggered(g->myplayer.get(), "Idle")) << i;
  }
  EXPECT_FALSE(g->btn1->active_self());
  resume();
  // Only 0.0001 above the threshold, less than one frame's drain takes away.
  g->Mask->set_fill_amount(0.9501f);
  world.step();  // the frame's drain comes first and takes it below
  EXPECT_FALSE(triggered(g->myplayer.get(), "Idle"));
  // A full bar reports no outcome; that is left to the countdown and the drop.
  EXPECT_EQ(reports(), 0);
}

// --- forcePT -----------------------------------------------------------------------------------

class DrillTest : public test::ActivityFixture {
 protected:
  game::forcePT* drill() {
    auto* d = make_with<game::forcePT>("Drill");
    for (int i = 0; i < 2; ++i) d->anim.push_back(figure(fmt::format("Trainee{}", i))->get_component<eng::Animator>());
    for (int i = 0; i < 4; ++i) {
      eng::ui::Button* b = button(fmt::format("Target{}", i));
      // All targets start dark, so that lit finds none until the drill lights one.
      b->set_interactable(false);
      d->btns.push_back(b);
    }
    d->score = label("Score");
    d->GM = manager();
    d->btnsss = object("Exercises");
    d->controlss = object("ControlPanel");
    return d;
  }
  // Gives the index of the lowest target that can be pressed, or -1 while all are dark.
  int lit(const game::forcePT& d) const {
    for (int i = 0; i < 4; ++i)
      if (d.btns[static_cast<std::size_t>(i)]->interactable) return i;
    return -1;
  }
};

TEST_F(DrillTest, TargetsLightForTwoSecondsAfterFourDarkAndWithoutExercisesNothingScores) {
  begin();
  auto* d = drill();
  world.step();
  EXPECT_FALSE(d->controlss->active_self());
  EXPECT_FALSE(canvas_on("PlayerControls"));
  for (int cycle = 0; cycle < 3; ++cycle) {
    const double dark = play_until([&] { return lit(*d) >= 0; });
    EXPECT_NEAR(dark, 4.0, 2.5 * kFrame) << cycle;
    const int r = lit(*d);
    // Counted while the target is still lit, because the same target may already have had its turn
    // in an earlier cycle.
    const std::size_t lines = log.count_containing(fmt::format("case{}", r));
    const double shown = play_until([&] { return lit(*d) < 0; });
    EXPECT_NEAR(shown, 2.0, 1.5 * kFrame);
    EXPECT_EQ(log.count_containing(fmt::format("case{}", r)), lines + 1) << "the line of the target lit";
    // Over all targets there is one line a cycle: 1, 2, then 3.
    EXPECT_EQ(log.count_containing("case"), static_cast<std::size_t>(cycle + 1));
  }
  EXPECT_EQ(d->scorevalue, 0);
  EXPECT_EQ(reports(), 0);
}

TEST_F(DrillTest, TwoExercisesBetweenLitTargetsScoreOnceAndTheSecondPlaysNothing) {
  begin();
  auto* d = drill();
  world.step();
  d->situpss();
  EXPECT_TRUE(triggered(&d->anim[0]->game_object(), "situps"));
  // The second press plays no animation but is still counted, which is why countt reads 2.
  d->pushups();
  EXPECT_FALSE(triggered(&d->anim[0]->game_object(), "push"));
  EXPECT_EQ(d->countt, 2);
  play_until([&] { return lit(*d) >= 0; });
  // The score is read one frame after the light is seen, which gives the drill a frame to award
  // it.
  world.step();
  EXPECT_EQ(d->scorevalue, 10);
  EXPECT_EQ(d->score->text, "10");
  play_until([&] { return lit(*d) < 0; });
  play_until([&] { return lit(*d) >= 0; });
  world.step();
  // Two presses before one light are worth 10 together; nothing is saved up for the next light.
  EXPECT_EQ(d->scorevalue, 10);
}

TEST_F(DrillTest, AnExercisePressedWhileATargetIsLitScoresAgainInThatWindow) {
  begin();
  auto* d = drill();
  world.step();
  d->pushups();
  play_until([&] { return lit(*d) >= 0; });
  world.step();
  EXPECT_EQ(d->scorevalue, 10);
  // The light lasts two seconds and only a frame has gone by, so this press falls in the same
  // window and brings a second 10.
  d->circless();  // the target is still lit
  world.step();
  EXPECT_EQ(d->scorevalue, 20);
  world.step();
  EXPECT_EQ(d->scorevalue, 20) << "nothing more without another exercise";
}

TEST_F(DrillTest, TenScoredCyclesWinOnceAndHideTheExercises) {
  begin();
  auto* d = drill();
  world.step();
  for (int i = 0; i < 10; ++i) {
    d->bellys();
    // Waiting for the score makes sure that each press has counted before the next is made.
    play_until([&] { return d->scorevalue == 10 * (i + 1); });
    EXPECT_EQ(d->score->text, fmt::format("{}", 10 * (i + 1)));
  }
  world.step();
  EXPECT_FALSE(d->btnsss->active_self());
  EXPECT_EQ(log.count_containing("Mission Clear"), 1u);
  play_until([&] { return won(); });
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(d->score->text, "100");
}

TEST_F(DrillTest, EachExerciseAddsAListenerThatTakesTheLightOffTargetZero) {
  begin();
  auto* d = drill();
  world.step();
  // Only the increase is checked, so listeners already on the buttons do not matter.
  const std::size_t on0 = d->btns[0]->onClick.listener_count();
  const std::size_t on1 = d->btns[1]->onClick.listener_count();
  d->situpss();
  d->situpss();
  d->circless();
  // Two sit-ups put two listeners on target 0, and the one circles press puts one on target 1.
  EXPECT_EQ(d->btns[0]->onClick.listener_count(), on0 + 2);
  EXPECT_EQ(d->btns[1]->onClick.listener_count(), on1 + 1);
  pause();
  d->btns[0]->set_interactable(true);
  // The click is on target 1, yet the light that goes out is that of target 0, switched on by hand
  // just above.
  d->btns[1]->onClick.invoke();
  EXPECT_FALSE(d->btns[0]->interactable);
}

}  // namespace
