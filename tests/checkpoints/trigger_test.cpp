// Trigger detection and the action button: who may fire a checkpoint, on
// which event, the wrong-vehicle messages, withdrawing the button, one click
// action per checkpoint, the move-behaviour speeds and the hand-over.
#include "checkpoint_fixture.hpp"
#include "game/checkpoints/move_speeds.hpp"

namespace {

using game::CheckPoint;
using game::CheckPointSystem;
using game::Trigger;
using game::TriggerType;

// Tests here set up "Test" through start_with before the first frame, move colliders with enter
// and leave, then read the HUD, the log and the count of listeners on the button. The two helpers
// read the message label, which is a separate object from the action button, so a refusal and an
// offer can be told apart.
class TriggerTest : public test::CheckpointFixture {
 protected:
  bool message_up() const { return active("SpecialMessage"); }
  std::string message() const { return text_of("SpecialMessage"); }
};

TEST_F(TriggerTest, TheFirstCheckpointStartsWithTheLevelAndTakesTheHudsButton) {
  start_with([](CheckPointSystem&) {});
  CheckPointSystem& t = *cp("Test");
  EXPECT_EQ(CheckPointSystem::instance.get(), &t);
  EXPECT_TRUE(obj("Test")->compare_tag("CP"));
  EXPECT_EQ(t.LM.get(), lm);
  EXPECT_EQ(t.ActionTriggerButton.get(), hud->ActionButton.get());
  EXPECT_EQ(t.PlayerAnimator.get(), &animator());
  // Later checkpoints wait switched off and are switched on by the hand-over, so an active "Next"
  // is what these tests take as proof that the action of "Test" has run.
  EXPECT_FALSE(obj("Next")->active_self());
}

TEST_F(TriggerTest, TheRightPlayerEnteringIsOfferedTheButtonAndStandsStill) {
  start_with([](CheckPointSystem&) {});
  EXPECT_TRUE(controls_shown());
  enter("Test");
  EXPECT_TRUE(button_offered());
  EXPECT_FALSE(controls_shown());
  // domove is true while the offer stands and false again once it is withdrawn, so it must not be
  // read as "the player may move".
  EXPECT_TRUE(stick().domove);
  EXPECT_EQ(cp("Test")->otherTrigger.get(), player->get_component<eng::Collider>());
  // The logged text runs straight into the object's name, without a space. Neither of these two
  // strings contains the other, so each one proves a log entry of its own.
  EXPECT_TRUE(log.contains("In Trigger EnterPlayer"));
  EXPECT_TRUE(log.contains("In Trigger Enter with right playerPlayer"));
  EXPECT_FALSE(active("Next")) << "nothing runs before the press";
  press("ActionButton");
  EXPECT_FALSE(button_offered());
  world.step();
  EXPECT_TRUE(active("Next"));
}

// --- Wrong kind of player -----------------------------------------------------------------------

struct WrongKindCase {
  // Becomes the last part of the generated test name, so it must be unique and may hold only
  // characters GoogleTest accepts there, such as letters and digits.
  const char* name;
  Trigger trigger;
  const char* wrong;  // the collider that is turned away
  const char* right;
  const char* message;
};
// Shown by its name in test listings and failures (not as its bytes).
inline void PrintTo(const WrongKindCase& c, std::ostream* os) { *os << c.name; }

class WrongKind : public TriggerTest, public ::testing::WithParamInterface<WrongKindCase> {};

TEST_P(WrongKind, SeesTheMessageForTwoSecondsAndDoesNotFireThenTheRightOneFires) {
  const WrongKindCase& c = GetParam();
  start_with([&](CheckPointSystem& t) { t.trigger = c.trigger; });
  enter("Test", c.wrong);
  // enter returns at the end of the frame in which the touch was first seen, so the message may
  // have started slightly before t0.
  const double t0 = now();
  EXPECT_TRUE(message_up());
  EXPECT_EQ(message(), c.message);
  EXPECT_FALSE(button_offered());
  EXPECT_TRUE(controls_shown());
  // A refused collider is not remembered: the reference stays null, while an accepted one is
  // stored there.
  EXPECT_FALSE(cp("Test")->otherTrigger);
  test::Timeline tl(world, t0);
  tl.probe("hidden", [&] { return !message_up(); });
  // Runs half a second past the expected 2 s. If the message never went away, at() would return -1
  // and the check below would fail.
  tl.run(2.5f);
  // One frame of doubt for the start and one for the end: 2 * kFrame is about 0.034 s, so roughly
  // 1.967 to 2.033 s passes.
  EXPECT_NEAR(tl.at("hidden"), 2.0, 2 * test::kFrame);
  // The refused collider is taken out first, so the offer checked below can only come from the
  // right one.
  leave("Test", c.wrong);
  enter("Test", c.right);
  EXPECT_TRUE(button_offered());
}

// The two cases mirror each other: the collider refused in one is the accepted one in the other,
// so a checkpoint that accepted or refused everybody would fail both.
INSTANTIATE_TEST_SUITE_P(
    Kinds, WrongKind,
    ::testing::Values(WrongKindCase{"CarAtAnOnFootCheckpoint", Trigger::Player, "Vehicle", "Player",
                                    "you need to be out of your vehicle"},
                      WrongKindCase{"WalkerAtAVehicleCheckpoint", Trigger::Vehicle, "Player", "Vehicle",
                                    "you need to be in the vehicle"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, OtherCollidersAreIgnoredSilently) {
  start_with([](CheckPointSystem&) {});
  eng::GameObject* ball = make("Ball");
  // The ball gets a collider but no tag, unlike the twin further down, so it counts as neither a
  // walker nor a vehicle. It must cause neither an offer nor a refusal message.
  ball->add_component<eng::SphereCollider>();
  enter("Test", "Ball");
  EXPECT_FALSE(button_offered());
  EXPECT_FALSE(message_up());
}

// --- Enter, Exit and Stay --------------------------------------------------------------------------

TEST_F(TriggerTest, LeavingAnEnterCheckpointBeforeThePressWithdrawsTheButton) {
  start_with([](CheckPointSystem&) {});
  enter("Test");
  ASSERT_TRUE(button_offered());
  leave("Test");
  EXPECT_FALSE(button_offered());
  EXPECT_TRUE(controls_shown());
  EXPECT_FALSE(stick().domove);
  EXPECT_TRUE(log.contains("controls"));
  EXPECT_EQ(click_actions(), 0u) << "the withdrawn offer leaves no click action behind";
}

TEST_F(TriggerTest, AnExitCheckpointFiresWhenThePlayerLeavesNotWhenItEnters) {
  start_with([](CheckPointSystem& t) { t.triggerType = TriggerType::Exit; });
  enter("Test");
  EXPECT_FALSE(button_offered());
  // Controls stay up because entering is not the event this checkpoint acts on; they are hidden
  // together with an offer.
  EXPECT_TRUE(controls_shown());
  leave("Test");
  EXPECT_TRUE(button_offered());
  EXPECT_TRUE(log.contains("triging"));
  press("ActionButton");
  world.step();
  EXPECT_TRUE(active("Next"));
}

TEST_F(TriggerTest, EnteringAnExitCheckpointShowsNoMessageToTheWrongKind) {
  start_with([](CheckPointSystem& t) { t.triggerType = TriggerType::Exit; });
  // The car is the wrong kind for this checkpoint, but the kind is checked only on the configured
  // event, so nothing shows until it leaves.
  enter("Test", "Vehicle");
  EXPECT_FALSE(message_up());
  leave("Test", "Vehicle");
  EXPECT_TRUE(message_up()) << "leaving is the checked event";
  EXPECT_FALSE(button_offered());
}

TEST_F(TriggerTest, AStayCheckpointFiresOncePerVisit) {
  start_with([](CheckPointSystem& t) { t.triggerType = TriggerType::Stay; });
  enter("Test");
  seconds(0.1f);  // a few physics steps inside
  EXPECT_TRUE(button_offered());
  EXPECT_EQ(log.count_containing("In Trigger Stay with right player"), 1u);
  // At 0.02 s a physics step this is about 50 more steps inside. Firing on each of them would add
  // as many log entries and could add click actions.
  seconds(1.0f);
  EXPECT_EQ(log.count_containing("In Trigger Stay with right player"), 1u) << "staying does not fire again";
  EXPECT_EQ(click_actions(), 1u);
  leave("Test");
  EXPECT_FALSE(button_offered()) << "leaving withdraws the offer as for an Enter checkpoint";
  enter("Test");
  seconds(0.1f);
  EXPECT_TRUE(button_offered()) << "a new visit fires again";
  EXPECT_EQ(log.count_containing("In Trigger Stay with right player"), 2u);
  press("ActionButton");
  world.step();
  EXPECT_TRUE(active("Next"));
}

TEST_F(TriggerTest, AWrongKindStayingInAStayCheckpointSeesItsMessageOnce) {
  start_with([](CheckPointSystem& t) { t.triggerType = TriggerType::Stay; });
  enter("Test", "Vehicle");
  // The message lasts 2 s, so it is still up after 1 s and gone at 2.5 s. If every physics step
  // inside showed it again, it would still be visible at the second check.
  seconds(1.0f);
  EXPECT_TRUE(message_up());
  seconds(1.5f);
  EXPECT_FALSE(message_up()) << "shown once, hidden 2 s later, though the car is still inside";
  EXPECT_FALSE(button_offered());
}

// --- One click action per checkpoint ----------------------------------------------------------------

TEST_F(TriggerTest, EnteringLeavingAndEnteringAgainBeforeThePressRunsTheActionOnce) {
  start_with([](CheckPointSystem& t) {
    t.checkPointType = CheckPoint::Simple;
    t.PostionToCheckpoint = true;  // poscheck logs "rotation" once per run
    t.triggerType = TriggerType::Enter;
  });
  enter("Test");
  leave("Test");
  enter("Test");
  // The withdrawal removed the listener of the first entry, so the second entry brings the count
  // back to 1 rather than to 2.
  EXPECT_EQ(click_actions(), 1u);
  press("ActionButton");
  // Gives the action time to run through, and a doubled action time to log "rotation" a second
  // time.
  seconds(0.5f);
  EXPECT_EQ(log.count_containing("rotation"), 1u);
  EXPECT_EQ(click_actions(), 0u) << "the click action goes when it runs";
  EXPECT_TRUE(active("Next"));
}

TEST_F(TriggerTest, ReenteringWhileTheButtonIsOfferedAddsNoSecondClickAction) {
  // Two colliders of the player's kind inside: the second entry triggers again.
  start_with([](CheckPointSystem& t) { t.PostionToCheckpoint = true; });
  eng::GameObject* twin = make("Twin");
  // The tag makes the twin an accepted visitor, so its entry passes the same check as the player's
  // while the first offer is still open.
  twin->set_tag("Player");
  twin->add_component<eng::SphereCollider>();
  enter("Test");
  enter("Test", "Twin");
  EXPECT_EQ(click_actions(), 1u);
  press("ActionButton");
  seconds(0.5f);
  EXPECT_EQ(log.count_containing("rotation"), 1u);
}

TEST_F(TriggerTest, ADestroyedCheckpointLeavesNoClickActionOnTheSharedButton) {
  start_with([](CheckPointSystem&) {});
  enter("Test");
  EXPECT_EQ(click_actions(), 1u);
  world.destroy(obj("Test"));
  // The destroyed object is taken apart during the frame, so the count is read after it. The
  // button belongs to the HUD and outlives the checkpoint; a listener left behind would still be
  // called on the next press.
  world.step();
  EXPECT_EQ(click_actions(), 0u);
}

// --- Move-behaviour speeds and AutoAction -----------------------------------------------------------

TEST_F(TriggerTest, AutoActionKeepsThePlayerMovingAndStartsTheActionAtOnce) {
  start_with([](CheckPointSystem& t) {
    t.AutoAction = true;
    t.checkPointType = CheckPoint::SetActive;
  });
  // A checkpoint that offered its button has set the speeds to 0 before.
  game::set_player_move_speeds(*player, 0.0f, 0.0f, 0.0f);
  // No press follows: the entry itself has to run the action. The checkpoint may be gone by the
  // time enter returns, which cross allows for by watching its reference to the volume.
  enter("Test");
  EXPECT_FALSE(button_offered());
  EXPECT_TRUE(obj("Next")->active_self()) << "the action ran in the physics step of the entry";
  float walk = 0, run = 0, sprint = 0;
  ASSERT_TRUE(test::move_speeds(*player, walk, run, sprint));
  EXPECT_FLOAT_EQ(walk, 0.11f);
  EXPECT_FLOAT_EQ(run, 0.7f);
  EXPECT_FLOAT_EQ(sprint, 1.5f);
}

TEST_F(TriggerTest, OfferingTheButtonStopsThePlayerAndNothingInTheChainRestartsIt) {
  start_with([](CheckPointSystem& t) { t.checkPointType = CheckPoint::SetActive; });
  enter("Test");
  // Starting from 1 shows that the zeros below were really read from the move behaviour, because
  // move_speeds leaves its outputs untouched when there is none.
  float walk = 1, run = 1, sprint = 1;
  ASSERT_TRUE(test::move_speeds(*player, walk, run, sprint));
  EXPECT_EQ(walk, 0.0f);
  EXPECT_EQ(run, 0.0f);
  EXPECT_EQ(sprint, 0.0f);
  press("ActionButton");
  world.step();
  ASSERT_TRUE(test::move_speeds(*player, walk, run, sprint));
  EXPECT_EQ(walk + run + sprint, 0.0f) << "only a later AutoAction checkpoint sets them again";
  EXPECT_TRUE(controls_shown());
}

// --- Hand-over ------------------------------------------------------------------------------------------

TEST_F(TriggerTest, TwoHandOversInOneFrameKeepTheChainInOrder) {
  // "Next" sits where "Test" is; both run at once. With long frames both fire
  // in the physics steps of one frame, before "Test" is taken apart.
  start_level("checkpoints", [&] {
    // AutoAction on both means neither waits for a press, so the second can follow the first
    // within the same frame.
    for (const char* name : {"Test", "Next"}) {
      CheckPointSystem& c = *cp(name);
      c.AutoAction = true;
      c.checkPointType = CheckPoint::SetActive;
    }
    // Each checkpoint switches on a different speaker, which leaves separate proof that both
    // actions ran, even after both checkpoints are gone.
    cp("Test")->Objects = {{obj("SpeakerA"), true}};
    cp("Next")->Objects = {{obj("SpeakerB"), true}};
    // With both volumes in one place, the player is already inside "Next" when the hand-over
    // switches it on, so it can fire without any further movement.
    obj("Next")->transform().set_position(obj("Test")->transform().position());
  });
  // Set only after the level has started, so the start itself runs with ordinary frames. Five
  // steps in 0.1 s are 0.02 s each.
  world.set_frame_duration(0.1f);  // five physics steps a frame
  enter("Test");
  // enter may return as soon as the pair touches, so one more frame lets both hand-overs and the
  // removals finish before the checks.
  world.step();
  EXPECT_TRUE(active("SpeakerA"));
  EXPECT_TRUE(active("SpeakerB"));
  EXPECT_TRUE(gone("Test"));
  EXPECT_TRUE(gone("Next"));
  EXPECT_TRUE(active("Last")) << "the checkpoint after \"Next\", not \"Next\" again";
}

}  // namespace
