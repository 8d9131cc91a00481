// The door level (scenes/tests/doors.scene.json) played through the real
// trigger volumes and buttons: the garage door, the locked morgue door with
// its key and the horror level's inventory, the shed door broken open with the
// crowbar; and the goal, fail and assignment volumes on the same level.
#include "game/action/inventory.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/checkpoints/doors.hpp"
#include "tests/companions/companions_fixture.hpp"

namespace test {
namespace {

using game::PlayerState;

// The volumes and buttons are addressed by object name, so these tests depend on the names in the
// scene file. enter() without a second argument sends in the player on foot.
class DoorLevel : public DoorLevelFixture {
 protected:
  // A volume made on the running level, carrying T.
  template <typename T>
  T& add_volume(const char* name, const eng::Vec3& at) {
    // The component is added to a live, active object, so its awake has already run when the
    // reference comes back. Callers fill in the fields afterwards and must do so before anything
    // enters the volume.
    eng::GameObject* o = world.create_object(name);
    o->transform().set_position(at);
    make_trigger_volume(*o, eng::Vec3(4.0f));
    return *o->add_component<T>();
  }
  // Plays frames until `name`'s text is `text` (at most 5 s).
  bool typed(const std::string& name, const std::string& text) {
    // Compares the whole label, so a half-typed sentence does not count, and stops on the first
    // frame that matches. The second comparison below tells a match from a timeout after 300
    // frames.
    for (int i = 0; i < 300 && text_of(name) != text; ++i) world.step();
    return text_of(name) == text;
  }
};

// --- Garage door ------------------------------------------------------------------------

struct GarageCase {
  // Name of the level object that enters the volume. It also becomes the first part of the test
  // name.
  const char* who;
  PlayerState state;
  bool opens;
};
// "PlayerOnFoot", "VehicleOnRide", ...: in test names, listings and failures.
std::string name_of(const GarageCase& c) { return std::string(c.who) + (c.state == PlayerState::onFoot ? "OnFoot" : "OnRide"); }
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of GarageCase.
// Without it a failing case would be printed as raw bytes.
inline void PrintTo(const GarageCase& c, std::ostream* os) { *os << name_of(c); }

// DoorLevel already brings the gtest base class, so only the parameter interface is mixed in.
// TestWithParam would add a second testing::Test base.
class GarageDoor : public DoorLevel, public ::testing::WithParamInterface<GarageCase> {};

// The door follows the pair of entering object and player state, not either one alone. A pair that
// does not match leaves the animator at 0 and logs neither enter, stay nor exit.
TEST_P(GarageDoor, OpensOnlyForTheRightKindOfPlayer) {
  const GarageCase c = GetParam();
  start_level();
  lm->SetPlayerState(c.state);
  // Drops what the level logged while starting, so the counts below belong to this one visit.
  log.clear();
  enter("GarageVolume", c.who);
  // The "stay" line needs physics steps with the object inside. The "enter" count must still be 1
  // after them.
  frames(3);  // a few physics steps inside
  EXPECT_EQ(animator("GarageDoor").get_integer("door"), c.opens ? 1 : 0);
  EXPECT_EQ(log.count_containing("enter"), c.opens ? 1u : 0u);
  EXPECT_EQ(log.contains("stay"), c.opens);
  leave("GarageVolume", c.who);
  // Holds for all four cases: the door was either set back from 1 to 0 on leaving or never moved
  // from 0.
  EXPECT_EQ(animator("GarageDoor").get_integer("door"), 0);
  EXPECT_EQ(log.count_containing("exit"), c.opens ? 1u : 0u);
}

// All four combinations of two objects and two states, of which two open the door. gtest needs a
// distinct name for each case, which name_of gives by joining object and state.
INSTANTIATE_TEST_SUITE_P(Cases, GarageDoor,
                         ::testing::Values(GarageCase{"Player", PlayerState::onFoot, true},
                                           GarageCase{"Vehicle", PlayerState::onRide, true},
                                           GarageCase{"Vehicle", PlayerState::onFoot, false},
                                           GarageCase{"Player", PlayerState::onRide, false}),
                         [](const auto& info) { return name_of(info.param); });

TEST_F(DoorLevel, GarageDoorFindsTheLevelManagerAgainWhenItWasUnset) {
  start_level();
  auto* garage = obj("GarageVolume")->get_component<game::GarageDoorController>();
  ASSERT_EQ(garage->LM.get(), lm);
  // Empties a reference that the level start had filled, as the assertion above confirms. The next
  // entry has to look the manager up again and still open the door in that same entry.
  garage->LM.reset();
  enter("GarageVolume");
  EXPECT_EQ(garage->LM.get(), lm);
  EXPECT_EQ(animator("GarageDoor").get_integer("door"), 1);
}

// --- Locked door ------------------------------------------------------------------------------

TEST_F(DoorLevel, LockedDoorOffersItsButtonOnlyOnceTheKeyIsHeld) {
  // Walks the whole chain: refused without the key, key picked up, button offered, door opened,
  // key used up and objective advanced. Each stage relies on the state left by the one before.
  start_level();
  enter("LockedVolume");
  EXPECT_FALSE(active("DoorButton")) << "no key, no button";
  leave("LockedVolume");

  press("KeyPickButton");
  world.step();
  ASSERT_TRUE(active("KeyInHand"));
  enter("LockedVolume");
  ASSERT_TRUE(active("DoorButton"));
  leave("LockedVolume");
  EXPECT_TRUE(active("DoorButton")) << "the door has no exit handling";

  // One press does all that is checked down to the objective name, with no frame stepped in
  // between, so these effects happen inside the button's handler.
  press("DoorButton");
  EXPECT_TRUE(active("Spear")) << "the inventory's chain goes on with the spear";
  EXPECT_TRUE(animator("MorgueDoor").get_bool("close"));
  EXPECT_FALSE(active("DoorButton"));
  EXPECT_FALSE(active("KeyInHand")) << "the key is used up";
  EXPECT_FALSE(obj("KeyPanelButton")->get_component<eng::ui::Button>()->interactable);
  // The objective was the current one, so the count goes from 0 to 1 and the name moves on from
  // "Morgue" to "Garage".
  EXPECT_EQ(lm->ObjectiveCompleted, 1);
  EXPECT_EQ(lm->ObjectiveName, "Garage");

  // The door sound plays for 5 s.
  EXPECT_TRUE(active("DoorSound"));
  // 4.9 s and then 0.2 s more put the two checks on either side of the 5 s mark, at 4.9 s and 5.1
  // s.
  seconds(4.9f);
  EXPECT_TRUE(active("DoorSound"));
  seconds(0.2f);
  EXPECT_FALSE(active("DoorSound"));
}

TEST_F(DoorLevel, LockedDoorObjectiveCountsOnlyWhenItIsTheCurrentOne) {
  // Gives the door an objective name other than the level's current one, "Morgue". The door and
  // the inventory must still work; only the objective bookkeeping is held back.
  start_level([&] { obj("LockedVolume")->get_component<game::lockeddoor>()->ObjectiveName = "Garage"; });
  press("KeyPickButton");
  world.step();
  enter("LockedVolume");
  press("DoorButton");
  EXPECT_TRUE(active("Spear"));
  EXPECT_EQ(lm->ObjectiveCompleted, 0) << "\"Garage\" is not the current objective";
  EXPECT_EQ(lm->ObjectiveName, "Morgue");
}

TEST_F(DoorLevel, LockedDoorInALevelWithoutInventoryEndsThePressThere) {
  start_level([&] { obj("Inventory")->set_active(false); });
  // Guards the setup: with an inventory present the press would run through and the checks below
  // would mean nothing.
  ASSERT_FALSE(game::inventory::instamce);
  press("KeyPickButton");
  world.step();
  enter("LockedVolume");
  // Taken just before the press, so errors reported earlier do not disturb the count.
  const std::uint64_t errors = world.errors_reported();
  // The handler needs the inventory before it touches the door, the button, the key or the
  // objective. The missing reference ends it there, and all four stay as they were.
  press("DoorButton");
  EXPECT_EQ(world.errors_reported(), errors + 1) << "one missing-reference line";
  EXPECT_FALSE(animator("MorgueDoor").get_bool("close"));
  EXPECT_TRUE(active("DoorButton"));
  EXPECT_TRUE(active("KeyInHand"));
  EXPECT_EQ(lm->ObjectiveCompleted, 0);
}

// --- Crowbar door --------------------------------------------------------------------------------

TEST_F(DoorLevel, CrowbarDoorOpensOnThe19thPressAtSixtyFramesASecond) {
  // Each round of the loop is one press and one frame, which together add 0.05 + 1/6000 to a bar
  // that starts at 0.01. The result depends on the frame length, hence the frame rate in the test
  // name.
  start_level();
  eng::ui::Image& bar = *obj("CrowbarBar")->get_component<eng::ui::Image>();
  EXPECT_FLOAT_EQ(bar.fill_amount(), 0.01f);
  enter("CrowbarVolume");
  ASSERT_TRUE(active("BreakInScreen"));
  EXPECT_FALSE(controls_shown());

  log.clear();
  for (int i = 1; i <= 18; ++i) {
    press("HitButton");
    world.step();
  }
  // 0.01 + 18 * 0.0501667 gives about 0.913, which must still be below the point where the door
  // opens.
  EXPECT_NEAR(bar.fill_amount(), 0.01f + 18 * (0.05f + 1.0f / 6000.0f), 1e-4f);
  EXPECT_TRUE(active("BreakInScreen")) << "18 presses are not enough";
  EXPECT_FALSE(animator("ShedDoor").get_bool("open"));
  EXPECT_TRUE(animator("Player").get_bool("hit"));
  EXPECT_EQ(log.count_containing("smash"), 18u);

  press("HitButton");
  world.step();
  // The 19th round brings the bar to 0.01 + 19 * 0.0501667, about 0.963, and that is enough. The
  // opening point therefore lies between 0.913 and 0.963, not at a full bar.
  EXPECT_NEAR(bar.fill_amount(), 0.963f, 1e-3f);
  EXPECT_TRUE(animator("ShedDoor").get_bool("open"));
  EXPECT_FALSE(active("BreakInScreen"));
  EXPECT_FALSE(active("Crowbar"));
  EXPECT_TRUE(controls_shown());
  // Extra frames with the bar past its goal: the opening must not be repeated on each of them.
  frames(5);
  EXPECT_EQ(log.count_containing("asdasd"), 1u) << "the door opens once";

  // Walking in again does not bring back a bar that can never finish.
  leave("CrowbarVolume");
  enter("CrowbarVolume");
  EXPECT_FALSE(active("BreakInScreen"));
  EXPECT_TRUE(controls_shown());
}

TEST_F(DoorLevel, APauseHoldsTheCrowbarBar) {
  start_level();
  eng::ui::Image& bar = *obj("CrowbarBar")->get_component<eng::ui::Image>();
  enter("CrowbarVolume");
  press("HitButton");
  world.step();
  const float before = bar.fill_amount();
  // Stops game time while frames and presses go on. The 30 presses below exceed the 19 that open
  // the door, so the break-in screen could not stay if they counted.
  world.time().time_scale = 0.0f;
  for (int i = 0; i < 30; ++i) {
    press("HitButton");  // still logged and animated, but the bar holds
    world.step();
  }
  EXPECT_EQ(bar.fill_amount(), before);
  EXPECT_TRUE(active("BreakInScreen"));
  world.time().time_scale = 1.0f;
  // No frame is stepped after the time scale is restored, so the press itself has to raise the
  // bar.
  press("HitButton");
  EXPECT_GT(bar.fill_amount(), before);
}

// --- Goal, fail and assignment volumes on the level ---------------------------------------------------

TEST_F(DoorLevel, GoalReportsTwiceForTheCarThenThePlayerOnFoot) {
  start_level();
  auto& goal = add_volume<game::goalcompl>("Goal", eng::Vec3(40, 0, 0));
  goal.gm = obj("GameManager");
  goal.rb = obj("Vehicle")->get_component<eng::Rigidbody>();
  // Adds both kinds of ad, so the checks hold whichever kind a success shows.
  const int before = local_ads->counts().interstitials_shown + local_ads->counts().rewarded_shown;
  enter("Goal", "Vehicle");
  EXPECT_EQ(local_ads->counts().interstitials_shown + local_ads->counts().rewarded_shown, before + 1);
  // goal.rb is the vehicle's own body, so the raised drag brakes the car that has just arrived.
  EXPECT_FLOAT_EQ(goal.rb->drag, 20.0f);
  // The car has not left the volume. The player's entry still counts as a second success rather
  // than being taken as part of the first.
  enter("Goal", "Player");
  EXPECT_EQ(local_ads->counts().interstitials_shown + local_ads->counts().rewarded_shown, before + 2) << "one success per entry";
  seconds(1.2f);
  EXPECT_TRUE(active("LevelUpPopup"));
}

TEST_F(DoorLevel, FailVolumeCatchesThePlayerAndFailsThreeSecondsLater) {
  start_level();
  auto& trap = add_volume<game::failtrig>("Trap", eng::Vec3(-40, 0, 0));
  trap.gm = obj("GameManager");
  trap.cap = obj("Visitor");
  // Switched off first, so that finding it active later can only be the trap's work.
  obj("Visitor")->set_active(false);
  enter("Trap", "Vehicle");
  EXPECT_FALSE(active("Visitor")) << "only the player on foot is caught";
  enter("Trap");
  // Start of the stopwatch. The loop below ends when the popup shows or after 5 s, so a popup that
  // does not come fails the test instead of hanging it.
  const double caught = world.time().time;
  EXPECT_TRUE(active("Visitor"));
  EXPECT_FALSE(controls_shown());
  while (!active("LevelFailPopup") && world.time().time - caught < 5.0) world.step();
  EXPECT_TRUE(active("LevelFailPopup"));
  // The tolerance of 0.05 s is three frames at 60 frames a second.
  EXPECT_NEAR(world.time().time - caught, 3.0, 0.05);
}

TEST_F(DoorLevel, AssignmentMarkerOpensForAnyColliderAndItsCloseLeavesTheControlsHidden) {
  start_level();
  auto& marker = add_volume<game::asiignmentpointtrig>("Assignment", eng::Vec3(0, 0, 40));
  // The marker switches these objects as a group: entry shows the panel and hides nav, task and
  // time; exit() hides the panel, brings those three back and leaves assigncube off.
  marker.signment = obj("DialogueSystem");
  marker.gm = obj("GameManager");
  marker.nav = obj("CableStart");
  marker.task = obj("KeyPanelButton");
  marker.time = obj("TimerPanel");
  marker.assigncube = obj("Visitor");
  enter("Assignment", "Vehicle");
  EXPECT_TRUE(active("DialogueSystem"));
  EXPECT_FALSE(controls_shown());
  EXPECT_FALSE(active("CableStart") || active("KeyPanelButton") || active("TimerPanel"));
  // Called directly instead of through a button, so only the marker's own closing code is under
  // test.
  marker.exit();
  EXPECT_FALSE(active("DialogueSystem"));
  EXPECT_TRUE(active("CableStart") && active("KeyPanelButton") && active("TimerPanel"));
  EXPECT_FALSE(active("Visitor"));
  EXPECT_FALSE(controls_shown()) << "closing the panel does not give the controls back";
}

// --- Dialogue box ---------------------------------------------------------------------------------------

TEST_F(DoorLevel, DialogueBoxOfThreeSentencesGoesOnWithContinueThenExit) {
  start_level();
  EXPECT_TRUE(active("DialogueCamera")) << "the shot is switched on when the box starts";
  // Switched off by hand, so the check after entering shows that the entry turns the camera on
  // again by itself.
  obj("DialogueCamera")->set_active(false);
  enter("DialogueVolume");
  EXPECT_TRUE(active("DialogueSystem"));
  EXPECT_TRUE(active("DialogueCamera"));
  EXPECT_FALSE(controls_shown());
  EXPECT_FALSE(active("ContinueButton")) << "not before the sentence is typed";
  ASSERT_TRUE(typed("DialogueLine", "Who is there?"));
  // The button comes one frame after the last letter, so checking right after typed() would be too
  // early.
  world.step();
  EXPECT_TRUE(active("ContinueButton"));
  EXPECT_FALSE(active("ExitButton"));

  press("ContinueButton");
  EXPECT_FALSE(active("ContinueButton"));
  world.step();
  // rfind with position 0 is a starts-with test. On a label that was not cleared the text would
  // still begin with "Who".
  EXPECT_EQ(text_of("DialogueLine").rfind("I", 0), 0u) << "the next sentence types on a clear label";
  ASSERT_TRUE(typed("DialogueLine", "It's me."));
  world.step();
  ASSERT_TRUE(active("ContinueButton"));

  press("ContinueButton");
  world.step();
  EXPECT_TRUE(active("ExitButton")) << "after two presses, as the last sentence starts typing";
  EXPECT_FALSE(active("ContinueButton"));
  ASSERT_TRUE(typed("DialogueLine", "Come in."));
  // Gives the box time to notice the finished sentence. Continue has to stay hidden, because there
  // is nothing to go on to.
  frames(3);
  EXPECT_FALSE(active("ContinueButton"));

  press("ExitButton");
  EXPECT_FALSE(active("DialogueSystem"));
  EXPECT_FALSE(active("Visitor"));
  EXPECT_FALSE(active("DialogueCamera"));
  EXPECT_FALSE(controls_shown()) << "the exit button does not give the controls back";
}

TEST_F(DoorLevel, DialogueBoxOfOneSentenceShowsExitFromTheFirstFrame) {
  start_level([&] { obj("DialogueVolume")->get_component<game::newdialogue>()->sentences = {"Go away."}; });
  // Checked before anyone enters: the only sentence is also the last one, so the exit button does
  // not wait for a press or for typing.
  EXPECT_TRUE(active("ExitButton"));
  enter("DialogueVolume");
  ASSERT_TRUE(typed("DialogueLine", "Go away."));
  frames(3);
  EXPECT_FALSE(active("ContinueButton"));
  press("ExitButton");
  EXPECT_FALSE(active("DialogueSystem"));
}

TEST_F(DoorLevel, DialogueBoxEnteredAgainMidSentenceTypesItAgainOnAClearLabel) {
  start_level();
  enter("DialogueVolume");
  // Six frames type part of the sentence. The two assertions after leaving make sure it is neither
  // empty nor complete, since otherwise the second entry would not interrupt anything.
  frames(6);
  leave("DialogueVolume");
  ASSERT_NE(text_of("DialogueLine"), "");
  ASSERT_NE(text_of("DialogueLine"), "Who is there?");
  enter("DialogueVolume");
  ASSERT_TRUE(typed("DialogueLine", "Who is there?"));
  // A typing routine left over from the first visit would go on adding letters here and spoil the
  // finished text.
  frames(30);
  EXPECT_EQ(text_of("DialogueLine"), "Who is there?") << "one typing at a time";
  EXPECT_TRUE(active("ContinueButton"));
}

// --- Simple door triggers on a bare world ------------------------------------------------------------

class Doors : public WorldFixture {
 protected:
  Doors() { game::register_all_classes(); }
  // The triggers tell their visitors apart by tag. The x position keeps several visitors in one
  // test away from each other.
  eng::GameObject* tagged(const char* name, const char* tag, float x) {
    eng::GameObject* o = make(name);
    o->set_tag(eng::Tag(tag));
    o->transform().set_position(eng::Vec3(x, 0, -30));
    return o;
  }
  eng::GameObject* door(const char* name) {
    eng::GameObject* d = make(name);
    d->add_component<eng::Animator>();
    return d;
  }
  // Dereferences without a check, so pass only objects made by door().
  static eng::Animator& anim(eng::GameObject* o) { return *o->get_component<eng::Animator>(); }
};

TEST_F(Doors, DoorOpenTriggerClosesWheneverThePlayerLeaves) {
  eng::GameObject* d = door("Door");
  eng::GameObject* volume = make("Volume");
  volume->add_component<game::dooropentrig>()->dumdoor = d;
  eng::GameObject* player = tagged("Player", "Player", 0);
  eng::GameObject* car = tagged("Car", "PlayerVehicle", 10);

  enter_trigger(world, *car, *volume);
  EXPECT_FALSE(anim(d).get_bool("open")) << "the car does not open it";
  leave_trigger(world, *car, *volume);
  EXPECT_FALSE(anim(d).get_bool("close"));

  enter_trigger(world, *player, *volume);
  EXPECT_TRUE(anim(d).get_bool("open"));
  // Triggers are read back through get_bool and are cleared by hand here, so each check sees only
  // what the latest step set.
  anim(d).reset_trigger("open");
  leave_trigger(world, *player, *volume);
  EXPECT_TRUE(anim(d).get_bool("close"));

  // Opened by something else: the player walking out still closes it.
  anim(d).reset_trigger("close");
  // "close" was still set from the first walk and had to be cleared above, or the last check would
  // pass on the old value.
  anim(d).set_trigger("open");
  enter_trigger(world, *player, *volume);
  leave_trigger(world, *player, *volume);
  EXPECT_TRUE(anim(d).get_bool("close"));
}

TEST_F(Doors, GateOpensBothWingsForThePlayerOnFootOrInTheCar) {
  struct Case {
    const char* tag;
    bool opens;
  };
  for (const Case& c : {Case{"Player", true}, Case{"PlayerVehicle", true}, Case{"Untagged", false}}) {
    SCOPED_TRACE(c.tag);
    eng::GameObject* left = door("Left");
    eng::GameObject* right = door("Right");
    eng::GameObject* volume = make("Gate");
    auto* gate = volume->add_component<game::dooropening>();
    gate->dummy = left;
    gate->dummy2 = right;
    eng::GameObject* who = tagged("Who", c.tag, 20);
    // Cleared in every round, so the expected single line belongs to this visitor alone.
    log.clear();
    enter_trigger(world, *who, *volume);
    EXPECT_EQ(log.count_containing("asdsd"), 1u) << "logged on every entry";
    EXPECT_EQ(anim(left).get_bool("khulja"), c.opens);
    EXPECT_EQ(anim(right).get_bool("khulja"), c.opens);
    // Every round puts its visitor at the same spot, so the old pair must go first. Destruction
    // waits for the end of a frame, which is why one frame follows.
    world.destroy(volume);
    world.destroy(who);
    frames(1);
  }
}

TEST_F(Doors, DoorCloseOffersItsButtonWhileThePlayerIsInsideAndPlaysTheSound) {
  eng::GameObject* d = door("Door");
  eng::GameObject* hand = make("Hand");
  auto* button = hand->add_component<eng::ui::Button>();
  // Button and sound both begin switched off, so each later activation comes from the door
  // component.
  hand->set_active(false);
  eng::GameObject* sound = make("Sound");
  sound->set_active(false);
  eng::GameObject* volume = make("Volume");
  auto* dc = volume->add_component<game::doorclose>();
  dc->doorToOpen = d;
  dc->hand = button;
  dc->dooropensound = sound;
  eng::GameObject* player = tagged("Player", "Player", 0);

  enter_trigger(world, *player, *volume);
  EXPECT_TRUE(hand->active_self());
  dc->actionbtndoor();
  EXPECT_TRUE(anim(d).get_bool("close"));
  EXPECT_TRUE(sound->active_self());
  // Just past 5 s the sound is off again while the player is still inside, so a timer ends it and
  // not the exit.
  seconds(5.1f);
  EXPECT_FALSE(sound->active_self());
  leave_trigger(world, *player, *volume);
  EXPECT_FALSE(hand->active_self());
}

TEST_F(DoorLevel, ShutDoorButtonShutsTheDoorSwitchesItsTriggerOffAndGivesTheControlsBack) {
  start_level();
  eng::GameObject* btn = world.create_object("ShutButton");
  btn->set_active(false);
  auto& shut = add_volume<game::doorclosetrig>("ShutVolume", eng::Vec3(40, 0, 40));
  shut.dumdoor = obj("GarageDoor");
  shut.btndoor = btn;
  // Refers to the volume that carries the component, so shudoor() switches off its own trigger and
  // the player cannot call up the button again.
  shut.shutdoortrig = obj("ShutVolume");
  eng::GameObject* speaker = world.create_object("ShutSound");
  auto* source = speaker->add_component<eng::AudioSource>();
  // Keeps the source silent until it is told to play, so is_playing() at the end shows that
  // shudoor() started it.
  source->playOnAwake = false;
  source->clip = obj("Sound")->get_component<game::AudioManager>()->Click;
  shut.audioclip = source;
  shut.gm = obj("GameManager");

  enter("ShutVolume", "Vehicle");
  EXPECT_FALSE(btn->active_self()) << "only the player on foot";
  leave("ShutVolume", "Vehicle");
  enter("ShutVolume");
  EXPECT_TRUE(btn->active_self());
  EXPECT_FALSE(controls_shown());
  leave("ShutVolume");
  EXPECT_FALSE(btn->active_self());
  EXPECT_FALSE(controls_shown()) << "the controls stay hidden until the door is shut";

  // Leaving hid the button but did not give the controls back. The player has to come in again and
  // shut the door to regain them.
  enter("ShutVolume");
  shut.shudoor();
  EXPECT_TRUE(animator("GarageDoor").get_bool("close"));
  EXPECT_FALSE(active("ShutVolume"));
  EXPECT_FALSE(btn->active_self());
  EXPECT_TRUE(controls_shown());
  EXPECT_TRUE(source->is_playing());
}

}  // namespace
}  // namespace test
