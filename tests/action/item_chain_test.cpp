// The morgue test level (scenes/tests/morgue.scene.json): the inventory's
// torch, panels and item chain, and the places along the chain, played
// through the scene manager with the real physics, event system and level
// manager.
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "game/action/inventory.hpp"
#include "game/action/item_chain.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/level_scene.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace test {
namespace {

// Runs the morgue scene end to end: presses change the inventory and the places along the chain,
// and the tests read the outcome back from object visibility, button state, the time scale and the
// level manager's objective count. An item passes through pick, which makes its panel button
// usable, then take, which puts it in the hand and for several items reveals the next one in the
// world. A place then checks the hand when someone enters its volume. Volumes must be entered
// before their buttons are pressed, and left before they are entered afresh. Every test also fails
// if the world reports errors after set-up.
class Morgue : public LevelSceneFixture {
 protected:
  Morgue() : LevelSceneFixture({{"morgue", "morgue.scene.json"}}) {}

  void SetUp() override {
    // The report turns a failed load into a readable message. The ASSERT stops set-up there, since
    // everything below needs the scene's objects.
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("morgue", &report)) << report.to_string();
    lm = obj("LevelManager")->get_component<game::LevelManager>();
    ASSERT_TRUE(lm);
    // The start button appears some frames after loading, so the world is stepped until it shows.
    // The cap of 600 steps makes a missing button fail the next line instead of hanging the run.
    for (int i = 0; i < 600 && !active("StartOKButton"); ++i) world.step();
    ASSERT_TRUE(active("StartOKButton"));
    press("StartOKButton");
    world.step();
    // The singleton is read after the start button and one more step, and the null check keeps the
    // tests from calling through an empty pointer.
    inv = game::inventory::instamce.get();
    ASSERT_TRUE(inv);
    // This baseline comes last, so errors reported during loading and start-up don't count in
    // TearDown.
    errors = world.errors_reported();
  }
  void TearDown() override { EXPECT_EQ(world.errors_reported(), errors) << "no missing references on the way"; }

  // Puts `who` into the volume and requires at least one trigger callback, so a test can't pass
  // merely because nothing received the entry. A failed ASSERT returns from this helper only; the
  // calling test carries on with the failure recorded.
  void enter(const std::string& volume, const std::string& who = "Player") {
    ASSERT_GT(enter_trigger(world, *obj(who), *obj(volume)), 0);
  }
  void leave(const std::string& volume, const std::string& who = "Player") {
    ASSERT_GT(leave_trigger(world, *obj(who), *obj(volume)), 0);
  }
  eng::Animator& animator(const std::string& name) const { return *obj(name)->get_component<eng::Animator>(); }
  // The button is dereferenced without a check, so the name must belong to an object with a
  // Button. In these tests an interactable panel button means the item is owned.
  bool interactable(const std::string& name) const {
    return obj(name)->get_component<eng::ui::Button>()->interactable;
  }
  float time_scale() const { return world.time().time_scale; }
  // Which of the hand's items are shown, in chain order, the torch first.
  std::vector<std::string> in_hand() const {
    std::vector<std::string> shown;
    // The list order fixes the order of the result, so tests can compare the whole vector and
    // catch a second item left showing beside the expected one.
    for (const char* n : {"TorchInHand", "KeyInHand", "SpearInHand", "AxeInHand", "FirstAidInHand", "FuseInHand", "BowlInHand"})
      if (active(n)) shown.push_back(n);
    return shown;
  }
  // Calls one of the inventory's operations (the tables below hold them).
  void call(void (game::inventory::*op)()) { (inv->*op)(); }
  // Opens the inventory panel and takes `item` into the hand with `take`.
  void take(void (game::inventory::*op)()) {
    // Opening the panel stops time, and the check proves that it did. A time scale of 1 after the
    // call is therefore the operation's own doing.
    press("InventoryButton");
    ASSERT_EQ(time_scale(), 0.0f);
    call(op);
  }

  game::LevelManager* lm = nullptr;
  game::inventory* inv = nullptr;
  std::uint64_t errors = 0;
};

// --- The torch -------------------------------------------------------------------------------------

TEST_F(Morgue, OnlyTheKeyLiesInTheWorldAtFirst) {
  EXPECT_TRUE(active("Key"));
  for (const char* later : {"Spear", "Axe", "FirstAidBox", "Fuse", "BloodBowl", "BowlAtDropPlace", "Arrow"})
    EXPECT_FALSE(active(later)) << later;
  EXPECT_FALSE(inv->lighton);
}

// Follows one charge from full to empty, then the refill, then the off switch. The switch state
// and the visible light are checked separately, because an empty battery puts out the light while
// `lighton` stays true.
TEST_F(Morgue, TheBatteryEmptiesInAbout97SecondsAndAPickUpRefillsIt) {
  press("TorchOn");
  EXPECT_TRUE(inv->lighton);
  EXPECT_TRUE(active("BatteryPanel"));
  EXPECT_TRUE(active("TorchOff"));
  EXPECT_FALSE(active("TorchOn"));
  EXPECT_TRUE(active("TorchLight"));
  eng::ui::Image& bar = *obj("BatteryBar")->get_component<eng::ui::Image>();
  int frames_on = 0;
  // A full bar loses 1/6000 + 0.000005, about 0.0001717, each frame, so it empties in about 5825
  // frames, or 97.1 s. The limit of 20000 frames ends the loop if the bar stops falling.
  while (bar.fill_amount() > 0.0f && frames_on < 20000) {
    world.step();
    ++frames_on;
  }
  // 1 / (1/6000 + 0.000005) frames at 60 a second.
  EXPECT_NEAR(frames_on / 60.0, 97.1, 0.5);
  EXPECT_FALSE(active("TorchInHand")) << "the torch went out";
  EXPECT_TRUE(active("TorchOn"));
  EXPECT_FALSE(active("TorchOff"));
  EXPECT_TRUE(inv->lighton) << "the switch stays on";

  press("BatteryPickup");
  EXPECT_FLOAT_EQ(bar.fill_amount(), 1.0f);
  EXPECT_FALSE(active("BatteryPickup"));
  // Nothing presses TorchOn after the pickup. The bar falls again because the switch was never
  // turned off; one second takes roughly 0.01 from it.
  seconds(1.0f);
  EXPECT_LT(bar.fill_amount(), 1.0f) << "it runs down again";

  // The torch is switched on before it is switched off, so the held value is measured after a real
  // off press and not after a battery that ran out.
  press("TorchOn");
  press("TorchOff");
  const float held = bar.fill_amount();
  seconds(2.0f);
  EXPECT_FLOAT_EQ(bar.fill_amount(), held) << "off, the battery holds";
  EXPECT_FALSE(active("TorchLight"));
  EXPECT_FALSE(active("BatteryPanel"));
}

// --- The panels ------------------------------------------------------------------------------------

TEST_F(Morgue, APanelStopsTheGameUntilSomethingIsTakenFromIt) {
  // `resumes` tells whether the operation really takes something: only then does the time scale
  // return to 1.
  struct Case {
    const char* open;
    void (game::inventory::*take)();
    bool resumes;
  };
  // The key must be owned before the loop, otherwise `keybtn1` would be refused like the axe. The
  // axe is left unpicked for the refused case.
  press("KeyPick");
  world.step();
  const Case cases[] = {
      {"InventoryButton", &game::inventory::maintourch, true},
      {"InventoryButton", &game::inventory::keybtn1, true},
      {"InventoryButton", &game::inventory::axepickbtn, false},  // not owned yet
      {"HintButton", &game::inventory::maintourch, true},
  };
  for (const Case& c : cases) {
    press(c.open);
    ASSERT_EQ(time_scale(), 0.0f) << c.open;
    // Game time is compared exactly: with a time scale of 0, thirty frames must add nothing at
    // all, not just very little.
    const double t = world.time().time;
    frames(30);
    EXPECT_EQ(world.time().time, t) << "the game stands still";
    call(c.take);
    EXPECT_EQ(time_scale(), c.resumes ? 1.0f : 0.0f) << c.open;
    if (!c.resumes) {
      EXPECT_TRUE(active("InventoryPanel")) << "nothing taken, the panel stays";
    }
    // Taking the torch clears up after the refused case, which leaves its panel open and time
    // stopped. The hint panel is hidden directly, so each pass opens from the same state.
    inv->maintourch();
    obj("HintPanel")->set_active(false);
  }
  EXPECT_FALSE(active("InventoryPanel"));
}

TEST_F(Morgue, EachHintShowsItsOwnObject) {
  struct Case {
    void (game::inventory::*op)();
    const char* hint;
  };
  const Case cases[] = {{&game::inventory::batryhint, "Hint1"},   {&game::inventory::keyhint, "Hint1"},
                        {&game::inventory::spearhint, "Hint3"},   {&game::inventory::axehint, "Hint4"},
                        {&game::inventory::firstaidhint, "Hint1"}, {&game::inventory::fusehint, "Hint6"},
                        {&game::inventory::bloodbowlhint, "Hint7"}};
  press("HintButton");
  for (const Case& c : cases) {
    // Several operations share Hint1, so all hints are hidden before each call. Otherwise the
    // battery's Hint1 would still be showing and the key's check would pass without the key doing
    // anything.
    for (const char* h : {"Hint1", "Hint3", "Hint4", "Hint6", "Hint7"}) obj(h)->set_active(false);
    call(c.op);
    for (const char* h : {"Hint1", "Hint3", "Hint4", "Hint6", "Hint7"})
      EXPECT_EQ(active(h), std::string(h) == c.hint) << h;
  }
}

// --- The chain -------------------------------------------------------------------------------------

TEST_F(Morgue, AnItemTakenBeforeItWasPickedDoesNothing) {
  using Op = void (game::inventory::*)();
  const Op ops[] = {&game::inventory::keybtn1,         &game::inventory::speackpickbtn,
                    &game::inventory::axepickbtn,      &game::inventory::firstaidpickbtn,
                    &game::inventory::fuseplacebtn,    &game::inventory::bloodbowlpanelebtn};
  press("InventoryButton");
  // The panel is opened once for all six calls, because a refused operation leaves it open and
  // time stopped. If one of them did take its item, the checks in the same pass would show it.
  for (Op op : ops) {
    call(op);
    EXPECT_EQ(time_scale(), 0.0f);
    EXPECT_TRUE(active("InventoryPanel"));
    EXPECT_EQ(in_hand(), std::vector<std::string>{"TorchInHand"});
    for (const char* later : {"Spear", "Axe", "FirstAidBox", "Fuse", "BloodBowl"}) EXPECT_FALSE(active(later)) << later;
  }
  inv->maintourch();

  // Picked, the axe goes into the hand and the first-aid box shows.
  obj("Axe")->set_active(true);
  // The axe is picked without the steps before it in the chain; showing the object by hand is
  // enough. Picking hides it and enables its panel button, but it reaches the hand only through
  // `take` below.
  press("AxePick");
  world.step();
  EXPECT_FALSE(active("Axe"));
  EXPECT_FALSE(active("AxePick"));
  EXPECT_FALSE(active("Grandmother"));
  EXPECT_TRUE(interactable("AxePanelButton"));
  take(&game::inventory::axepickbtn);
  EXPECT_EQ(time_scale(), 1.0f);
  EXPECT_EQ(in_hand(), std::vector<std::string>{"AxeInHand"});
  EXPECT_TRUE(active("FirstAidBox"));
  EXPECT_FALSE(active("InventoryPanel"));
}

// Goes through all four combinations of key and spear; only both together show the door button.
TEST_F(Morgue, TheLockedMorgueDoorWantsTheKeyHeldAndTheSpearOwned) {
  struct Case {
    bool key_held, spear_owned, button;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                       Case{true, true, true}}) {
    obj("KeyInHand")->set_active(c.key_held);
    // Ownership is set through the panel button's interactable flag and the held key through its
    // object's visibility, so the door can be tested without playing the chain up to it.
    obj("SpearPanelButton")->get_component<eng::ui::Button>()->set_interactable(c.spear_owned);
    enter("MorgueVolume");
    EXPECT_EQ(active("MorgueDoorButton"), c.button) << c.key_held << c.spear_owned;
    // Leaving makes the next entry a new one, and hiding the button keeps a result from one pass
    // out of the next.
    leave("MorgueVolume");
    obj("MorgueDoorButton")->set_active(false);
  }
  // The key is still held and the spear still owned from the last case, so the missing button can
  // only be due to who entered.
  enter("MorgueVolume", "Cart");
  EXPECT_FALSE(active("MorgueDoorButton")) << "only the player";
}

// Follows the door's timed sequence: press, sound, bed, objective, dialogue. The waits add up, so
// changing one shifts every check after it.
TEST_F(Morgue, TheMorgueDoorOpensTheBedReportsAndTalks) {
  // Up to the door: key, spear.
  press("KeyPick");
  world.step();
  take(&game::inventory::keybtn1);
  obj("Spear")->set_active(true);
  press("SpearPick");
  world.step();
  // Objective names are not a running count: two objectives, "1" and "3", are complete here, and
  // the door's is "4".
  ASSERT_EQ(lm->ObjectiveName, "4");
  enter("MorgueVolume");
  press("MorgueDoorButton");
  world.step();
  EXPECT_FALSE(active("MorgueDoorButton"));
  // Using the door spends both items: the spear is no longer owned and the key leaves the hand.
  EXPECT_FALSE(interactable("SpearPanelButton"));
  EXPECT_FALSE(active("KeyInHand"));
  EXPECT_TRUE(animator("LockedMorgueDoor").get_bool("close"));
  EXPECT_FALSE(obj("LockedMorgueDoor")->get_component<eng::AudioSource>()->enabled());
  EXPECT_TRUE(active("MorgueDoorSound"));
  seconds(3.05f);
  EXPECT_FALSE(active("MorgueDoorSound"));
  EXPECT_TRUE(animator("MorgueBed").get_bool("close"));
  // Still 2 when the bed moves: the door's objective isn't reported at the press or with the bed,
  // but later.
  EXPECT_EQ(lm->ObjectiveCompleted, 2);
  seconds(6.0f);
  EXPECT_EQ(lm->ObjectiveCompleted, 3) << "the objective 6 s after the bed";
  EXPECT_TRUE(active("Axe"));
  EXPECT_FALSE(active("GrannyOnBed"));
  // The dialogue: each line for its own time, the controls back after the last.
  EXPECT_EQ(text_of("DialogueText"), "Granny? Is that you?");
  EXPECT_TRUE(active("PlayerPortrait"));
  EXPECT_FALSE(active("TaskBar"));
  EXPECT_FALSE(active("PauseButton"));
  seconds(1.1f);
  EXPECT_TRUE(active("Granny")) << "she is there when the screen clears";
  seconds(1.0f);
  EXPECT_EQ(text_of("DialogueText"), "Take the axe. Go.");
  EXPECT_FALSE(active("PlayerPortrait"));
  EXPECT_TRUE(active("GrannyPortrait"));
  // These two waits bracket the end of the second line: it is still up 4.8 s after the objective
  // check and gone by 5.2 s.
  seconds(2.7f);
  EXPECT_TRUE(active("GrannyPortrait"));
  seconds(0.4f);
  EXPECT_FALSE(active("GrannyPortrait"));
  EXPECT_FALSE(active("DialogueBox"));
  EXPECT_TRUE(active("TaskBar"));
  EXPECT_TRUE(active("PauseButton"));
  // The dialogue reports no objective of its own.
  EXPECT_EQ(lm->ObjectiveCompleted, 3);
}

TEST_F(Morgue, TheWholeChainReportsEachObjectiveOnceAndWinsOnce) {
  // Each step, and the step again: the second press adds nothing.
  auto step = [&](const char* expected, const std::function<void()>& act) {
    // The expected name is checked before acting. A mismatch returns from the lambda without
    // running the step, and the steps after it will then fail too.
    ASSERT_EQ(lm->ObjectiveName, expected);
    // Comparing with the count before the act makes both a missing report and a double one fail.
    const int before = lm->ObjectiveCompleted;
    act();
    world.step();
    EXPECT_EQ(lm->ObjectiveCompleted, before + 1) << expected;
  };
  step("1", [&] { press("KeyPick"); });
  // Calls the pick handler directly, past the button, so the repeat is stopped by the inventory's
  // own state.
  inv->key1pick();
  EXPECT_EQ(lm->ObjectiveCompleted, 1) << "picked twice, reported once";
  // The key has to be in the hand before the morgue volume is entered further down, because the
  // door looks at the hand and not at ownership.
  take(&game::inventory::keybtn1);
  EXPECT_EQ(in_hand(), std::vector<std::string>{"KeyInHand"});
  obj("Spear")->set_active(true);  // the storeroom's locked door shows it in the level
  step("3", [&] { press("SpearPick"); });
  step("4", [&] {
    enter("MorgueVolume");
    press("MorgueDoorButton");
    // Covers the 3 s until the bed and the 6 s from the bed to the objective, with a little to
    // spare, because this step's report comes only at the end of that wait.
    seconds(9.1f);
  });
  seconds(5.0f);  // the dialogue
  step("5", [&] { press("AxePick"); });
  take(&game::inventory::axepickbtn);
  step("7", [&] { press("FirstAidPick"); });
  take(&game::inventory::firstaidpickbtn);
  EXPECT_TRUE(active("Fuse"));
  step("8", [&] {
    enter("PatientBed");
    press("FirstAidButton");
  });
  EXPECT_FALSE(active("FirstAidInHand"));
  EXPECT_TRUE(active("PatientHelped"));
  EXPECT_FALSE(active("Patient"));
  EXPECT_FALSE(active("Blood"));
  // Using the first aid also ends its ownership, which is why Home has to give it back near the
  // end.
  EXPECT_FALSE(interactable("FirstAidPanelButton"));
  step("9", [&] { press("FusePick"); });
  EXPECT_FALSE(active("Lady"));
  take(&game::inventory::fuseplacebtn);
  EXPECT_TRUE(active("BloodBowl"));
  step("10", [&] {
    enter("FuseBox");
    press("FuseBoxButton");
  });
  EXPECT_TRUE(active("MorgueLight"));
  EXPECT_FALSE(active("FuseBox"));
  step("11", [&] { press("BowlPick"); });
  EXPECT_TRUE(active("Arrow"));
  // The drop place offers nothing before the bowl is in the hand.
  enter("DropPlace");
  EXPECT_FALSE(active("DropButton"));
  // Left and entered again below, so that the place checks the hand anew once the bowl is in it.
  leave("DropPlace");
  take(&game::inventory::bloodbowlpanelebtn);
  EXPECT_EQ(in_hand(), std::vector<std::string>{"BowlInHand"});
  step("12", [&] {
    enter("DropPlace");
    press("DropButton");
  });
  // The second drop is called directly. Ten objectives are complete by now (1, 3, 4, 5, 7, 8, 9,
  // 10, 11 and 12), and the count must stay there.
  inv->bloodbowldrop();
  EXPECT_EQ(lm->ObjectiveCompleted, 10) << "dropped once";
  EXPECT_TRUE(active("Brother"));
  EXPECT_TRUE(active("BowlAtDropPlace"));
  EXPECT_FALSE(active("Arrow"));
  EXPECT_FALSE(interactable("FusePanelButton"));
  EXPECT_FALSE(obj("Radio")->get_component<eng::AudioSource>()->enabled());
  // The drop's cutscene: 4 s without the controls or the player's camera.
  EXPECT_TRUE(active("DropCutscene"));
  EXPECT_FALSE(active("PlayerCamera"));
  EXPECT_FALSE(active("PauseButton"));
  seconds(4.1f);
  EXPECT_FALSE(active("DropCutscene"));
  EXPECT_TRUE(active("PlayerCamera"));
  EXPECT_TRUE(active("PauseButton"));

  // Home: the first aid once more, then the last button.
  enter("Home");
  EXPECT_TRUE(interactable("FirstAidPanelButton"));
  EXPECT_FALSE(active("LastButton")) << "the first aid is not in the hand yet";
  // The first entry only made the first aid available again. A second entry with it in the hand is
  // what shows the last button.
  leave("Home");
  take(&game::inventory::firstaidpickbtn);
  enter("Home");
  ASSERT_TRUE(active("LastButton"));
  // A win shows one interstitial, so the difference in this counter tells how many times the level
  // was won.
  const int ads_before = local_ads->counts().interstitials_shown;
  step("13", [&] { press("LastButton"); });
  obj("Home")->get_component<game::lastmission>()->lastbtnn();
  EXPECT_EQ(local_ads->counts().interstitials_shown, ads_before + 1) << "won once";
  EXPECT_FALSE(active("FirstAidInHand"));
  EXPECT_FALSE(active("Bro1"));
  EXPECT_TRUE(active("Bro2"));
  EXPECT_TRUE(active("Bro3"));
  EXPECT_TRUE(active("LastCutscene"));
  seconds(1.1f);
  EXPECT_TRUE(active("LevelUpPopup"));
  // "13" is the eleventh completed objective, and the list has no others left open.
  EXPECT_EQ(lm->ObjectiveCompleted, lm->ObjectiveCount);
}

TEST_F(Morgue, TheLastStepWinsByItselfWhenItsObjectiveIsNotTheLast) {
  // A level whose objective list does not end on "13" still wins at the last button.
  lm->ObjectiveName = "elsewhere";
  // The last button needs only the first aid in the hand, so the rest of the chain is skipped.
  obj("FirstAidInHand")->set_active(true);
  enter("Home");
  const int ads_before = local_ads->counts().interstitials_shown;
  press("LastButton");
  seconds(1.1f);
  EXPECT_EQ(local_ads->counts().interstitials_shown, ads_before + 1);
  EXPECT_TRUE(active("LevelUpPopup"));
  EXPECT_TRUE(active("EventCamera"));
}

// --- The other doors -------------------------------------------------------------------------------

TEST_F(Morgue, TheMorgueDoorButtonGoesWhenAnythingElseComesIn) {
  enter("SideVolume");
  EXPECT_TRUE(active("SideDoorButton"));
  // The player is still inside when the cart comes in, so the button goes because of the new entry
  // and not because the player left.
  enter("SideVolume", "Cart");
  EXPECT_FALSE(active("SideDoorButton"));
  leave("SideVolume");
  enter("SideVolume");
  press("SideDoorButton");
  world.step();
  EXPECT_FALSE(active("SideDoorButton"));
  EXPECT_TRUE(animator("SideDoor").get_bool("close"));
  EXPECT_TRUE(active("SideDoorSound"));
  // Checking at 4.9 s and again at 5.1 s bounds the bed's delay from both sides.
  seconds(4.9f);
  EXPECT_FALSE(animator("SideBed").get_bool("close"));
  seconds(0.2f);
  EXPECT_FALSE(active("SideDoorSound"));
  EXPECT_TRUE(animator("SideBed").get_bool("close"));
}

TEST_F(Morgue, ADoorVolumeHoldsItsDoorOpenWhileSomethingIsInside) {
  auto* door = obj("GateVolume")->get_component<game::MainDoor>();
  EXPECT_EQ(door->MainDoorAnim.get(), &animator("Gate")) << "found on its parent";
  // The cart is used because this door opens for more than the player.
  enter("GateVolume", "Cart");
  EXPECT_EQ(animator("Gate").get_integer("MainDoor"), 2);
  leave("GateVolume", "Cart");
  // Leaving doesn't close the door at once: the value is still 2 after 2.9 s and back to 0 by 3.1
  // s.
  seconds(2.9f);
  EXPECT_EQ(animator("Gate").get_integer("MainDoor"), 2);
  seconds(0.2f);
  EXPECT_EQ(animator("Gate").get_integer("MainDoor"), 0);
}

}  // namespace
}  // namespace test

// --- The torch's beam on the screen ------------------------------------------------------------------

class TorchBeamTest : public test::WorldFixture {
 protected:
  TorchBeamTest() { game::register_all_classes(); }
};

// Alpha rises in a straight line with the charge, from 0.03 when empty to 0.22 when full. At half
// charge that is 0.03 + 0.5 * 0.19 = 0.125.
TEST_F(TorchBeamTest, TheBeamDimsWithTheBatteryAndHoldsWithoutOne) {
  auto* bar = make_with<eng::ui::Image>("BatteryBar");
  eng::GameObject* beam_object = make("Beam");
  auto* beam = beam_object->add_component<eng::ui::Image>();
  auto* torch = beam_object->add_component<game::TorchBeam>();
  torch->battery = bar;
  // The first pair spells out its type so that the plain braces after it can be read as the same
  // type.
  for (const auto& [fill, alpha] : {std::pair{1.0f, 0.22f}, {0.5f, 0.125f}, {0.0f, 0.03f}}) {
    bar->set_fill_amount(fill);
    frames(1);
    EXPECT_NEAR(beam->color.a, alpha, 1e-5f) << "battery at " << fill;
  }
  torch->battery = nullptr;
  // 0.5 lies outside the 0.03 to 0.22 that a battery can produce, so finding it unchanged shows
  // that the beam wrote nothing.
  beam->color.a = 0.5f;
  frames(1);
  EXPECT_FLOAT_EQ(beam->color.a, 0.5f) << "no battery bar: the beam is left alone";
}
