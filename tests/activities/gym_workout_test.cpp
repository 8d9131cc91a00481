// The gym stations and the tap-to-fill bars: the four workouts over their
// table of values, the held body, the rising building and the exercise with
// the danger button.
#include "game/activities/gym_workout.hpp"
#include "game/activities/tap_fill.hpp"
#include "tests/activities/activity_fixture.hpp"

#include <cmath>
#include <algorithm>
#include <functional>

namespace {

using test::kFrame;

// The parts a workout reveals later (bar, camera, second and third buttons) are built hidden, so
// finding one active in a test proves that the workout itself switched it on.
class GymTest : public test::ActivityFixture {
 protected:
  // A workout with its bar, buttons, camera and dummy; it starts on the next frame.
  template <typename T>
  T* workout() {
    T* w = make_with<T>("Workout");
    w->gm = w->gm2 = manager();
    w->Mask = image("Mask");
    w->bar = object("BarPanel", false);
    w->birthcamera = object("GymCamera", false);
    w->curbt = object("FirstExercise");
    w->btnext = object("SecondExercise", false);
    w->btnext2 = object("TapButton", false);
    w->dummy = dummy = figure("Dummy");
    return w;
  }
  float fill(const eng::ui::Image& mask) const { return mask.fill_amount(); }
  // Holds the figure of the workout built last. A test that builds two workouts reaches only the
  // second one's figure through it.
  eng::GameObject* dummy = nullptr;
};

class GymStations : public GymTest, public ::testing::WithParamInterface<int> {
 public:
  // Public, because by_index() is a free function and cannot call the protected workout().
  template <typename T>
  T* station() { return workout<T>(); }
};

// The index must follow the order of kStations, and the default case stands for index 3. A fifth
// station needs a row there, a case here and a wider range in the suite's instantiation; otherwise
// index 4 would quietly build gymcontrols4 again.
game::GymWorkout* by_index(GymStations& t, int i) {
  switch (i) {
    case 0: return t.station<game::gymcontrols>();
    case 1: return t.station<game::gymcontrols2>();
    case 2: return t.station<game::gymcontrols3>();
    default: return t.station<game::gymcontrols4>();
  }
}

// The four stations' values, as the gym's designers tuned them.
struct Values {
  // The class name in the engine's registry, also used to name the test instances.
  const char* name;
  // All three are in units of the bar's fill, 0 to 1. The drain is taken per frame, on top of a
  // hundredth of the frame's time: for gymcontrols 0.0007 + 0.000167 = 0.000867 a frame.
  float drain, tap, threshold;
  // Set on the dummy when the bar wins; null for a station that sets none, so check it before
  // comparing.
  const char* won_trigger;
  const char* exercise;
  // Seconds between an exercise press and the next button appearing. With 0 the button still comes
  // a frame later.
  float next_wait;
};
const Values kStations[] = {
    {"gymcontrols", 0.0007f, 0.1f, 0.95f, "idle", "ex1", 0.0f},
    {"gymcontrols2", 0.00001f, 0.1f, 0.95f, nullptr, "ex2", 1.5f},
    {"gymcontrols3", 0.0001f, 0.2f, 0.95f, nullptr, "ex3", 4.0f},
    {"gymcontrols4", 0.0004f, 0.12f, 0.97f, "idle2", "ex4", 1.5f},
};

TEST_P(GymStations, StartDrainAndTapFollowTheStationsValues) {
  const Values& v = kStations[GetParam()];
  begin();
  game::GymWorkout* w = by_index(*this, GetParam());
  // Catches a table row and a by_index() case that have drifted apart, before their values are
  // compared.
  EXPECT_EQ(eng::Registry::global().find(v.name)->is_instance(w), true) << v.name;
  world.step();
  // Started: the bar at 0.3 less one frame's drain, the camera on.
  EXPECT_NEAR(fill(*w->Mask), 0.3f - (v.drain + kFrame / 100), 1e-6f) << v.name;
  EXPECT_TRUE(w->birthcamera->active_self());
  const float before = fill(*w->Mask);
  w->btn1();
  // A tap adds its own hundredth of a frame's time along with the station's amount, and takes
  // effect in the call, with no frame played in between.
  EXPECT_NEAR(fill(*w->Mask), before + v.tap + kFrame / 100, 1e-6f) << v.name;
  const float tapped = fill(*w->Mask);
  // Ten frames take 0.00867 off the bar at gymcontrols. The tolerance is wider than for a single
  // frame because the rounding of ten subtractions adds up.
  frames(10);
  EXPECT_NEAR(fill(*w->Mask), tapped - 10 * (v.drain + kFrame / 100), 1e-5f) << v.name;
}

TEST_P(GymStations, TheExerciseButtonsShowTheNextAfterTheStationsWait) {
  const Values& v = kStations[GetParam()];
  begin();
  game::GymWorkout* w = by_index(*this, GetParam());
  world.step();
  w->btex();
  EXPECT_TRUE(triggered(dummy, v.exercise)) << v.name;
  EXPECT_FALSE(w->curbt->active_self());
  EXPECT_FALSE(w->btnext->active_self()) << "not in the same frame, even with no wait";
  const double took = play_until([&] { return w->btnext->active_self(); });
  // A wait of 0 is measured as one frame, hence the lower bound.
  EXPECT_NEAR(took, std::max(v.next_wait, kFrame), 1.5 * kFrame) << v.name;
  w->btpreex();
  // The earlier look cleared the trigger, so finding it set here means that this second press set
  // it again.
  EXPECT_TRUE(triggered(dummy, v.exercise)) << v.name;
  EXPECT_FALSE(w->btnext->active_self());
  const double took2 = play_until([&] { return w->btnext2->active_self(); });
  EXPECT_NEAR(took2, std::max(v.next_wait, kFrame), 1.5 * kFrame) << v.name;
}

TEST_P(GymStations, ABarAboveTheThresholdWinsOneSecondLaterOnceAndExactlyAtItDoesNot) {
  const Values& v = kStations[GetParam()];
  begin();
  game::GymWorkout* w = by_index(*this, GetParam());
  world.step();
  // The bar panel is built hidden, so it has to be shown first or the later check that the report
  // hides it would pass without proving anything.
  w->bar->set_active(true);
  // Paused, the bar holds: exactly at the threshold is not above it.
  pause();
  w->Mask->set_fill_amount(v.threshold);
  frames(3);
  EXPECT_EQ(reports(), 0) << v.name;
  if (v.won_trigger) {
    EXPECT_FALSE(triggered(dummy, v.won_trigger));
  }
  resume();
  // The extra 0.01 outweighs the frame's drain: 0.96 less 0.000867 is still above 0.95, whether
  // the workout drains before or after it compares.
  w->Mask->set_fill_amount(v.threshold + 0.01f);
  world.step();
  for (const char* trigger : {"idle", "idle2"}) {
    // Both triggers are looked at for every station, so one that sets the wrong trigger, or sets
    // any where the table has null, fails. The null test must come first, as a string cannot be
    // compared with a null pointer.
    const bool expected = v.won_trigger && std::string(trigger) == v.won_trigger;
    EXPECT_EQ(triggered(dummy, trigger), expected) << v.name << " " << trigger;
  }
  EXPECT_EQ(log.count_containing("asdasd"), 1u);
  const double took = play_until([&] { return reports() > 0; });
  EXPECT_NEAR(took, 1.0, 1.5 * kFrame);
  EXPECT_FALSE(w->bar->active_self()) << "hidden with the report";
  // The bar is refilled each frame after the report, which would start a second win if the workout
  // did not remember that it had already finished.
  for (int i = 0; i < 5; ++i) w->Mask->set_fill_amount(1.0f), world.step();
  play_until([&] { return won(); });
  EXPECT_EQ(reports(), 1) << v.name;
}

TEST_P(GymStations, WithoutTapsTheBarEmptiesAndTheLevelFailsOneSecondLater) {
  const Values& v = kStations[GetParam()];
  begin();
  game::GymWorkout* w = by_index(*this, GetParam());
  int frames_to_empty = 0;
  // The second condition forces at least one frame, in which the workout starts and sets its bar;
  // the value before that says nothing about emptying.
  while (fill(*w->Mask) > 0.0f || frames_to_empty == 0) {
    world.step();
    ++frames_to_empty;
    ASSERT_LT(frames_to_empty, 5000);
  }
  // 0.3 over a frame's drain, the first frame counted from the start.
  const int expected = static_cast<int>(std::ceil(0.3f / (v.drain + kFrame / 100)));
  // For gymcontrols 0.3 / 0.000867 is 346.2, so 347 frames; for gymcontrols2, the slowest, 1699,
  // well within the limit of 5000. One frame of slack absorbs the rounding of the repeated
  // subtraction.
  EXPECT_NEAR(frames_to_empty, expected, 1) << v.name;
  EXPECT_EQ(reports(), 0);
  const double took = play_until([&] { return reports() > 0; });
  EXPECT_NEAR(took, 1.0, 1.5 * kFrame) << v.name;
  // The popup can appear later than the report, so it is waited for rather than checked at once.
  play_until([&] { return lost(); });
  EXPECT_FALSE(won());
  EXPECT_EQ(reports(), 1);
}

INSTANTIATE_TEST_SUITE_P(Gym, GymStations, ::testing::Range(0, 4),
                         [](const auto& info) { return std::string(kStations[info.param].name); });

TEST_F(GymTest, TheFirstWorkoutEmptiesInUnderSixSecondsAndTheSecondDrainsAHundredthASecond) {
  begin();
  auto* w1 = workout<game::gymcontrols>();
  auto* w2 = workout<game::gymcontrols2>();
  const double took = play_until([&] { return fill(*w1->Mask) == 0.0f; });
  // 346 frames are about 5.77 seconds.
  EXPECT_NEAR(took, 346 * kFrame, 2 * kFrame);
  EXPECT_LT(took, 6.0);
  // Both bars ran over the same time. The second loses 0.01 a second by the clock and 60 x 0.00001
  // by its fixed drain, about 0.061 in 5.77 seconds.
  EXPECT_NEAR(0.3f - fill(*w2->Mask), took * (0.01 + 60 * 0.00001), 0.002);
}

TEST_F(GymTest, ATapAboveFullLeavesTheBarAtOne) {
  begin();
  auto* w = workout<game::gymcontrols3>();
  world.step();
  pause();  // nothing drains and nothing wins meanwhile
  w->Mask->set_fill_amount(0.9f);
  // Time has to run again before the tap, because a tap while paused adds nothing. The sum would
  // be 0.9 + 0.2, so a result of exactly 1 shows the clamp.
  resume();
  w->btn1();
  EXPECT_EQ(fill(*w->Mask), 1.0f);
}

TEST_F(GymTest, APauseHoldsTheBarAndTheWorkoutGoesOnAfterResuming) {
  begin();
  auto* w = workout<game::gymcontrols>();
  world.step();
  const float before = fill(*w->Mask);
  gm->OnPause();
  EXPECT_EQ(world.time().time_scale, 0.0f);
  // At 60 frames a second this is 1800 frames; a fixed drain of 0.0007 that ignored the time scale
  // would take off 1.26.
  seconds(30.0f);  // longer than a full bar's worth of the fixed drain
  w->btn1();       // a tap on a paused screen counts nothing
  EXPECT_EQ(fill(*w->Mask), before);
  gm->OnResume();
  // Read after resuming, so that an advertisement moment opened by the pause itself is not
  // mistaken for an outcome.
  const int paused_reports = reports();
  seconds(2.0f);
  // Two seconds cost the bar about 0.104 of its nearly 0.3, so it is far from empty unless the
  // pause was charged to it.
  EXPECT_GT(fill(*w->Mask), 0.0f);
  EXPECT_EQ(reports(), paused_reports) << "no outcome from the pause";
  EXPECT_FALSE(lost());
}

TEST_F(GymTest, ABarTappedFullInTheSecondAfterEmptyingStillFailsOnly) {
  begin();
  auto* w = workout<game::gymcontrols3>();
  // Emptying takes 0.3 / 0.000267, about 1125 frames or 19 seconds, which the 60 leaves room for.
  play_until([&] { return fill(*w->Mask) == 0.0f; }, 60.0f);
  for (int i = 0; i < 6; ++i) w->btn1();  // 6 x 0.2: full
  world.step();
  // The failure was already decided when the bar emptied. The full bar during the one-second wait
  // must neither cancel it nor add a win.
  play_until([&] { return lost(); });
  seconds(2.0f);
  EXPECT_FALSE(won());
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(prefs.prefs().get_int("openlevel"), 4) << "no level unlocked";
}

TEST_F(GymTest, AnyColliderEnteringOpensTheWorkout) {
  begin();
  auto* w = workout<game::gymcontrols>();
  eng::GameObject* crate = make("Crate");
  auto* box = crate->add_component<eng::BoxCollider>();
  world.step();
  // Called directly, without physics. The crate is not the player, which shows that the workout
  // does not check who enters.
  w->on_trigger_enter(*box);
  EXPECT_TRUE(w->bar->active_self());
  EXPECT_FALSE(canvas_on("HUD"));
}

TEST_F(GymTest, TheFadeGoesToBlackAndBackAfterASecond) {
  begin();
  auto* w = workout<game::gymcontrols>();
  world.step();
  eng::ui::ScreenFader& fader = *hud->fader;
  seconds(1.5f);  // the level's own opening fade is over
  w->start_routine(w->fade());
  EXPECT_EQ(log.count_containing("drgc"), 1u);
  // Sampled just before the first second ends, when the screen should be nearly black, and again
  // 3.1 seconds after the start, when it should be clear.
  seconds(0.9f);
  EXPECT_GT(fader.alpha(), 0.8f);
  seconds(2.2f);
  EXPECT_LT(fader.alpha(), 0.1f);
}

// --- tap, tapcontrols, gymcontrolsnew ---------------------------------------------------------

class TapFillTest : public test::ActivityFixture {
 protected:
  template <typename T>
  T* bar_game() {
    T* t = make_with<T>("TapGame");
    t->gm = manager();
    t->Mask = image("Mask");
    t->bar = object("BarPanel");
    eng::GameObject* crate = make("Crate");
    crate->add_component<eng::BoxCollider>();
    t->rb = crate->add_component<eng::Rigidbody>();
    return t;
  }
  game::tapcontrols* building() {
    auto* t = bar_game<game::tapcontrols>();
    t->castlehalf = object("Half", false);
    t->castlehalf2 = object("MoreThanHalf", false);
    t->castlefull = object("Complete", false);
    t->buildcam = object("BuildCamera", false);
    return t;
  }
  game::gymcontrolsnew* caution() {
    auto* g = make_with<game::gymcontrolsnew>("Caution");
    g->gm = g->gm2 = manager();
    g->dummy = figure("Dummy");
    g->birthcamera = object("Camera", false);
    g->btncur = object("Exercise");
    g->btnnext = object("Danger", false);
    g->gym = object("Panel", false);
    g->Mask = image("Mask");
    return g;
  }
};

TEST_F(TapFillTest, TheHeldBodyStaysHeldWithoutTapsAndIsLetGoPastNinetyPercent) {
  begin();
  auto* t = bar_game<game::tap>();
  int frames_to_empty = 0;
  // The body runs before the test, so the game has started before its fill is judged.
  do {
    world.step();
    ++frames_to_empty;
  } while (t->Mask->fill_amount() > 0.0f && frames_to_empty < 1000);
  EXPECT_NEAR(frames_to_empty, 86, 1);
  EXPECT_EQ(t->rb->drag, 20.0f);
  EXPECT_TRUE(t->bar->active_self());
  seconds(3.0f);
  EXPECT_EQ(reports(), 0) << "the held body cannot fail";
  // This reaches 0.96, enough to stay above 0.9 after the next frame's drain; eleven taps would
  // give only 0.88.
  for (int i = 0; i < 12; ++i) t->btn1();  // 12 x 0.08 from 0
  world.step();
  EXPECT_EQ(t->rb->drag, 0.0f);
  EXPECT_FALSE(t->bar->active_self());
  EXPECT_EQ(reports(), 0);
}

TEST_F(TapFillTest, TheBuildingRisesInStagesAndStandsCompleteAlonePastNinety) {
  begin();
  auto* t = building();
  world.step();
  EXPECT_TRUE(t->buildcam->active_self());
  EXPECT_FALSE(canvas_on("PlayerControls"));
  struct Step {
    float fill;
    bool half, half2, full;
  };
  // Set while paused, so each frame sees exactly this fill.
  const Step steps[] = {
      {0.3f, false, false, false},  // exactly 0.3 is no stage yet
      {0.31f, true, false, false},
      {0.2f, true, false, false},   // a stage stays once shown
      {0.51f, true, true, false},
      {0.91f, false, false, true},  // complete, alone
      {0.6f, true, true, true},     // drained below again: the stages beside it
  };
  pause();
  // The order of the rows matters, since stages carry over from one to the next: 0.2 shows the
  // first stage only because 0.31 came before it.
  for (const Step& s : steps) {
    t->Mask->set_fill_amount(s.fill);
    world.step();
    EXPECT_EQ(t->castlehalf->active_self(), s.half) << s.fill;
    EXPECT_EQ(t->castlehalf2->active_self(), s.half2) << s.fill;
    EXPECT_EQ(t->castlefull->active_self(), s.full) << s.fill;
  }
  resume();
  // The bar now stands at 0.6, so this win was started by the 0.91 row. Its two seconds begin to
  // run only on resuming, as the wait follows game time.
  const double took = play_until([&] { return reports() > 0; });
  EXPECT_NEAR(took, 2.0, 3 * kFrame);
  play_until([&] { return won(); });
  EXPECT_EQ(reports(), 1);
}

TEST_F(TapFillTest, TheBuildingNeedsTwentySevenTapsFromTheStartAndFailsOneSecondAfterEmptying) {
  begin();
  auto* t = building();
  world.step();
  pause();
  t->Mask->set_fill_amount(0.1f);
  resume();
  // No frame is played between the taps, so nothing drains. Passing 0.9 from 0.1 on the 27th tap
  // and not the 26th puts one tap between 0.8 / 27 and 0.8 / 26, about 0.03.
  for (int i = 0; i < 26; ++i) t->btn1();
  EXPECT_LT(t->Mask->fill_amount(), 0.9f);
  t->btn1();
  EXPECT_GT(t->Mask->fill_amount(), 0.9f);
  // Lowered before a frame can see the bar above 0.9; otherwise a win would start and the failure
  // could not be tested.
  t->Mask->set_fill_amount(0.01f);
  const double to_empty = play_until([&] { return t->Mask->fill_amount() == 0.0f; });
  EXPECT_LT(to_empty, 0.2);
  const double took = play_until([&] { return reports() > 0; });
  EXPECT_NEAR(took, 1.0, 1.5 * kFrame);
  play_until([&] { return lost(); });
  EXPECT_EQ(reports(), 1);
}

TEST_F(TapFillTest, APausedBuildingHoldsItsBar) {
  begin();
  auto* t = building();
  world.step();
  const float before = t->Mask->fill_amount();
  gm->OnPause();
  seconds(10.0f);
  EXPECT_EQ(t->Mask->fill_amount(), before);
  gm->OnResume();
  seconds(0.5f);
  EXPECT_FALSE(lost());
}

TEST_F(TapFillTest, EachExercisePressSwapsTheButtonForTwoSecondsAndEightPressesWin) {
  begin();
  auto* g = caution();
  auto* crate = make("Crate")->add_component<eng::BoxCollider>();
  world.step();
  EXPECT_TRUE(g->birthcamera->active_self());
  g->on_trigger_enter(*crate);
  EXPECT_TRUE(g->gym->active_self());
  EXPECT_FALSE(canvas_on("HUD"));
  int presses = 0;
  float after_seven = 0.0f;
  // The cap on presses ends the loop with a wrong count, rather than never, if the win does not
  // come.
  while (!won() && presses < 12) {
    play_until([&] { return g->btncur->active_self() && !g->btnnext->active_self(); });
    const float before = g->Mask->fill_amount();
    g->btn();
    ++presses;
    if (presses == 7) after_seven = g->Mask->fill_amount();  // 12 s of drain since the first
    EXPECT_NEAR(g->Mask->fill_amount(), std::min(1.0f, before + 0.15f + kFrame / 100), 1e-5f);
    EXPECT_TRUE(triggered(g->dummy.get(), "ex2"));
    EXPECT_FALSE(g->btncur->active_self());
    EXPECT_TRUE(g->btnnext->active_self());
    const double back = play_until([&] { return g->btncur->active_self() || won(); });
    if (!won()) {
      EXPECT_NEAR(back, 2.0, 1.5 * kFrame);
    }
    // Past 0.95 the win is on its way, and another press would spoil the count. The seventh press
    // leaves about 0.93, so the eighth is the first to get here.
    if (g->Mask->fill_amount() > 0.95f) break;
  }
  EXPECT_EQ(presses, 8);
  EXPECT_NEAR(after_seven, 0.93f, 0.01f);
  play_until([&] { return won(); });
  EXPECT_FALSE(g->gym->active_self());
  EXPECT_EQ(reports(), 1);
}

TEST_F(TapFillTest, TheDangerButtonFailsAtOnceAndTwoPressesRestoreTheButtonTwoSecondsAfterEach) {
  begin();
  auto* g = caution();
  world.step();
  g->btn();
  seconds(1.0f);
  g->btn();  // the scene let the player press again within the 2 s
  const double first = play_until([&] { return g->btncur->active_self(); });
  EXPECT_NEAR(first, 1.0, 1.5 * kFrame) << "the first press's 2 s";
  // The button is hidden by hand so that its return can only come from the second press. Pressed
  // at 0 s and 1 s, the two waits end at 2 s and 3 s, each on its own.
  g->btncur->set_active(false);
  const double second = play_until([&] { return g->btncur->active_self(); });
  EXPECT_NEAR(second, 1.0, 1.5 * kFrame) << "the second press's 2 s";

  g->btndanger();
  EXPECT_EQ(reports(), 1) << "at once";
  g->btndanger();
  EXPECT_EQ(reports(), 1) << "reported once";
  play_until([&] { return lost(); });
}

}  // namespace
