// The classes placed around the levels' chains, at work in the level scene:
// each test plays a level from its start button and goes where the piece is
// (the player or the vehicle put into its volume, its buttons tapped).
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "engine/platform/third_person.hpp"
#include "engine/ui/widgets.hpp"
#include "game/action/fight.hpp"
#include "tests/support/level_scene.hpp"

#include <string>

namespace {

// Drives placed pieces through the running level and reads their effect back from objects looked
// up by name. A test first picks its level with play_level, then sets pieces off through trigger
// volumes, button presses or switched objects, and reads active flags, materials, animator states
// and positions. A check straight after a press covers what the press does at once; one after
// frames or seconds covers what later updates do. Steps inside a test share one world, so a later
// step relies on the state the earlier ones left. When the body ends, TearDown goes through the
// log, so a warning provoked on purpose would fail the test too.
class PlacedInLevels : public test::LevelSceneFixture {
 protected:
  // Nothing placed writes an error or a warning on its way.
  void TearDown() override {
    // Runs after the test body and compares by severity, so it relies on the log levels being
    // ordered with Warning below the worse ones.
    for (const eng::LogLine& l : log.lines())
      EXPECT_LT(l.level, eng::LogLevel::Warning) << l.text;
  }
  PlacedInLevels() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {}

  // The preference is written before the level starts, so whatever reads it during the start
  // already finds n. Other preferences a level depends on, such as "char" for the surfer, have to
  // be set before this call for the same reason.
  void play_level(int n) {
    prefs.prefs().set_int("openlevel", n);
    start_level(n, 2);
  }
  eng::GameObject& player() { return *obj("Player"); }
  // Without a second argument the player is the one put into the volume; vehicles are passed in.
  // The count must be above zero, so a volume that nobody reacted to fails here. The assertion
  // leaves only this helper: the calling test carries on after a failure.
  void enter(const std::string& volume, eng::GameObject* who = nullptr) {
    ASSERT_GT(test::enter_trigger(world, who ? *who : player(), *obj(volume)), 0) << volume;
  }
  // The object must exist and carry a Renderer. Only a missing material is tolerated, and it reads
  // as an empty name.
  std::string material_of(const std::string& name) {
    eng::Material* m = obj(name)->get_component<eng::Renderer>()->shared_material();
    return m ? m->name : "";
  }
  bool controls_shown() { return canvas_on("PlayerControls"); }
  // This and animator below hand out references, so the named object and its component must both
  // exist.
  eng::ui::InputField& field(const std::string& name) { return *obj(name)->get_component<eng::ui::InputField>(); }
  eng::Animator& animator(const std::string& name) { return *obj(name)->get_component<eng::Animator>(); }
};

TEST_F(PlacedInLevels, TheSchoolPortalWantsTheAccessCodeAndTheAssignmentPointsBarDrains) {
  play_level(4);
  ASSERT_TRUE(controls_shown());
  enter("PortalDeskZone");
  frames(1);
  ASSERT_TRUE(active("PortalLogin"));
  EXPECT_FALSE(controls_shown());
  EXPECT_EQ(text_of("PortalGreeting"), "School portal. Your access code is on the school letter: 850461");
  // Wrong in the last digit only, so a near miss has to be refused as well. The login must stay
  // open beside the error.
  field("PortalCode").set_text("850460");
  press("PortalLogIn");
  EXPECT_TRUE(active("PortalError"));
  EXPECT_TRUE(active("PortalLogin"));
  press("PortalErrorOK");
  EXPECT_FALSE(active("PortalError"));
  field("PortalCode").set_text("850461");
  press("PortalLogIn");
  EXPECT_FALSE(active("PortalLogin"));
  ASSERT_TRUE(active("PortalHomework"));
  // Two frames go by so that controls handed back late by the closing login would show up while
  // the homework page is open.
  frames(2);
  EXPECT_FALSE(controls_shown()) << "the login kept the controls down while it was open";
  press("PortalHomeworkDone");
  frames(1);
  EXPECT_FALSE(active("PortalHomework"));
  EXPECT_TRUE(controls_shown());

  enter("AssignmentPoint");
  ASSERT_TRUE(active("AssignmentBoard"));
  EXPECT_FALSE(active("GuideArrow"));
  EXPECT_FALSE(controls_shown());
  frames(1);
  eng::ui::Image& bar = *obj("AssignmentReadBar")->get_component<eng::ui::Image>();
  // The first reading may lie between 0.28 and 0.32. Falling below 0.27 a second later therefore
  // means the bar really drained, and did not just start at the low end.
  EXPECT_NEAR(bar.fill_amount(), 0.3f, 0.02f);
  seconds(1.0f);
  EXPECT_LT(bar.fill_amount(), 0.27f);
  press("AssignmentGotIt");
  frames(1);
  EXPECT_FALSE(active("AssignmentBoard"));
  EXPECT_FALSE(active("AssignmentCube"));
  EXPECT_TRUE(active("GuideArrow"));
  EXPECT_TRUE(controls_shown());
}

TEST_F(PlacedInLevels, AtHomeTheMailIsReadOneAfterTheOtherTheRoomIsDecoratedAndTheBedroomDoorShut) {
  play_level(8);
  enter("HomeComputerZone");
  frames(1);
  ASSERT_TRUE(active("MailLogin"));
  field("MailCode").set_text("850461");
  press("MailLogIn");
  ASSERT_TRUE(active("MailBox"));
  press("MailOpen");
  EXPECT_FALSE(active("MailInbox"));
  ASSERT_TRUE(active("Mail1"));
  press("Mail1Next");
  frames(1);
  // The lookup also finds objects that are switched off, so null means the mail was removed from
  // the world and not merely hidden. The frame before it gives the removal time to take effect.
  EXPECT_EQ(obj("Mail1"), nullptr) << "a mail read is gone";
  ASSERT_TRUE(active("Mail2"));
  press("Mail2Next");
  frames(1);
  EXPECT_EQ(obj("Mail2"), nullptr);
  EXPECT_TRUE(active("Mail3"));
  press("MailClose");
  frames(1);
  EXPECT_FALSE(active("MailBox"));
  EXPECT_TRUE(controls_shown());

  press("DecorateHome");
  frames(1);
  ASSERT_TRUE(active("WallQuestion"));
  EXPECT_FALSE(controls_shown()) << "the question takes the controls";
  press("WallYes");
  ASSERT_TRUE(active("WallColours"));
  press("WallPurple");
  // The wall and the lit lamp take the same material name, so each object is read by itself after
  // its own button.
  EXPECT_EQ(material_of("LivingRoomWall"), "Paint");
  press("LampOn");
  EXPECT_EQ(material_of("LivingRoomLamp"), "Paint");
  press("LampOff");
  EXPECT_EQ(material_of("LivingRoomLamp"), "Metal");
  press("WallDone");
  ASSERT_TRUE(active("SofaQuestion"));
  press("SofaYes");
  ASSERT_TRUE(active("SofaChoices"));
  press("SofaRed");
  EXPECT_EQ(material_of("Sofa"), "CarPaint");
  // Taken before the button goes down, as the slide is measured from here: five frames at 0.2 make
  // 1.0 towards lower x. Another number of frames held would need another expected distance.
  const float x = obj("Sofa")->transform().position().x;
  const eng::Vec2 slide = obj("SofaSlide")->get_component<eng::ui::RectTransform>()->screen_rect().center();
  es->pointer_down(slide);
  frames(5);
  es->pointer_up(slide);
  EXPECT_NEAR(obj("Sofa")->transform().position().x, x - 1.0f, 1e-3f) << "0.2 a frame while held";
  press("SofaDone");
  frames(1);
  EXPECT_FALSE(active("SofaChoices"));
  EXPECT_TRUE(controls_shown());

  enter("BedroomDoorZone");
  ASSERT_TRUE(active("ShutBedroomDoor"));
  EXPECT_FALSE(controls_shown());
  press("ShutBedroomDoor");
  frames(1);
  EXPECT_TRUE(animator("BedroomDoor").current_state().is_name("Shut")) << "the trigger swings the door shut";
  EXPECT_TRUE(obj("BedroomDoor")->get_component<eng::AudioSource>()->is_playing());
  EXPECT_FALSE(active("BedroomDoorZone"));
  EXPECT_FALSE(active("ShutBedroomDoor"));
  EXPECT_TRUE(controls_shown());
}

TEST_F(PlacedInLevels, ThePartyWardrobeHoldsTheLevelAndTheDancerStandsStillOnTheFloor) {
  play_level(7);
  press("OutfitsButton");
  ASSERT_TRUE(active("WardrobePanel"));
  // No frame runs between the press and this check, so the press itself must stop the clock. Exact
  // comparison works because the scale is assigned, not accumulated.
  EXPECT_EQ(world.time().time_scale, 0.0f);
  EXPECT_FALSE(active("TasksButton"));
  press("PartyShirt");
  EXPECT_EQ(material_of("PlayerBody"), "Shirt");
  press("SportsTop");
  EXPECT_EQ(material_of("GirlBody"), "CoachShirt");
  press("WardrobeDone");
  EXPECT_FALSE(active("WardrobePanel"));
  EXPECT_EQ(world.time().time_scale, 1.0f);
  EXPECT_TRUE(active("TasksButton"));
  // Closed with its cross: the panel goes and the level goes on.
  press("OutfitsButton");
  press("WardrobeClose");
  EXPECT_FALSE(active("WardrobePanel"));
  EXPECT_EQ(world.time().time_scale, 1.0f);
  EXPECT_TRUE(active("OutfitsButton"));
  EXPECT_TRUE(active("TasksButton"));

  auto* walker = player().get_component<eng::ThirdPersonBehaviourManager>();
  // Makes sure the manager is still on after the wardrobe steps, so that finding it off below can
  // only come from the dance floor's volume.
  ASSERT_TRUE(walker->enabled());
  enter("DanceFloorStop");
  EXPECT_FALSE(walker->enabled());
}

TEST_F(PlacedInLevels, TheCampKitIsWornFromTheStartAndChangedByItsButtons) {
  play_level(5);
  // Read before any kit button is pressed: this is the kit the level itself puts on.
  EXPECT_EQ(material_of("PlayerBody"), "Danger");
  press("KitBlue");
  frames(1);
  EXPECT_EQ(material_of("PlayerBody"), "Water");
  EXPECT_EQ(material_of("GirlBody"), "Water");
  press("KitGreen");
  frames(1);
  EXPECT_EQ(material_of("PlayerBody"), "Hedge");
}

TEST_F(PlacedInLevels, TheGymsPunchBagFillsItsBarTheKitIsPutOnAndTheSweatbandIsWornThere) {
  play_level(1);
  EXPECT_TRUE(active("Sweatband"));
  EXPECT_FALSE(active("Cap"));
  eng::ui::Image& bar = *obj("PunchBar")->get_component<eng::ui::Image>();
  enter("PunchBagZone");
  // The player has to leave before the second enter counts as a new bump. Two bumps at 0.15 make
  // 0.3, and the narrow tolerance would catch a bump that was missed or counted twice.
  ASSERT_GT(test::leave_trigger(world, player(), *obj("PunchBagZone")), 0);
  enter("PunchBagZone");
  EXPECT_NEAR(bar.fill_amount(), 0.3f, 0.005f) << "0.15 a bump";

  ASSERT_TRUE(controls_shown());
  press("GymKitButton");
  EXPECT_FALSE(active("GymKitButton"));
  EXPECT_FALSE(controls_shown()) << "the kit panel takes the stick and the pause button away while it is up";
  press("WearGymKit");
  EXPECT_EQ(material_of("PlayerBody"), "CoachShirt");
  press("CloseGymKit");
  EXPECT_FALSE(active("GymKitPanel"));
  EXPECT_TRUE(active("GymKitButton"));
  EXPECT_TRUE(controls_shown());
}

TEST_F(PlacedInLevels, OnTheSchoolRunTheClutterGoesThePointerFindsTheSchoolAndTheGateOpensForTheCar) {
  play_level(2);
  EXPECT_TRUE(active("Cap")) << "every level but the gym's: the cap";
  EXPECT_FALSE(active("Sweatband"));
  eng::Transform& pointer = obj("SchoolPointer")->transform();
  const eng::Vec3 to = obj("Sister")->transform().position() - pointer.position();
  // Dividing by the length leaves the cosine of the angle between the pointer's forward and the
  // way to the sister. Above 0.99 means within about 8 degrees.
  EXPECT_GT(eng::math::dot(pointer.forward(), to) / eng::math::length(to), 0.99f);

  eng::GameObject& car = *obj("Car");
  enter("LeaveTheGarage", &car);
  // Still there at the moment the car enters and gone 0.6 seconds later: the clutter is cleared
  // after a delay, not by the trigger at once.
  EXPECT_TRUE(active("GarageClutter"));
  seconds(0.6f);
  EXPECT_FALSE(active("GarageClutter"));
  // Both wings are measured before the zone is entered, since the checks further down compare
  // against their closed places.
  const float left_x = obj("SchoolGateLeft")->transform().position().x;
  const float right_x = obj("SchoolGateRight")->transform().position().x;
  enter("SchoolGateZone", &car);
  frames(1);
  EXPECT_TRUE(animator("SchoolGateLeft").current_state().is_name("Open")) << "the trigger opens the gates";
  EXPECT_TRUE(animator("SchoolGateRight").current_state().is_name("Open"));
  // Both wings swing about their outer edges into the school's side and stay
  // open, out of the way of the bay behind them.
  seconds(1.5f);
  world.prepare_draw();  // the wings are only seen: posed as the window poses them before it draws
  // The left wing ends 1.5 lower in x and the right one 1.5 higher, so they part instead of
  // swinging the same way.
  EXPECT_NEAR(obj("SchoolGateLeft")->transform().position().x, left_x - 1.5f, 1e-3f);
  EXPECT_NEAR(obj("SchoolGateRight")->transform().position().x, right_x + 1.5f, 1e-3f);
  EXPECT_GT(obj("SchoolGateLeft")->transform().position().z, 81.0f);
  EXPECT_GT(obj("SchoolGateRight")->transform().position().z, 81.0f);
}

TEST_F(PlacedInLevels, TheBogHoldsThePlayerFastAndItsBankLetsThemGo) {
  play_level(3);
  auto* walker = player().get_component<eng::ThirdPersonBehaviourManager>();
  enter("Bog");
  // Read with no frame in between, so entering the bog must itself have put the player on this
  // spot.
  const eng::Vec3 at = player().transform().position();
  EXPECT_NEAR(at.x, 11.0f, 1e-3f);
  EXPECT_NEAR(at.z, 34.0f, 1e-3f);
  EXPECT_FALSE(walker->enabled());
  // Nothing is pressed and no volume is left here; the manager has to come back on by itself.
  play_until([&] { return walker->enabled(); }, 2.0f);
}

TEST_F(PlacedInLevels, TheBossShowsAtTheHideoutWindowAndTheFightPlaysOnThePlayersFigure) {
  play_level(9);
  enter("HideoutZone");
  EXPECT_FALSE(active("WindowThug"));
  EXPECT_TRUE(active("WindowBoss"));
  ASSERT_NE(animator("HideoutFigure").get_avatar(), nullptr);
  EXPECT_EQ(animator("HideoutFigure").get_avatar()->name, "BoyAvatar");

  // The fight button's press (the fight panel comes up in the lane): the
  // hook plays on the player's own figure, and its clip's events run the
  // fight that follows the player (the combo ends and resets).
  obj("SitInCar")->set_active(true);
  // Invoking the click runs the button's listeners directly, so its panel need not be on screen
  // for a pointer to hit.
  obj("FightButton")->get_component<eng::ui::Button>()->onClick.invoke();
  // It was switched on just above, so finding it off shows that the button did it.
  EXPECT_FALSE(active("SitInCar"));
  eng::Animator& moves = *player().get_component<eng::Animator>();
  EXPECT_TRUE(moves.current_state(0).is_name("KB_p_DoubleHooks"));
  const auto* fighting = obj("Fighter")->get_component<game::fight>();
  EXPECT_EQ(fighting->combostep, 1);
  // The hit volume may be on for only part of the combo, so the wait's condition also samples it
  // and keeps the first sighting. The wait itself ends when combostep falls from 1 back to 0.
  bool blow = false;
  play_until([&] {
    blow = blow || obj("AttackCube0")->active_self();
    return fighting->combostep == 0;
  }, 2.0f);
  EXPECT_TRUE(blow) << "the hook's blow switched the hit volumes on";

  // Knocked out: down on the action layer for good, blows landing or not.
  player().get_component<eng::Animator>()->play("KB_KO_Head");
  // The index is checked before use because it picks the layer whose state is read. The state is
  // read once at the start and again four seconds later, with a damage trigger sent after the
  // first second.
  const int action = moves.layer_index("Action");
  ASSERT_GE(action, 0);
  EXPECT_TRUE(moves.current_state(action).is_name("KB_KO_Head"));
  seconds(1.0f);
  moves.set_trigger("damage");
  seconds(3.0f);
  EXPECT_TRUE(moves.current_state(action).is_name("KB_KO_Head"));
  world.prepare_draw();  // the figure posed, as the window does before it draws
  const eng::Transform* hips = nullptr;
  // Other figures may have joints called Hips too, so a lookup by name is not enough. This takes
  // an active one whose third parent is the player, testing each parent for null before climbing
  // on.
  for (eng::GameObject* o : world.objects())
    if (o->name == "Hips" && o->active_in_hierarchy() && o->transform().parent() &&
        o->transform().parent()->parent() && o->transform().parent()->parent()->parent() == &player().transform())
      hips = &o->transform();
  ASSERT_NE(hips, nullptr);
  EXPECT_LT(hips->local_position().y, 0.4f) << "lying down";
}

// The surfer on the board is the chosen character in the outfit.
TEST_F(PlacedInLevels, TheSurferIsTheChosenCharacter) {
  prefs.prefs().set_int("char", 1);
  play_level(10);
  EXPECT_TRUE(active("SurferGirl"));
  EXPECT_FALSE(active("SurferBoy"));
  // Having the girl's model shown is not enough: her animator must also have found joints to move,
  // or she would stand unposed.
  const eng::Animator& surfer = *obj("SurferModel")->get_component<eng::Animator>();
  EXPECT_GT(surfer.bound_channel_count(), 10) << "the girl's joints are bound";
}

TEST_F(PlacedInLevels, TheStationDoorReleasesTheEngineAndTheCannonKeepsTheDrivingPanelDown) {
  play_level(11);
  eng::GameObject& engine = *obj("FireEngine");
  eng::Rigidbody& body = *engine.get_component<eng::Rigidbody>();
  // A drag that is plainly not zero, so the zero read later must have been written by the station
  // door and cannot be a value that was there all along.
  body.drag = 5.0f;
  enter("StationDoorBay", &engine);
  frames(2);
  EXPECT_TRUE(active("BayCanvas"));
  // The clear sign's image marks the end of the bay's wait; one more frame is run before the drag
  // is read.
  play_until([&] { return obj("BayClear")->get_component<eng::ui::Image>()->enabled(); }, 2.0f);
  frames(1);
  EXPECT_EQ(body.drag, 0.0f) << "released";
  ASSERT_GT(test::leave_trigger(world, engine, *obj("StationDoorBay")), 0);
  EXPECT_FALSE(active("BayCanvas"));

  obj("VehicleControls")->set_active(true);
  obj("CannonMode")->set_active(true);
  frames(1);
  EXPECT_FALSE(active("VehicleControls"));
  // Switched on again while the cannon is still manned: a panel put down just once, when the
  // cannon came on, would stay up here.
  obj("VehicleControls")->set_active(true);
  frames(1);
  EXPECT_FALSE(active("VehicleControls")) << "every frame while the cannon is manned";
  obj("CannonMode")->set_active(false);
  // The same push with the cannon off is the counter-check: now the panel must stay up.
  obj("VehicleControls")->set_active(true);
  frames(1);
  EXPECT_TRUE(active("VehicleControls"));

  // The look back: the stick goes for a second.
  press("LookBack");
  EXPECT_FALSE(active("VehicleStick"));
  // Just past the one second, so the stick should be back with a little to spare.
  seconds(1.1f);
  EXPECT_TRUE(active("VehicleStick"));
}

TEST_F(PlacedInLevels, TheSurfRunHidesAndLocksThePointer) {
  play_level(10);
  // No input is sent first, so both settings must come from starting the level.
  EXPECT_FALSE(input->cursor_visible());
  EXPECT_EQ(input->cursor_lock(), eng::CursorLock::Locked);
}

}  // namespace

namespace {

// Level 6's airport is built when the level is on, and only then: its glass
// front onto the apron and the plane are solid, the way right through the
// open wall to the restricted zone stays clear, and the lanes stay open.
TEST_F(PlacedInLevels, TheAirportIsBuiltForLevelSixSolidWhereNobodyShouldPass) {
  // Level 5 is loaded first in the same world, so the missing glass front shows that the airport
  // belongs to level 6 and not to the shared scene.
  play_level(5);
  EXPECT_EQ(obj("GlassFront"), nullptr) << "another level's load does not make it";
  play_level(6);
  ASSERT_NE(obj("GlassFront"), nullptr);
  ASSERT_NE(obj("Fuselage"), nullptr);
  struct Ray {
    eng::Vec3 from, dir;
    float distance;
    const char* hits;  // null: nothing solid on the way
  };
  // Each ray starts beyond whatever would stop it too early: the plane's starts at z 50, behind
  // the glass. The third and fourth join into one path, 12 along x and then from z 1 to 21. The
  // last one ends at z 41.5, short of the desk.
  const Ray rays[] = {
      {{0, 1, 44}, {0, 0, 1}, 20, "GlassFront"},  // past the desk, towards the apron
      {{6, 3, 50}, {0, 0, 1}, 20, "Fuselage"},    // past the glass, at the plane's nose
      {{0, 1, 1}, {1, 0, 0}, 12, nullptr},        // right from the start, out to the restricted zone
      {{12, 1, 1}, {0, 0, 1}, 20, nullptr},       // and up to it
      {{0, 1, 0.5f}, {0, 0, 1}, 41, nullptr},     // the lanes to the desk
  };
  for (const Ray& r : rays) {
    SCOPED_TRACE(r.hits ? r.hits : "clear");
    eng::RaycastHit hit;
    // The hit is filled in for a blocked ray, so the collider is read only when blocked is true,
    // also in the failure message below.
    const bool blocked = physics->raycast(r.from, r.dir, r.distance, eng::kDefaultRaycastLayers, hit);
    if (r.hits) {
      ASSERT_TRUE(blocked);
      EXPECT_EQ(hit.collider->game_object().name, r.hits);
    } else {
      EXPECT_FALSE(blocked) << "blocked by " << (blocked ? hit.collider->game_object().path() : "");
    }
  }
}

}  // namespace
