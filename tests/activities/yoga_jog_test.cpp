// Yoga and jogging: the two poses and their waits, the group run's taps and
// thresholds, and the run button's hold timer.
#include "game/activities/yoga_jog.hpp"
#include "game/level/audio_manager.hpp"
#include "tests/activities/activity_fixture.hpp"

namespace {

using test::kFrame;

// Runs the yoga routine, the group run and the run button on a started level, with figures,
// buttons and bars made for each test. The yoga buttons are wired to the routine's handlers, so a
// press takes the same way as a player's, while the run's taps are direct calls. Bars are set by
// hand, under a pause where an exact fill matters, because they drain while time runs. Outcomes
// are counted as reports first and awaited as a win or loss afterwards.
class YogaTest : public test::ActivityFixture {
 protected:
  game::yogamoves* routine() {
    auto* y = make_with<game::yogamoves>("Yoga");
    y->gm = manager();
    y->dummy = figure("YogaFigure");
    y->d1 = button("FirstPose");
    y->d2 = button("SecondPose");
    y->btnnext = object("SecondPosePanel", false);
    y->yogasystem = object("YogaPanel");
    // Hidden from the start, so that their being shown at the end is the routine's doing.
    y->realcontrols = object("Controls", false);
    y->yogacam = object("YogaCamera", false);
    y->d1->onClick.add_listener(*y, [y] { y->btn(); }, "first pose");
    y->d2->onClick.add_listener(*y, [y] { y->btn1(); }, "second pose");
    return y;
  }
  game::joging* run() {
    auto* j = make_with<game::joging>("Jog");
    j->AM = obj("Sound")->get_component<game::AudioManager>();
    j->GM = manager();
    j->myPlayer = figure("Runner");
    j->y1 = figure("Mate1");
    j->y2 = figure("Mate2");
    j->y3 = figure("Mate3");
    j->Mask = image("Mask");
    return j;
  }
};

TEST_F(YogaTest, TwoPosesThreeAndFourSecondsApartWinTheLevelAndThePoseButtonsWorkOnce) {
  begin();
  auto* y = routine();
  world.step();
  EXPECT_TRUE(y->yogacam->active_self());
  // press tells whether the click went through, and the pose switches its own button off, so the
  // second press below returns false.
  EXPECT_TRUE(y->d1->press());
  EXPECT_TRUE(triggered(y->dummy.get(), "yoga1"));
  EXPECT_FALSE(y->d1->press()) << "no longer interactive";
  const double shown = play_until([&] { return y->btnnext->active_self(); });
  EXPECT_NEAR(shown, 3.0, 1.5 * kFrame);
  EXPECT_FALSE(y->yogacam->active_self());
  // Hidden by hand, so that a second showing within the next four seconds would be noticed.
  y->btnnext->set_active(false);
  seconds(4.0f);
  EXPECT_FALSE(y->btnnext->active_self()) << "shown once";

  EXPECT_TRUE(y->d2->press());
  // The second pose sets the same trigger as the first.
  EXPECT_TRUE(triggered(y->dummy.get(), "yoga1"));
  EXPECT_FALSE(y->d2->press());
  const double closed = play_until([&] { return reports() > 0; });
  EXPECT_NEAR(closed, 4.0, 1.5 * kFrame);
  EXPECT_FALSE(y->yogasystem->active_self());
  EXPECT_TRUE(y->realcontrols->active_self());
  play_until([&] { return won(); });
  EXPECT_EQ(reports(), 1);
}

TEST_F(YogaTest, TheRunNeedsSixtyFourTapsFromItsStartAndTheTapsAlternateOnAllFourRunners) {
  begin();
  auto* j = run();
  world.step();
  EXPECT_FALSE(canvas_on("PlayerControls"));
  pause();
  j->Mask->set_fill_amount(0.3f);
  resume();
  // The taps follow one another with no frame between, so nothing drains. From 0.3 to 0.95 is
  // 0.65: 63 taps must fall short and 64 reach it, so a tap is worth between about 0.01016 and
  // 0.01032.
  for (int i = 0; i < 63; ++i) {
    j->btn();
    // The first tap, i = 0, sets "yoga", the next "yoga1", and so on in turn.
    const char* expected = i % 2 == 0 ? "yoga" : "yoga1";
    const char* other = i % 2 == 0 ? "yoga1" : "yoga";
    for (const auto* runner : {&j->myPlayer, &j->y1, &j->y2, &j->y3}) {
      EXPECT_TRUE(triggered(runner->get(), expected)) << i;
      EXPECT_FALSE(triggered(runner->get(), other)) << i;
    }
  }
  EXPECT_LT(j->Mask->fill_amount(), 0.95f);
  j->btn();
  EXPECT_GE(j->Mask->fill_amount(), 0.95f);
}

TEST_F(YogaTest, ARunAtExactlyNinetyFivePercentWinsOnceWithTheWinClip) {
  begin();
  auto* j = run();
  world.step();
  pause();  // the bar holds: each frame sees exactly the fill set
  j->Mask->set_fill_amount(0.9499f);
  frames(2);
  EXPECT_EQ(reports(), 0);
  j->Mask->set_fill_amount(0.95f);
  // The bar is full in all three frames, yet only one report may come of it.
  frames(3);
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(played("Win"), 1);
  EXPECT_TRUE(triggered(j->myPlayer.get(), "Idle"));
  EXPECT_EQ(log.count_containing("level clear"), 1u);
  resume();
  play_until([&] { return won(); });
  EXPECT_EQ(reports(), 1);
}

TEST_F(YogaTest, AnUntappedRunEmptiesInAboutTwentyThreeSecondsAndFailsOnce) {
  begin();
  auto* j = run();
  const double took = play_until([&] { return reports() > 0; });
  // A second takes 60 frames of 0.00005 and a further 0.01, together 0.013, so a bar starting at
  // 0.3 lasts about 23.08 s.
  EXPECT_NEAR(took, 0.3 / (60 * 0.00005 + 0.01), 0.1);
  EXPECT_EQ(j->Mask->fill_amount(), 0.0f);
  play_until([&] { return lost(); });
  seconds(1.0f);
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(played("Lose"), 1);
  EXPECT_EQ(log.count_containing("level fail"), 1u);
  EXPECT_FALSE(won());
}

TEST_F(YogaTest, TheRunButtonCountsOnlyWhileTheSharedFlagIsSet) {
  begin();
  auto* b = make_with<game::btnjog>("RunButton");
  // The flag is static and outlives each test, so it is set before use and cleared again at the
  // end.
  game::btnjog::mouseDown = false;
  seconds(1.0f);
  EXPECT_EQ(b->timeMouseDown, 0.0f);
  game::btnjog::mouseDown = true;
  frames(30);
  game::btnjog::mouseDown = false;
  // Thirty frames of 1/60 s make half a second.
  EXPECT_NEAR(b->timeMouseDown, 0.5f, 1e-4f);
}

}  // namespace
