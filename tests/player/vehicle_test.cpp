// The vehicle stand-in, the boarding figures, the control panels, the drag
// volumes, the release bay and the vehicle props, each in a bare world.
// (The winning parking bay, which talks to the level's managers, is played
// on the vehicle test level in vehicle_level_test.cpp.)
#include "tests/player/player_fixture.hpp"

#include "engine/anim/animation.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "game/action/car_chase.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/cameras.hpp"
#include "game/player/joystick.hpp"
#include "game/player/vehicle.hpp"
#include "game/player/vehicle_props.hpp"
#include "tests/support/hud_controls.hpp"

#include <functional>
#include <map>

namespace {

// Tests here drive the car through the named controls of the touch layer. An axis keeps its value
// until the test sets it again, so a throttle set once acts through all the steps that follow.
// Timers are checked by running frames and looking at the state after each one.
class Vehicle : public test::PlayerFixture {
 protected:
  // The player's car: a dynamic body without gravity that cannot tip over,
  // with the drive on it, standing at `at` facing +z.
  game::VehicleController* car(const eng::Vec3& at = eng::Vec3(0.0f)) {
    eng::GameObject* o = make("Car");
    // The volumes in these tests tell the car from the player on foot by this tag.
    o->set_tag("PlayerVehicle");
    o->transform().set_position(at);
    // The body goes on before the controller, because nothing here assigns the controller's body
    // field and the tests read it straight away.
    eng::Rigidbody* rb = body_on(*o);
    // Yaw is the one rotation left free, which steering needs. With gravity off and the height
    // frozen the car needs no ground under it.
    rb->constraints = eng::constraints::kFreezePositionY | eng::constraints::kFreezeRotationX |
                      eng::constraints::kFreezeRotationZ;
    o->add_component<eng::BoxCollider>()->size = eng::Vec3(2.0f, 1.5f, 4.0f);
    auto* drive = o->add_component<game::VehicleController>();
    // A car whose engine is off ignores the throttle, so it is handed out running. A test that
    // needs it off must stop it first.
    drive->StartEngine();
    return drive;
  }
  eng::Rigidbody& body(game::VehicleController& c) { return *c.body; }
  // Records the first time (from now) each probe held.
  std::map<std::string, double> timeline(float seconds, const std::map<std::string, std::function<bool()>>& probes) {
    // A probe that never held has no entry, and reading it with operator[] gives 0.0. A check for
    // a time well above zero therefore fails for an event that never came.
    std::map<std::string, double> first;
    const double from = now();
    auto sample = [&] {
      for (const auto& [name, holds] : probes)
        if (!first.count(name) && holds()) first[name] = now() - from;
    };
    // Sampling before the first frame records 0.0 for a probe that already holds, which exposes an
    // event that came too early.
    sample();
    // The last frame may end a little past the limit and is still sampled.
    while (now() - from < seconds) {
      frames(1);
      sample();
    }
    return first;
  }
};

// States are seen at frame ends, so a measured time can be off by one frame of 1/60 s. The extra
// 1e-4 absorbs rounding in the clock.
constexpr double kFrame = 1.0 / 60.0 + 1e-4;

// --- The vehicle stand-in ----------------------------------------------------------------

TEST_F(Vehicle, ThrottleDrivesItUpToTopSpeedAndTheBrakeStopsIt) {
  game::VehicleController& c = *car();
  set_axis("Throttle", 1.0f);
  world.step_seconds(1.0f);
  EXPECT_NEAR(c.forward_speed(), 6.0f, 0.15f) << "6 m/s² at full throttle";
  world.step_seconds(4.0f);
  // Five seconds at 6 m/s² would give 30 m/s, so matching maxSpeed shows that the speed is capped.
  EXPECT_NEAR(c.forward_speed(), c.maxSpeed, 1e-3f);
  EXPECT_NEAR(c.transform().position().x, 0.0f, 1e-3f) << "straight ahead";
  // Steering turns it right and the velocity follows its heading (no slip).
  set_axis("Steer", 1.0f);
  world.step_seconds(1.0f);
  // Full steering for one second turns the car by about 60 degrees, and a right turn counts as
  // positive yaw.
  EXPECT_NEAR(c.transform().euler_angles().y, 60.0f, 2.0f);
  const eng::Vec3 v = body(c).velocity();
  EXPECT_NEAR(eng::math::angle(v, c.transform().forward()), 0.0f, 2.0f);
  set_axis("Steer", 0.0f);
  // The brake, held, brings it to rest at 12 m/s².
  set_axis("Throttle", 0.0f);
  tc().press("Brake");
  world.step_seconds(1.0f);
  // One second at 12 m/s² leaves about 4 m/s of a top speed of 16. The next half second could take
  // off 6 more, so the check after it also shows that the brake ends at zero and does not push the
  // car backwards.
  EXPECT_NEAR(c.forward_speed(), 4.0f, 0.3f);
  world.step_seconds(0.5f);
  EXPECT_NEAR(c.forward_speed(), 0.0f, 1e-3f);
  tc().release("Brake");
  // Reversing.
  set_axis("Throttle", -1.0f);
  world.step_seconds(2.0f);
  // Two seconds of full reverse are enough to reach the limit. The speed is signed along the
  // heading, hence the minus.
  EXPECT_NEAR(c.forward_speed(), -c.reverseSpeed, 1e-3f);
}

TEST_F(Vehicle, BrakingDragsStopItUnderFullThrottleAndLowDragsLetItRun) {
  struct Case {
    float drag;
    bool stops;
  };
  // The drags lie far to either side of the point where the car counts as held. 20, 100 and 0.05
  // are values that the drag volumes and carstop set elsewhere in these tests.
  const Case cases[] = {{20.0f, true}, {100.0f, true}, {0.05f, false}, {0.0f, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "drag " << k.drag);
    game::VehicleController& c = *car(eng::Vec3(0.0f));
    set_axis("Throttle", 1.0f);
    world.step_seconds(2.0f);
    // Two seconds at 6 m/s² give about 12 m/s, so the drag meets a car that is really moving.
    ASSERT_GT(c.forward_speed(), 11.0f);
    body(c).drag = k.drag;
    world.step_seconds(1.0f);
    if (k.stops) {
      EXPECT_TRUE(c.held());
      // Plain damping against a held throttle would settle at a slow creep, about 6 / 20 = 0.3 m/s
      // for a drag of 20. The limit of 0.01 rules that out, so the drive itself has to give way
      // while the car is held.
      EXPECT_LT(c.forward_speed(), 0.01f) << "still creeping with the throttle held";
      const float z = c.transform().position().z;
      world.step_seconds(2.0f);
      EXPECT_NEAR(c.transform().position().z, z, 0.01f) << "it stays put";
      // Released, the same throttle takes it away again.
      body(c).drag = 0.0f;
      world.step_seconds(1.0f);
      EXPECT_GT(c.forward_speed(), 5.0f);
    } else {
      EXPECT_FALSE(c.held());
      // Three seconds of throttle would reach 18 m/s and are capped at 16. The factor of 0.9
      // leaves room for what the small drag takes away.
      EXPECT_GT(c.forward_speed(), 16.0f * 0.9f);
    }
    // The next round places its car at the same origin, and the throttle belongs to the shared
    // control layer, so both are cleared before it begins.
    world.destroy(&c.game_object());
    set_axis("Throttle", 0.0f);
    frames(1);
  }
}

TEST_F(Vehicle, WithTheEngineOffItIgnoresTheControlsAndComesToRest) {
  game::VehicleController& c = *car();
  set_axis("Throttle", 1.0f);
  world.step_seconds(1.0f);
  // The throttle stays at full from here on, so the standstill shows that a stopped engine ignores
  // it.
  c.StopEngine();
  world.step_seconds(1.0f);
  EXPECT_EQ(c.forward_speed(), 0.0f);
  const eng::Vec3 at = c.transform().position();
  world.step_seconds(1.0f);
  EXPECT_TRUE(near(c.transform().position(), at));
}

// --- Boarding figures --------------------------------------------------------------------

TEST_F(Vehicle, LeavingWithinASecondOfBoardingEndsWithTheDriverHidden) {
  auto* d = make("Car")->add_component<game::driver>();
  eng::GameObject* figure = make("DriverDummy");
  figure->set_active(false);
  d->driverdummy = figure;
  // Boarding starts a one-second wait before the figure appears. Leaving after half of it does not
  // cancel that wait, so both routines run side by side.
  d->sitcar();
  frames(30);  // half a second
  d->outofcar();
  EXPECT_FALSE(figure->active_self()) << "hidden at once";
  EXPECT_TRUE(log.contains("driverexit"));
  bool shown = false;
  // A value of -1 marks an event not seen yet, and it fails the checks below if the event never
  // comes.
  double shown_at = -1.0, hidden_again_at = -1.0;
  const double pressed = now();
  for (int i = 0; i < 120; ++i) {
    frames(1);
    if (!shown && figure->active_self()) {
      shown = true;
      shown_at = now() - pressed;
    }
    // The figure is already hidden when the loop starts, so hiding counts only after it has been
    // shown once.
    if (shown && hidden_again_at < 0 && !figure->active_self()) hidden_again_at = now() - pressed;
  }
  EXPECT_NEAR(shown_at, 0.5, kFrame) << "the boarding routine shows it when its second runs out";
  EXPECT_NEAR(hidden_again_at, 1.0, kFrame) << "and the leaving routine hides it again";
  EXPECT_FALSE(figure->active_self());
}

TEST_F(Vehicle, BoardingActsOnTheVehicleOnWhenTheLevelStarts) {
  // Level 2's car under its switched-off root, and the van of the level played.
  eng::GameObject* other_level = make("Level2");
  // The car below this root stays active itself but is off in the hierarchy. Boarding has to go by
  // that to pass it over.
  other_level->set_active(false);
  auto vehicle = [&](const char* name, eng::GameObject* under) {
    game::VehicleController* v = car();
    // car() hands out a running vehicle. Stopping it here means that a running engine later on can
    // come only from GetIn.
    v->StopEngine();
    v->game_object().name = name;
    if (under) v->transform().set_parent(&under->transform());
    eng::GameObject* point = make(std::string(name) + "CameraPoint", &v->game_object());
    v->cameraPoint = &point->transform();
    eng::GameObject* figure = make(std::string(name) + "Driver", &v->game_object());
    figure->set_active(false);
    v->game_object().add_component<game::driver>()->driverdummy = figure;
    return v;
  };
  game::VehicleController* car2 = vehicle("Car", other_level);
  game::VehicleController* van = vehicle("Van", nullptr);
  eng::GameObject* managers = make("LevelManager");
  managers->set_active(false);  // stands in for the level's manager: its start is not wanted here
  // The instance is set by hand because the manager's object is inactive. Boarding reads and
  // changes the player's state through it.
  game::LevelManager::instance = managers->add_component<game::LevelManager>();
  eng::GameObject* cam = make("VehiclesCamera");
  cam->set_active(false);
  auto* boarding = make("VehicleBoarding")->add_component<game::VehicleBoarding>();
  boarding->vehicleCamera = cam->add_component<game::CameraLag>();
  // Boarding chooses its vehicle and ties the camera to it when it starts, so a frame must run
  // before the references are checked or GetIn is called.
  frames(1);

  EXPECT_EQ(boarding->vehicle.get(), van);
  EXPECT_EQ(boarding->vehicleCamera->attach.get(), van->cameraPoint.get());
  EXPECT_EQ(boarding->vehicleCamera->target.get(), &van->transform());
  boarding->GetIn();
  EXPECT_EQ(game::LevelManager::instance->PlayerCurrentState, game::PlayerState::onRide);
  EXPECT_TRUE(van->engineOn);
  EXPECT_FALSE(car2->engineOn);
  // The driver appears one second after boarding, which is 60 frames, and one more allows for
  // rounding.
  frames(61);
  EXPECT_TRUE(van->transform().find("VanDriver")->game_object().active_self()) << "a second after boarding";
  boarding->GetOut();
  EXPECT_EQ(game::LevelManager::instance->PlayerCurrentState, game::PlayerState::onFoot);
  EXPECT_FALSE(van->engineOn);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u);
  // The instance is a static pointer to an object of this test's world, so it is cleared before
  // that world goes and the next test begins.
  game::LevelManager::instance = nullptr;
}

TEST_F(Vehicle, BoardingInALevelWithoutAVehicleSaysSo) {
  eng::GameObject* managers = make("LevelManager");
  managers->set_active(false);
  game::LevelManager::instance = managers->add_component<game::LevelManager>();
  auto* boarding = make("VehicleBoarding")->add_component<game::VehicleBoarding>();
  frames(1);
  boarding->GetIn();
  // GetIn finds no vehicle here, so it must leave the player's state as it was and report the
  // reason once.
  EXPECT_EQ(game::LevelManager::instance->PlayerCurrentState, game::PlayerState::onFoot);
  EXPECT_EQ(log.count_containing("the level has no vehicle"), 1u);
  game::LevelManager::instance = nullptr;
}

TEST_F(Vehicle, PassengersComeAndGoTwoSecondsAfterThePress) {
  auto* r = make("Car")->add_component<game::ride>();
  eng::GameObject* riders[4];
  for (int i = 0; i < 4; ++i) {
    riders[i] = make("Rider" + std::to_string(i));
    riders[i]->set_active(false);
  }
  r->riderdummy = riders[0];
  r->riderdummy2 = riders[1];
  r->riderdummy3 = riders[2];
  r->riderdummy4 = riders[3];
  r->onride();
  // The probes share the four figures: this one watches the first and the last, the one for
  // leaving watches the middle two. Had the middle two never been shown, they would count as
  // hidden at 0.0 and fail the later check, so all four are covered both ways.
  auto t = timeline(2.5f, {{"shown", [&] { return riders[0]->active_self() && riders[3]->active_self(); }}});
  EXPECT_NEAR(t["shown"], 2.0, kFrame);
  r->offride();
  t = timeline(2.5f, {{"hidden", [&] { return !riders[1]->active_self() && !riders[2]->active_self(); }}});
  EXPECT_NEAR(t["hidden"], 2.0, kFrame);
}

TEST_F(Vehicle, TheDoorOpensForThePlayerOnFootOnly) {
  eng::GameObject* door = make("Door");
  eng::Animator& anim = animator_on(*door);
  eng::GameObject* v = volume("DoorVolume");
  v->add_component<game::cardooropen>()->dummy = door;
  eng::GameObject* vehicle = visitor("Car", "PlayerVehicle");
  // The car goes in first, while the trigger is still unset. After the player's visit the trigger
  // could no longer show whether the car had set it.
  enter(*vehicle, *v);
  EXPECT_FALSE(trigger_set(anim, "carin"));
  eng::GameObject* player = visitor("Player", "Player");
  enter(*player, *v);
  EXPECT_TRUE(trigger_set(anim, "carin"));
}

// --- Control panels ------------------------------------------------------------------------

TEST_F(Vehicle, ControlPanelsHideAndComeBack) {
  eng::GameObject* panel = make("VehicleControls");
  auto* off = make("Switch")->add_component<game::controlsoff>();
  off->vcontrols = panel;
  off->stoplz();
  off->nostop();
  off->btncontrols();
  EXPECT_FALSE(panel->active_self());
  // No frame runs between the calls above and this line, so the time counts from the press itself.
  auto t = timeline(1.5f, {{"back", [&] { return panel->active_self(); }}});
  EXPECT_NEAR(t["back"], 1.0, kFrame);

  // vcontroloff keeps its panel hidden every frame.
  eng::GameObject* other = make("OtherPanel");
  eng::GameObject* keeper = volume("Keeper");
  keeper->add_component<game::vcontroloff>()->cont = other;
  frames(1);
  EXPECT_FALSE(other->active_self());
  other->set_active(true);
  frames(1);
  EXPECT_FALSE(other->active_self());

  // ControlsShift shows and hides the sit-in button.
  eng::GameObject* sit = make("SitIn");
  auto* shift = make("Shift")->add_component<game::ControlsShift>();
  shift->SitIn = sit->add_component<eng::ui::Button>();
  // ControlsShift holds the Button component, but it switches the whole object that carries it.
  shift->HideButton();
  EXPECT_FALSE(sit->active_self());
  shift->ShowButton();
  EXPECT_TRUE(sit->active_self());
}

TEST_F(Vehicle, OnFootControlsStayHiddenUnderControloffAndComeBackAfterOffcontroll) {
  // The HUD manager's controls, as the level's HUD has them.
  test::HudControls controls(world);
  game::HUD_PopupManager* hud = controls.hud;
  auto shown = [&] { return controls.shown(); };

  // Both classes hide the controls when they start. They differ once something shows the controls
  // again: offcontroll leaves them alone, while controloff hides them on the next frame.
  struct Case {
    const char* cls;
    bool hidden_again;  // after the controls were given back, on the next frame
  };
  for (const Case& c : {Case{"offcontroll", false}, Case{"controloff", true}}) {
    SCOPED_TRACE(c.cls);
    hud->onshowcontrol();
    eng::GameObject* holder = make(c.cls);
    // The object is built by its registered name, as a scene would do it. The fixture registers
    // the classes first, and a name must be registered because the result of find is used
    // directly.
    eng::Registry::global().find(c.cls)->create(*holder);
    frames(1);
    EXPECT_FALSE(shown()) << "hidden when it starts";
    hud->onshowcontrol();
    frames(1);
    EXPECT_EQ(!shown(), c.hidden_again);
    // The holder has to go before the next round, or a controloff would keep hiding the controls.
    world.destroy(holder);
    frames(1);
    hud->onshowcontrol();
    frames(1);
    EXPECT_TRUE(shown()) << "gone, it hides nothing";
  }
}

TEST_F(Vehicle, PedalHoldsItsButtonWhilePressedAndLetsGoWhenItGoes) {
  eng::GameObject* o = make("BrakePedal");
  auto* pedal = o->add_component<game::VehiclePedal>();
  eng::ui::PointerEventData e;
  // The handlers are called directly, so an empty event will do. Each check waits a frame for the
  // press or release to reach the button's state.
  pedal->on_pointer_down(e);
  frames(1);
  EXPECT_TRUE(tc().button("Brake"));
  frames(3);
  EXPECT_TRUE(tc().button("Brake")) << "held while the pointer stays";
  pedal->on_pointer_up(e);
  frames(1);
  EXPECT_FALSE(tc().button("Brake"));
  pedal->on_pointer_down(e);
  frames(1);
  // No pointer-up follows here, so the pedal has to let go of the button itself when it is
  // switched off.
  o->set_active(false);
  frames(1);
  EXPECT_FALSE(tc().button("Brake")) << "a hidden pedal does not keep braking";
}

// --- Drag volumes ---------------------------------------------------------------------------

TEST_F(Vehicle, RigiBrakesTheVehicleForASecondAndIgnoresThePlayerOnFoot) {
  // The car stands 40 units from the volume, so the two do not touch until enter() brings them
  // together.
  game::VehicleController& c = *car(eng::Vec3(0, 0, -20));
  eng::Rigidbody& rb = body(c);
  eng::GameObject* v = volume("Rigi", eng::Vec3(0, 0, 20));
  auto* stop = v->add_component<game::rigi>();
  stop->rb = &rb;
  frames(1);
  EXPECT_TRUE(stop->a);

  eng::GameObject* walker = visitor("Player", "Player");
  enter(*walker, *v);
  // The wait is longer than the one-second hold, so a delayed change to the drag would show as
  // well.
  world.step_seconds(1.5f);
  EXPECT_EQ(rb.drag, 0.0f) << "the on-foot player changes nothing";
  rb.drag = 0.0f;

  enter(c.game_object(), *v);
  EXPECT_EQ(rb.drag, 20.0f);
  auto t = timeline(1.5f, {{"released", [&] { return rb.drag == 0.0f; }}});
  // The extra 0.02 is one physics step: entering already runs physics before the timing begins, so
  // the release can seem that much early.
  EXPECT_NEAR(t["released"], 1.0, 0.02 + kFrame);

  // The operation brakes too; rigizero releases on entry and by its operation.
  stop->stop();
  EXPECT_EQ(rb.drag, 20.0f);
  eng::GameObject* z = volume("RigiZero", eng::Vec3(40, 0, 0));
  auto* zero = z->add_component<game::rigizero>();
  zero->rb = &rb;
  enter(*walker, *z);
  EXPECT_EQ(rb.drag, 20.0f);
  enter(c.game_object(), *z);
  EXPECT_EQ(rb.drag, 0.0f);
  // A drag that is not zero, so the call that follows has something to clear.
  rb.drag = 5.0f;
  zero->stop();
  EXPECT_EQ(rb.drag, 0.0f);
}

TEST_F(Vehicle, CardragSetsTheGivenDragOnTheVehicleDrivingIn) {
  game::VehicleController& c = *car(eng::Vec3(0, 0, -20));
  eng::GameObject* v = volume("Drag", eng::Vec3(0, 0, 20));
  auto* d = v->add_component<game::cardrag>();
  d->car = &c.game_object();
  // No other volume in these tests uses 7.5, so finding it on the body shows that it came from
  // this field.
  d->value = 7.5f;
  eng::GameObject* walker = visitor("Player", "Player");
  enter(*walker, *v);
  EXPECT_EQ(body(c).drag, 0.0f);
  enter(c.game_object(), *v);
  EXPECT_EQ(body(c).drag, 7.5f);
}

TEST_F(Vehicle, CarstopHoldsTheCarForItsTimeWithOrWithoutACamera) {
  for (bool with_camera : {true, false}) {
    SCOPED_TRACE(with_camera ? "with a camera" : "without a camera");
    game::VehicleController& c = *car();
    eng::GameObject* cam = make("StopCamera");
    cam->set_active(false);
    auto* camera = cam->add_component<eng::Camera>();
    eng::GameObject* o = make("CarStop");
    // carstop begins its work when it starts, so the object stays off until its fields are set.
    o->set_active(false);
    auto* s = o->add_component<game::carstop>();
    s->car = &c.game_object();
    s->time = 3;
    if (with_camera) s->cam = camera;
    o->set_active(true);
    frames(1);
    EXPECT_EQ(body(c).drag, 100.0f);
    EXPECT_EQ(cam->active_self(), with_camera);
    // The release leaves a drag of 0.05 and not zero, which is low enough for the car to drive on.
    // Without a camera the second probe never holds and records nothing.
    auto t = timeline(3.5f, {{"released", [&] { return body(c).drag == 0.05f; }},
                             {"camera off", [&] { return with_camera && !cam->active_self(); }}});
    // The frame that started carstop ran before the timing began, so 1/60 s of the three seconds
    // is already used up.
    EXPECT_NEAR(t["released"], 3.0 - 1.0 / 60.0, kFrame);
    if (with_camera) {
      // Both happen in the same frame, hence the tiny tolerance.
      EXPECT_NEAR(t["camera off"], t["released"], 1e-9);
    }
    EXPECT_EQ(world.errors_reported(), 0u);
    world.destroy(&c.game_object());
    frames(1);
  }
}

// --- The release bay ------------------------------------------------------------------------

TEST_F(Vehicle, ReleaseBayFillsInAboutNineteenStepsAndLetsTheVehicleGo) {
  game::VehicleController& c = *car(eng::Vec3(0, 0, -20));
  body(c).drag = 20.0f;  // stopped by the level
  eng::GameObject* bay = volume("Bay", eng::Vec3(0, 0, 20));
  auto* b = bay->add_component<game::parkingsys2>();
  eng::GameObject* canvas = make("ParkCanvas");
  canvas->set_active(false);
  eng::GameObject* bar = make("Mask");
  auto* mask = bar->add_component<eng::ui::Image>();
  mask->set_fill_amount(0.0f);
  eng::GameObject* sign = make("ParkedSign");
  auto* sign_image = sign->add_component<eng::ui::Image>();
  sign_image->set_enabled(false);
  b->parkcanvas = canvas;
  b->Mask = mask;
  b->rb = &body(c);
  // Despite its name this field takes the parked sign, whose image the full bar switches on.
  b->car = sign;

  enter(c.game_object(), *bay);
  EXPECT_EQ(mask->fill_amount(), 0.0f) << "stays come after the entering step";
  int steps = 0;
  // A call to step need not run exactly one physics step, so steps are counted by changes in the
  // fixed time. The limit of 40 ends the loop if the bar never fills.
  for (double fixed = world.time().fixed_time; mask->fill_amount() <= 0.95f && steps < 40;) {
    world.step(0.02f);
    if (world.time().fixed_time != fixed) {
      fixed = world.time().fixed_time;
      ++steps;
    }
    if (steps == 5) {
      EXPECT_TRUE(canvas->active_self());
      // Each step adds 0.02 / 10000 + 0.05 = 0.050002, so five steps make 0.25001.
      EXPECT_NEAR(mask->fill_amount(), 5 * (0.02f / 10000.0f + 0.05f), 1e-5f);
    }
  }
  // The bar must pass 0.95. Eighteen steps give 0.900036 and nineteen give 0.950038, so the
  // nineteenth is the first to do it.
  EXPECT_EQ(steps, 19);
  // The fill grows in physics steps, but the release and the sign are checked after an ordinary
  // frame has run.
  frames(1);
  EXPECT_EQ(body(c).drag, 0.0f) << "released";
  EXPECT_TRUE(sign_image->enabled());

  // Leaving hides the bar's canvas and keeps the fill.
  const float fill = mask->fill_amount();
  leave(c.game_object(), *bay);
  EXPECT_FALSE(canvas->active_self());
  // The kept fill matters for what follows: a bar still above 0.95 releases the body again without
  // the car in the bay.
  EXPECT_EQ(mask->fill_amount(), fill);
  // Stopping it again by the operation: the bay, still full, lets it go the next frame.
  b->stop();
  EXPECT_EQ(body(c).drag, 20.0f);
  frames(1);
  EXPECT_EQ(body(c).drag, 0.0f);
}

// --- Props and vehicle volumes ----------------------------------------------------------------

TEST_F(Vehicle, LifeactivatorEnablesTheRamBarWhenTheVehicleArrives) {
  eng::GameObject* enemy = make("FleeingCar");
  enemy->set_active(false);  // the bar's references are set before it wakes
  auto* bar = enemy->add_component<game::carchasesystem3>();
  // The bar starts out disabled, so it can start only when the volume enables it.
  bar->set_enabled(false);
  bar->chasecarsystem = make("ChaseObjects");
  bar->chasecarsystem->set_active(false);
  bar->Mask = make("Bar")->add_component<eng::ui::Image>();
  enemy->set_active(true);
  eng::GameObject* target = make("TargetPoint");
  eng::GameObject* v = volume("Activator");
  auto* a = v->add_component<game::lifeactivator>();
  a->carenemy = enemy;
  a->tgpoint = target;
  enter(*visitor("Player", "Player"), *v);
  EXPECT_FALSE(bar->enabled()) << "on foot: nothing";
  EXPECT_TRUE(target->active_self());
  enter(*visitor("Car", "PlayerVehicle"), *v);
  EXPECT_TRUE(bar->enabled());
  EXPECT_FALSE(target->active_self());
  // Enabling does not run the start at once. It takes a frame, which switches on the chase objects
  // and leaves the fill at 0.01.
  frames(1);
  EXPECT_TRUE(bar->chasecarsystem->active_self()) << "the bar has started";
  EXPECT_NEAR(bar->Mask->fill_amount(), 0.01f, 1e-6f);
}

TEST_F(Vehicle, ChangeenvSwapsTheSceneryHalfASecondAfterThePlayerArrives) {
  struct Case {
    const char* tag;
    bool with_second;
  };
  const Case cases[] = {{"Player", true}, {"PlayerVehicle", true}, {"PlayerVehicle", false}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tag << (c.with_second ? " with env2" : " without env2"));
    eng::GameObject* env1 = make("Env1");
    eng::GameObject* env2 = make("Env2");
    env2->set_active(false);
    eng::GameObject* v = volume("Swap", eng::Vec3(x, 0, 0));
    // Volumes of earlier rounds stay in the world, so each new one stands 20 units further on and
    // is visited alone.
    x += 20.0f;
    auto* swap = v->add_component<game::changeenv>();
    swap->env1 = env1;
    if (c.with_second) swap->env2 = env2;
    enter(*visitor("Stranger", "Untagged"), *v);
    // Twice the swap's half-second delay, so a swap wrongly begun by the stranger would have
    // happened by now.
    world.step_seconds(1.0f);
    EXPECT_TRUE(env1->active_self()) << "others change nothing";
    enter(*visitor("Arrival", c.tag), *v);
    const double at = now();
    while (env1->active_self() && now() - at < 1.0) frames(1);
    // The loop above gives up after one second, so a swap that never comes fails here instead of
    // hanging the test.
    EXPECT_NEAR(now() - at, 0.5, kFrame);
    // When env2 is not handed to the volume it must stay off, though the object exists in the
    // world.
    EXPECT_EQ(env2->active_self(), c.with_second);
    EXPECT_EQ(world.errors_reported(), 0u) << "an empty env2 is no fault";
  }
}

TEST_F(Vehicle, DoorButtonLosesItsImageWhenTheVehicleDrivesIn) {
  eng::GameObject* door = make("DoorButton");
  auto* image = door->add_component<eng::ui::Image>();
  eng::GameObject* v = volume("DoorOff");
  // The volume is given the button's object and finds the Image on it by itself.
  v->add_component<game::doorbtnoff>()->door = door;
  enter(*visitor("Player", "Player"), *v);
  EXPECT_TRUE(image->enabled());
  enter(*visitor("Car", "PlayerVehicle"), *v);
  EXPECT_FALSE(image->enabled());
}

TEST_F(Vehicle, CarLightsAreHiddenAtTheStartAndComeOnWithTheirAnimation) {
  eng::GameObject* lights = make("Lights");
  auto* anim = lights->add_component<eng::Animation>();
  eng::AnimationClip clip;
  clip.name = "Flash";
  // The animation refers to this local clip by address, and the last check compares that same
  // address.
  anim->clip = &clip;
  // With automatic play left on, switching the object on could start the clip by itself. Turned
  // off, a playing clip shows that the volume started it.
  anim->playAutomatically = false;
  eng::GameObject* v = volume("LightVolume");
  auto* cl = v->add_component<game::CarLights>();
  cl->lightToActivate = lights;
  frames(1);
  EXPECT_FALSE(lights->active_self());
  EXPECT_EQ(cl->anim.get(), anim);
  // An untagged visitor is enough, as this volume does not ask for the player or the vehicle.
  enter(*visitor("Anything", "Untagged"), *v);
  EXPECT_TRUE(lights->active_self());
  EXPECT_EQ(anim->playing_clip(), &clip);
}

TEST_F(Vehicle, PropsPoseAndMove) {
  // The heading indicator turns about its local z by minus the target's yaw.
  eng::GameObject* target = make("Heading");
  target->transform().set_euler_angles(eng::Vec3(0, 40, 0));
  auto* wheel = make("Indicator")->add_component<game::WheelRotation>();
  wheel->target = &target->transform();
  frames(1);
  EXPECT_NEAR(eng::math::angle(wheel->transform().local_rotation(), eng::math::euler(0, 0, -40)), 0.0f, 0.01f);

  // The burst tyre's pose.
  auto* tyre = make("Tyre")->add_component<game::tyrebrust>();
  frames(1);
  EXPECT_NEAR(eng::math::angle(tyre->transform().rotation(), eng::math::euler(1.791f, 179.191f, -5.095f)), 0.0f, 0.01f);

  // The lift: its upper stop is put at (-12, -12.28, 8); it rises there at 2 units a second and stays.
  eng::GameObject* up = make("Up");
  eng::GameObject* lift = make("Lift");
  // The way up is 20 - 12.28 = 7.72 units, or 3.86 s at 2 units a second. After one second the
  // lift is still moving. After about six it has long arrived, so the last check shows that it
  // does not overshoot.
  lift->transform().set_position(eng::Vec3(-12, -20, 8));
  auto* e = lift->add_component<game::elevator>();
  e->uppos = &up->transform();
  frames(1);
  EXPECT_TRUE(near(up->transform().position(), eng::Vec3(-12, -12.28f, 8)));
  world.step_seconds(1.0f);
  EXPECT_NEAR(lift->transform().position().y, -20.0f + 2.0f * static_cast<float>(now() - 1.0 / 60.0), 0.05f);
  world.step_seconds(5.0f);
  EXPECT_TRUE(near(lift->transform().position(), eng::Vec3(-12, -12.28f, 8)));
}

}  // namespace
