// The ram bars on a fleeing car, the smashes of a car and a door, the bare
// ram bar, the escape against the clock, the ram counter and the chase
// launcher, on a started level.
#include "tests/action/chase_fixture.hpp"

#include "engine/audio/audio.hpp"
#include "engine/ui/widgets.hpp"
#include "game/action/car_chase.hpp"
#include "game/level/level_manager.hpp"

namespace {

using test::ChaseFixture;
using test::enter_trigger;
using test::leave_trigger;

// --- Ram bars on a fleeing car ------------------------------------------------------------------

struct RamCase {
  const char* name;
  bool two_cars;  // chasecarforenemy: two cars to stop
  // Share of the bar one ram adds, before the small extra that comes from the fixed time step.
  float step;
  // Counted from 1, like the loop in the test; the flames must show at this ram and at every later
  // one.
  int burning_at;  // the ram from which the car burns
  int finished_at;  // the ram that ends the chase
};
// Lets GoogleTest print the case's name in failure messages instead of the raw bytes of the
// struct.
inline void PrintTo(const RamCase& c, std::ostream* os) { *os << c.name; }

class RamBar : public ChaseFixture, public testing::WithParamInterface<RamCase> {};

// Runs the same sequence for both ram bars: start, an entry that must not count, the rams one by
// one, then the delayed win. The volume's entries are the only input; the test never calls the
// bar's own methods to ram.
TEST_P(RamBar, EachEntryIsOneRamTheCarBurnsThenStopsAndTheWinComesTwoSecondsLaterOnce) {
  const RamCase& c = GetParam();
  eng::GameObject* car = volume("FleeingCar", eng::Vec3(20.0f, 0.0f, 0.0f));
  auto* body = car->add_component<eng::Rigidbody>();
  body->use_gravity = false;
  body->is_kinematic = true;
  // Built in both cases, but handed to the bar only when there are two cars. With one car it
  // serves as a control whose drag must stay 0.
  eng::GameObject* second = make("SecondCar");
  auto* body2 = second->add_component<eng::Rigidbody>();
  body2->use_gravity = false;
  body2->is_kinematic = true;
  eng::GameObject* fire = thing("Flames", false);
  eng::GameObject* system = thing("ChaseObjects", false);
  eng::ui::Image* mask = bar("DamageBar", 0.5f);
  // Both components derive from this base, so everything after the choice of component is written
  // once.
  game::action_detail::RamBar* ram = nullptr;
  if (c.two_cars) {
    auto* b = car->add_component<game::chasecarforenemy>();
    b->rb2 = body2;
    ram = b;
  } else {
    ram = car->add_component<game::carchasesystem3>();
  }
  ram->gm = gm;
  ram->fire = fire;
  ram->chasecarsystem = system;
  ram->rb = body;
  ram->Mask = mask;
  // The first frame runs the bar's start, which replaces the 0.5 given to the mask with 0.01.
  frames(1);
  EXPECT_TRUE(system->active_self()) << "its start shows the chase's objects";
  EXPECT_NEAR(mask->fill_amount(), 0.01f, 1e-6f);

  eng::GameObject* player_car = visitor("PlayerCar", "PlayerVehicle");
  eng::GameObject* walker = visitor("Walker", "Player");
  visit(*walker, *car);
  EXPECT_NEAR(mask->fill_amount(), 0.01f, 1e-6f) << "only the player's vehicle rams";

  // A ram adds the step plus a hundredth of the fixed time step. With a step of 0.02 s, for
  // instance, the extra is 0.0002.
  const float per_ram = c.step + world.time().fixed_delta_time / 100.0f;
  for (int n = 1; n <= c.finished_at; ++n) {
    SCOPED_TRACE(testing::Message() << "ram " << n);
    enter_trigger(world, *player_car, *car);
    // Thirty frames inside the volume would fill the bar many times over if staying counted as
    // well as entering.
    if (n == 1) frames(30);  // staying in the volume is still one ram
    leave_trigger(world, *player_car, *car);
    // The last ram overshoots, so the expected value is capped at a full bar: one car would reach
    // about 1.06 and two cars about 1.01.
    EXPECT_NEAR(mask->fill_amount(), std::min(1.0f, 0.01f + n * per_ram), 1e-4f);
    EXPECT_EQ(fire->active_self(), n >= c.burning_at);
    EXPECT_EQ(ram->finished(), n == c.finished_at);
  }
  // A stopped car shows as a drag of 200 on its body; the bodies are kinematic, so the test reads
  // the drag rather than a change of speed.
  EXPECT_EQ(body->drag, 200.0f);
  EXPECT_EQ(body2->drag, c.two_cars ? 200.0f : 0.0f);
  EXPECT_FALSE(system->active_self());
  // The finish writes this text to the log, so a count of one shows that the bar finished a single
  // time.
  EXPECT_EQ(log.count_containing("asdasd"), 1u);

  // Waits for the first report but gives up after 3 s, so a win that never comes fails the check
  // of the delay instead of hanging the test.
  const double finished = now();
  while (reports() == 0 && now() - finished < 3.0) frames(1);
  EXPECT_NEAR(now() - finished, 2.0, 0.05) << "the win comes 2 s after the finish";
  EXPECT_EQ(reports(), 1);
  // A ram after the finish changes nothing that shows, and wins nothing more.
  visit(*player_car, *car);
  // Leaves time for a second report to arrive after the extra ram before the count is read again.
  seconds(1.1f);
  EXPECT_EQ(reports(), 1);
  EXPECT_TRUE(won());
}

// The ram numbers follow from the steps, leaving out the small time extra. One car: 0.01 + 6 *
// 0.15 = 0.91 is not full, the seventh ram gives 1.06. Two cars: 0.01 + 4 * 0.2 = 0.81, the fifth
// gives 1.01. The last argument turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cars, RamBar,
                         testing::Values(RamCase{"OneCar", false, 0.15f, 5, 7}, RamCase{"TwoCars", true, 0.2f, 4, 5}),
                         [](const testing::TestParamInfo<RamCase>& info) { return std::string(info.param.name); });

// --- Smashing a car and a door ------------------------------------------------------------------

TEST_F(ChaseFixture, SmashingACarTakesTwoPressesAtMostOneASecondAndGivesTheControlsBack) {
  // The component sits on the car's volume while the attack animation plays on the player, so the
  // animator is added to the player's object.
  eng::GameObject* car = volume("SmashCar", eng::Vec3(20.0f, 0.0f, 0.0f));
  eng::GameObject* player = visitor("Hero", "Player");
  eng::Animator& anim = animator_on(*player);
  auto* s = car->add_component<game::carchasehealth>();
  s->gm = gm;
  s->player = player;
  s->fire = thing("Flames", false);
  s->chasecarsystem = thing("SmashObjects", false);
  s->sysobj = thing("SmashPrompt");
  s->attackbtn = thing("AttackButton");
  s->Mask = bar("SmashBar", 0.5f);
  frames(1);
  EXPECT_NEAR(s->Mask->fill_amount(), 0.01f, 1e-6f);

  enter_trigger(world, *player, *car);
  EXPECT_FALSE(controls_shown());
  EXPECT_TRUE(s->chasecarsystem->active_self());

  s->smash();
  EXPECT_TRUE(trigger_set(anim, "attack"));
  EXPECT_FALSE(s->attackbtn->active_self()) << "the button hides for a second";
  // One press gives just over 0.51, so the bar is about half full and a second press is needed.
  // The extra here uses the frame step, not the fixed step of the ram bars.
  EXPECT_NEAR(s->Mask->fill_amount(), 0.01f + 0.5f + frame_step() / 100.0f, 1e-5f);
  // The two waits bracket the one-second pause: at 0.9 s the button must still be hidden, at 1.05
  // s it must be back.
  seconds(0.9f);
  EXPECT_FALSE(s->attackbtn->active_self());
  EXPECT_FALSE(s->fire->active_self()) << "one press is not enough to burn";
  seconds(0.15f);
  EXPECT_TRUE(s->attackbtn->active_self());

  // The second press takes the bar from about 0.51 past 1, and a frame passes before the finish is
  // checked.
  s->smash();
  frames(1);
  EXPECT_TRUE(s->finished());
  EXPECT_TRUE(s->fire->active_self());
  EXPECT_FALSE(s->chasecarsystem->active_self());
  EXPECT_FALSE(s->sysobj->active_self());
  EXPECT_TRUE(controls_shown());
  EXPECT_EQ(reports(), 0) << "a smash reports nothing";

  // Walking in again once the car burns leaves the controls alone.
  leave_trigger(world, *player, *car);
  // Leaving first makes this a fresh entry; without it the trigger would have nothing new to
  // report and the check would prove little.
  enter_trigger(world, *player, *car);
  EXPECT_TRUE(controls_shown());
  EXPECT_FALSE(s->chasecarsystem->active_self());
}

TEST_F(ChaseFixture, ADoorOpensAtTheSeventhHitAndEveryHitCountsWithoutACoolDown) {
  eng::GameObject* door_volume = volume("DoorVolume", eng::Vec3(20.0f, 0.0f, 0.0f));
  eng::GameObject* player = visitor("Hero", "Player");
  eng::Animator& anim = animator_on(*player);
  eng::GameObject* door = thing("Door");
  eng::Animator& door_anim = animator_on(*door);
  auto* d = door_volume->add_component<game::carhealthcom>();
  d->gm = gm;
  d->doorbreakobj = thing("DoorPrompt");
  d->player = player;
  d->doorbreaksystem = thing("DoorObjects", false);
  d->Mask = bar("DoorBar", 0.7f);
  d->dummdoor = door;
  frames(1);
  enter_trigger(world, *player, *door_volume);
  EXPECT_TRUE(d->doorbreaksystem->active_self());
  EXPECT_FALSE(controls_shown());

  // Six hits give 0.01 + 6 * 0.15 = 0.91 plus the time extras, just short of full; the seventh
  // passes 1. With a pause between hits like the car's, only the first of these would count.
  for (int n = 1; n <= 6; ++n) d->smashdoor();  // six hits in one frame all count
  EXPECT_TRUE(trigger_set(anim, "hit"));
  frames(1);
  EXPECT_NEAR(d->Mask->fill_amount(), 0.01f + 6 * (0.15f + frame_step() / 100.0f), 1e-4f);
  EXPECT_FALSE(d->finished());
  // The door's own animator is checked apart from the player's: hits animate the player at once,
  // but the door must stay shut until the bar is full.
  EXPECT_FALSE(trigger_set(door_anim, "open"));
  d->smashdoor();
  frames(1);
  EXPECT_TRUE(d->finished());
  EXPECT_TRUE(trigger_set(door_anim, "open"));
  EXPECT_FALSE(d->doorbreaksystem->active_self());
  EXPECT_FALSE(d->doorbreakobj->active_self());
  EXPECT_TRUE(controls_shown());
}

TEST_F(ChaseFixture, TheBareRamBarCountsOnFootEntriesAndOnlyLogsWhenFull) {
  eng::GameObject* car = volume("BareCar", eng::Vec3(20.0f, 0.0f, 0.0f));
  auto* body = car->add_component<eng::Rigidbody>();
  body->is_kinematic = true;
  auto* b = car->add_component<game::carchase>();
  b->rb = body;
  // The fill differs from the 0.01 that the other bars set at start, so a reset by this component
  // would show.
  b->Mask = bar("BareBar", 0.05f);
  frames(1);
  EXPECT_NEAR(b->Mask->fill_amount(), 0.05f, 1e-6f) << "it sets nothing when it starts";
  eng::GameObject* player = visitor("Hero", "Player");
  for (int n = 0; n < 7; ++n) visit(*player, *car);
  // Extra frames with a full bar, to show that the message is not logged again on each of them.
  frames(3);
  EXPECT_EQ(log.count_containing("asdasd"), 1u);
  EXPECT_EQ(reports(), 0);
  // The full bar has only logged, so the test calls `stop` itself. It sets a drag of 20, against
  // the 200 of the two chase bars.
  b->stop();
  EXPECT_EQ(body->drag, 20.0f);
}

// --- Escaping a chaser ------------------------------------------------------------------------

class Escape : public ChaseFixture {
 protected:
  // Adds a chaser and its runner to the started level, then plays one frame so that each test
  // begins with the escape's clock already running.
  void SetUp() override {
    ChaseFixture::SetUp();
    // A fatal assertion leaves only the function it is in, so without this check the set-up would
    // go on with a level that did not start.
    if (HasFatalFailure()) return;
    chaser = volume("Chaser", eng::Vec3(20.0f, 0.0f, 0.0f));
    player = visitor("Runner", "Player");
    c = chaser->add_component<game::catchplayer>();
    c->timeText = make("EscapeTime")->add_component<eng::ui::Text>();
    c->Mask = bar("FreedomBar", 0.3f);
    c->AM = obj("Sound")->get_component<game::AudioManager>();
    c->progresBarr = thing("FreedomFrame", false);
    c->moral = thing("EscapedPanel", false);
    c->timeeText = thing("EscapeTimeObject", false);
    frames(1);
  }
  // Counts plays of the win clip separately from the reports to the game manager, since a win has
  // to produce exactly one of each.
  int wins_played() const { return static_cast<int>(audio->count(eng::AudioEvent::OneShot, "Win")); }

  eng::GameObject* chaser = nullptr;
  eng::GameObject* player = nullptr;
  game::catchplayer* c = nullptr;
};

TEST_F(Escape, SurvivingTheClockWithFourTouchesWinsOnceAndPlaysTheWinClipOnce) {
  EXPECT_FALSE(active("PauseButton")) << "no pause during the escape";
  EXPECT_TRUE(c->progresBarr->active_self());
  EXPECT_TRUE(c->timeeText->active_self());
  EXPECT_TRUE(c->timerIsRunning);
  EXPECT_EQ(c->Mask->fill_amount(), 1.0f);
  EXPECT_EQ(c->timeText->text, "60.00");

  // An untagged visitor enters and leaves first, while the bar is still exactly full, so any touch
  // wrongly counted would show.
  visit(*visitor("Stranger", "Untagged"), *chaser);
  EXPECT_EQ(c->Mask->fill_amount(), 1.0f) << "only the player's touch counts";
  for (int n = 0; n < 4; ++n) visit(*player, *chaser);
  // Four touches take slightly more than 0.8, leaving just under 0.2: the most the player can take
  // and still win.
  EXPECT_NEAR(c->Mask->fill_amount(), 1.0f - 4 * (0.2f + world.time().fixed_delta_time / 100.0f), 1e-4f);

  while (c->timerIsRunning && now() < 70.0) frames(1);
  EXPECT_FALSE(c->timerIsRunning);
  EXPECT_EQ(c->timeRemaining, 0.0f);
  EXPECT_TRUE(c->moral->active_self());
  // The refill also separates the win from the touches before it, which had left the bar almost
  // empty.
  EXPECT_EQ(c->Mask->fill_amount(), 1.0f) << "the win refills the bar";
  EXPECT_TRUE(obj("EventCamera")->active_self());
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(wins_played(), 1);
  EXPECT_TRUE(c->d);
  // Touches after the win cannot also lose it.
  for (int n = 0; n < 5; ++n) visit(*player, *chaser);
  // Five touches are enough to empty even the refilled bar, so a chaser still counting them would
  // report a loss within these frames.
  frames(2);
  EXPECT_EQ(c->timeText->text, "0.00");
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(wins_played(), 1);
  seconds(1.1f);
  EXPECT_TRUE(won());
  EXPECT_FALSE(lost());
}

TEST_F(Escape, TheFifthTouchLosesOnceAndTheClockStops) {
  for (int n = 0; n < 5; ++n) visit(*player, *chaser);
  // 1 - 5 * 0.2 is exactly 0, and the small time extra of each touch takes the bar just below it,
  // hence a comparison and not an equality.
  EXPECT_LE(c->Mask->fill_amount(), 0.0f);
  EXPECT_EQ(reports(), 1);
  EXPECT_FALSE(c->timerIsRunning);
  // The remaining time is kept and compared after five more frames; an equal value shows that the
  // clock has really stopped, not just that its flag was cleared.
  const float left = c->timeRemaining;
  frames(5);
  EXPECT_EQ(c->timeRemaining, left);
  EXPECT_EQ(reports(), 1);
  seconds(1.1f);
  EXPECT_TRUE(lost());
  EXPECT_FALSE(won());
  EXPECT_EQ(wins_played(), 0);
}

TEST_F(Escape, TheBarEmptyingInTheFrameTheClockRunsOutLoses) {
  // Leaves the bar just under 0.2, so that one more touch decides the escape.
  for (int n = 0; n < 4; ++n) visit(*player, *chaser);
  // The fifth touch lands in the frame in which the last of the time goes
  // (frames of two physics steps: the enter comes in the first frame).
  world.set_frame_duration(0.04f);
  // A ten-thousandth of a second is far shorter than the 0.04 s frame, so the clock is bound to
  // run out in the next frame.
  c->timeRemaining = 1e-4f;
  // The touch must land within a single frame. If it took longer, the clock would run out first
  // and the test would no longer cover the tie, so this is an assertion that ends it.
  ASSERT_EQ(enter_trigger(world, *player, *chaser), 1);
  frames(3);
  EXPECT_EQ(reports(), 1);
  // The report count alone cannot tell a loss from a win, so the hidden panel and the silent win
  // clip rule out the win before the outcome itself is read.
  EXPECT_FALSE(c->moral->active_self());
  EXPECT_EQ(wins_played(), 0);
  seconds(1.1f);
  EXPECT_TRUE(lost());
  EXPECT_FALSE(won());
}

// --- Ram counter and chase launcher ---------------------------------------------------------------

TEST_F(ChaseFixture, TheRamCounterRunsTheClockAndWinsAtTheFifthHitOnly) {
  world.time().time_scale = 0.0f;  // the level was paused before it starts
  eng::GameObject* target = volume("RamTarget", eng::Vec3(20.0f, 0.0f, 0.0f));
  auto* slider = make("HealthSlider")->add_component<eng::ui::Slider>();
  // The range matches the counter's full health of 100, so the slider's value can be compared with
  // the health directly.
  slider->set_max_value(100.0f);
  auto* counter = target->add_component<game::collisionchase>();
  // A value other than 100 shows that the start sets the health itself; from 40, the second hit
  // would already reach zero.
  counter->health = 40;
  counter->slid = slider;
  counter->levelupp = gm;
  world.step();
  EXPECT_EQ(world.time().time_scale, 1.0f);
  EXPECT_EQ(counter->health, 100);

  eng::GameObject* criminal = visitor("Criminal", "criminal");
  visit(*visitor("Hero", "Player"), *target);
  EXPECT_EQ(counter->health, 100) << "only a criminal counts";
  // The fifth hit brings the health to 0 and reports the win. The sixth takes it on to -20, which
  // shows that the health is not clamped and that the win is not reported again.
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(testing::Message() << "hit " << n);
    visit(*criminal, *target);
    EXPECT_EQ(counter->health, 100 - 20 * n);
    EXPECT_EQ(reports(), n >= 5 ? 1 : 0);
  }
  EXPECT_EQ(slider->value(), 0.0f) << "the slider clamps -20";
  EXPECT_EQ(log.count_containing("levelup"), 1u);
}

TEST_F(ChaseFixture, TheLauncherShowsItsShotForTwoSecondsThenSwapsTheCarsEveryTime) {
  eng::GameObject* launcher = volume("Launcher", eng::Vec3(20.0f, 0.0f, 0.0f));
  auto* l = launcher->add_component<game::CHARCHASEactive>();
  l->plocam = thing("LaunchCamera", false);
  l->plosys = thing("LaunchObjects");
  l->aicar = thing("DrivingCar", false);
  l->dumaicar = thing("ParkedCar");
  // The visitor carries no special tag, because the launcher reacts to whatever enters it.
  eng::GameObject* anything = visitor("Anything", "Untagged");
  // The second visit finds the cars already swapped, so the camera coming on again for 2 s is what
  // shows that the launch repeats.
  for (int visit_no = 1; visit_no <= 2; ++visit_no) {
    SCOPED_TRACE(testing::Message() << "visit " << visit_no);
    enter_trigger(world, *anything, *launcher);
    const double at = now();
    EXPECT_TRUE(l->plocam->active_self());
    while (l->plocam->active_self() && now() - at < 3.0) frames(1);
    // If the camera never switched off, the wait would end at about 3 s and fail here.
    EXPECT_NEAR(now() - at, 2.0, 0.05);
    EXPECT_TRUE(l->aicar->active_self());
    EXPECT_FALSE(l->dumaicar->active_self());
    EXPECT_FALSE(l->plosys->active_self());
    // The visitor has to leave before the next pass, as only a new entry starts the launch again.
    leave_trigger(world, *anything, *launcher);
  }
}

}  // namespace
