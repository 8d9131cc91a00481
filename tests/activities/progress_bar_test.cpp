// The helpers every bar activity shares: the progress bar (taps, drains, the
// threshold crossed once, held by a pause) and the outcome reported once.
#include "engine/ui/ui.hpp"
#include "game/activities/outcome.hpp"
#include "game/activities/progress_bar.hpp"
#include "tests/support/fixture.hpp"

namespace {

// A bar activity as the game writes one: taps add, every frame drains, and the
// first frame past the threshold ends it.
class TapBar : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Image> Mask;
  game::ProgressBar bar{0.95f};
  game::BarStep tap{0.05f};
  game::BarStep leak{0.001f};
  int ended = 0;
  void Tap() { bar.add(*Mask, *this, tap); }
  void update() override {
    game::ProgressBar::drain(*Mask, *this, leak);
    if (bar.crossed(*Mask)) ++ended;
  }
};

class ProgressBarTest : public test::WorldFixture {
 protected:
  ProgressBarTest() {
    activity = make_with<TapBar>("activity");
    activity->Mask = make("Mask")->add_component<eng::ui::Image>();
    mask().set_fill_amount(0.0f);
  }
  eng::ui::Image& mask() { return *activity->Mask; }
  TapBar* activity = nullptr;
};

constexpr float kFrame = 1.0f / 60.0f;

TEST_F(ProgressBarTest, ATapAddsItsAmountPlusAHundredthOfTheFrameAndADrainTakesLikewise) {
  frames(1);  // the frame's step is known from here on
  mask().set_fill_amount(0.5f);
  activity->Tap();
  EXPECT_NEAR(mask().fill_amount(), 0.5f + 0.05f + kFrame / 100.0f, 1e-6f);
  const float before = mask().fill_amount();
  frames(1);
  EXPECT_NEAR(mask().fill_amount(), before - (0.001f + kFrame / 100.0f), 1e-6f);
  // Another divisor counts another share of the step.
  activity->tap = {0.0f, 10.0f};
  const float now = mask().fill_amount();
  activity->Tap();
  EXPECT_NEAR(mask().fill_amount(), now + kFrame / 10.0f, 1e-6f);
}

TEST_F(ProgressBarTest, CrossingTheThresholdEndsTheActivityOnceAndTheBarStaysClamped) {
  frames(1);
  int taps = 0;
  while (activity->ended == 0 && taps < 100) {
    activity->Tap();
    ++taps;
    frames(1);
  }
  // Each tap nets 0.05 against a frame's drain: past 0.95 on the 20th.
  EXPECT_EQ(taps, 20);
  EXPECT_TRUE(activity->bar.done());
  for (int i = 0; i < 30; ++i) activity->Tap();
  frames(5);
  EXPECT_EQ(activity->ended, 1);  // still full, never ended again
  EXPECT_LE(mask().fill_amount(), 1.0f);
  EXPECT_TRUE(activity->bar.full(mask()));
}

TEST_F(ProgressBarTest, APauseHoldsTheBar) {
  frames(1);
  mask().set_fill_amount(0.5f);
  world.time().time_scale = 0.0f;
  frames(120);
  activity->Tap();  // a tap on a paused screen does not count either
  EXPECT_EQ(mask().fill_amount(), 0.5f);
  world.time().time_scale = 1.0f;
  frames(1);
  EXPECT_LT(mask().fill_amount(), 0.5f);
}

TEST_F(ProgressBarTest, AnEmptyBarStaysEmpty) {
  frames(30);
  EXPECT_EQ(mask().fill_amount(), 0.0f);
  EXPECT_EQ(activity->ended, 0);
}

TEST(Outcome, IsReportedInTheFirstFrameItsTestHoldsOnly) {
  game::Outcome won;
  const bool holds[] = {false, false, true, true, false, true};
  std::vector<bool> reported;
  for (bool h : holds) reported.push_back(won.first(h));
  EXPECT_EQ(reported, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_TRUE(won.reported());
}

}  // namespace
