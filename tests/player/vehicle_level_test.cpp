// The vehicle test level (scenes/tests/vehicle.scene.json) played through the
// HUD: the player walks to the car with the on-screen stick, the checkpoint
// at the car offers the sit-in button, the press (wired in the scene) puts
// the player in the car, the vehicle panel's stick and brake pedal drive it
// through a braking zone into the parking bay, and the full bar wins the
// level. Also the get-out wiring and the parking bay's edge cases.
#include "tests/support/level_scene.hpp"

#include "engine/platform/third_person.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/joystick.hpp"
#include "game/player/vehicle.hpp"

#include <functional>

namespace {

using game::PlayerState;

class VehicleLevel : public test::LevelSceneFixture {
 protected:
  VehicleLevel() : LevelSceneFixture({{"vehicle", "vehicle.scene.json"}}) {}

  eng::TouchControls& tc() { return input->controls(); }
  double now() const { return world.time().time; }

  // Loads the level, plays it up to the start button and presses it.
  void start_level() {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("vehicle", &report)) << report.to_string();
    lm = obj("LevelManager")->get_component<game::LevelManager>();
    hud = obj("GameManager")->get_component<game::HUD_PopupManager>();
    player = obj("Player");
    car = obj("Car")->get_component<game::VehicleController>();
    bay = obj("ParkingBay")->get_component<game::parkingsystem>();
    ASSERT_TRUE(lm && hud && player && car && bay);
    play_until([&] { return active("StartOKButton"); });
    press("StartOKButton");
    world.step();
  }

  eng::Vec2 centre_of(const std::string& name) {
    return obj(name)->get_component<eng::ui::RectTransform>()->screen_rect().center();
  }
  // Puts a finger on a stick and drags it by `by` (held until release()).
  void hold_stick(const std::string& name, eng::Vec2 by) {
    const eng::Vec2 at = centre_of(name);
    ASSERT_EQ(es->raycast(at), obj(name)) << name;
    es->pointer_down(at);
    es->pointer_move(at + by);
  }
  void move_finger(const std::string& name, eng::Vec2 by) { es->pointer_move(centre_of(name) + by); }
  void release(const std::string& name) { es->pointer_up(centre_of(name)); }

  bool on_foot_controls_shown() const {
    return active("PauseButton") && obj("PlayerControls")->get_component<eng::ui::Canvas>()->enabled();
  }
  float axis(const char* name) { return tc().axis(tc().find(name)); }
  float car_z() const { return car->transform().position().z; }
  float fill() const { return bay->Mask->fill_amount(); }
  bool car_in_bay() const {
    return physics->touching(*car->get_component<eng::BoxCollider>(), *bay->get_component<eng::BoxCollider>());
  }

  // Walks the player towards +z with the on-foot stick pushed fully up
  // until `arrived` holds.
  void walk_until(const std::function<bool()>& arrived) {
    hold_stick("Joystick", eng::Vec2(0.0f, 100.0f));
    play_until(arrived, 15.0f);
    release("Joystick");
  }
  // Boards the car through the sit-in button.
  void board() {
    walk_until([&] { return active("SitInCar"); });
    press("SitInCar");
    world.step();
  }
  // Drives along +z with full throttle and brakes with the pedal so that it
  // comes to rest at `target_z`.
  void drive_to(float target_z) {
    hold_stick("VehicleStick", eng::Vec2(0.0f, 300.0f));
    play_until([&] {
      const float v = car->forward_speed();
      return !car->held() && car_z() + v * v / (2.0f * car->brakeDeceleration) + v / 60.0f >= target_z;
    });
    release("VehicleStick");
    const eng::Vec2 pedal = centre_of("BrakePedal");
    ASSERT_EQ(es->raycast(pedal), obj("BrakePedal"));
    es->pointer_down(pedal);
    play_until([&] { return car->forward_speed() < 1e-3f; }, 5.0f);
    es->pointer_up(pedal);
    world.step();
  }

  game::LevelManager* lm = nullptr;
  game::HUD_PopupManager* hud = nullptr;
  eng::GameObject* player = nullptr;
  game::VehicleController* car = nullptr;
  game::parkingsystem* bay = nullptr;
};

TEST_F(VehicleLevel, WalkToTheCarBoardItDriveIntoTheBayAndWin) {
  start_level();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(on_foot_controls_shown());
  EXPECT_FALSE(active("SitInCar"));

  // Walk up to the car: the door opens as the player passes, and the
  // checkpoint at the car offers the sit-in button.
  walk_until([&] { return active("SitInCar"); });
  EXPECT_GT(player->transform().position().z, 11.0f);
  EXPECT_TRUE(player->get_component<eng::CharacterController>()->is_grounded());
  EXPECT_TRUE(obj("CarDoor")->get_component<eng::Animator>()->get_bool("carin"));
  EXPECT_EQ(lm->getPlayerState(), PlayerState::onFoot);

  // Board.
  press("SitInCar");
  world.step();
  EXPECT_EQ(lm->getPlayerState(), PlayerState::onRide);
  EXPECT_FALSE(active("Player"));
  EXPECT_FALSE(active("PlayerCamera"));
  EXPECT_TRUE(active("VehiclesCamera"));
  EXPECT_TRUE(active("VehicleControls"));
  EXPECT_FALSE(on_foot_controls_shown());
  EXPECT_TRUE(hud->controlss->get_component<game::Joystick>()->domove) << "the on-foot stick is frozen";
  EXPECT_FALSE(active("SitInCar"));
  EXPECT_TRUE(active("GetOutOfCar"));
  EXPECT_TRUE(car->engineOn);
  const double boarded = now();
  play_until([&] { return active("DriverDummy"); }, 2.0f);
  EXPECT_NEAR(now() - boarded, 1.0, 0.02);
  play_until([&] { return active("Rider4"); }, 2.0f);
  EXPECT_NEAR(now() - boarded, 2.0, 0.02);

  // Drive off: the stick dragged far past its range gives exactly full throttle.
  hold_stick("VehicleStick", eng::Vec2(0.0f, 300.0f));
  EXPECT_EQ(axis("Throttle"), 1.0f);
  EXPECT_EQ(axis("Steer"), 0.0f);
  // The braking zone stops the car for a second, with the throttle still held, then lets it go.
  play_until([&] { return car->held(); }, 10.0f);
  const double braked = now();
  play_until([&] { return car->forward_speed() < 0.05f; }, 1.0f);
  EXPECT_LT(now() - braked, 0.8) << "a drag of 20 stops it";
  play_until([&] { return !car->held(); }, 2.0f);
  EXPECT_NEAR(now() - braked, 1.0, 0.05);
  play_until([&] { return car->forward_speed() > 3.0f; }, 2.0f);
  release("VehicleStick");
  EXPECT_EQ(axis("Throttle"), 0.0f);

  // Into the bay and stop there with the brake pedal.
  drive_to(50.0f);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_NEAR(car_z(), 50.0f, 1.5f);
  EXPECT_NEAR(car->transform().position().x, 0.0f, 0.01f) << "straight down the road";
  EXPECT_TRUE(car_in_bay());
  EXPECT_TRUE(active("ParkCanvas"));
  EXPECT_TRUE(active("VehiclesCamera"));
  const eng::Vec3 cam = obj("VehiclesCamera")->transform().position();
  EXPECT_LT(glm::length(cam - obj("CarCameraPoint")->transform().position()), 1.0f) << "the vehicle rig trails the car";

  // The bar fills in some 27 s; the full bar stops the car, shows the parked
  // sign and wins: the success popup a second later, with time stopped.
  const double parked_from = now();
  const float fill_from = fill();
  EXPECT_LT(fill_from, 0.1f);
  play_until([&] { return bay->parked(); }, 40.0f);
  EXPECT_NEAR(now() - parked_from, (0.95 - fill_from) / 0.0007 * 0.02, 0.1) << "0.0007 a physics step";
  EXPECT_EQ(car->body->drag, 20.0f);
  EXPECT_TRUE(obj("ParkedSign")->get_component<eng::ui::Image>()->enabled());
  play_until([&] { return active("LevelUpPopup"); }, 2.0f);
  EXPECT_EQ(world.time().time_scale, 0.0f);
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(VehicleLevel, GettingOutPutsThePlayerBackOnFootAndStopsTheCar) {
  start_level();
  ASSERT_FALSE(HasFatalFailure());
  board();
  ASSERT_FALSE(HasFatalFailure());
  const eng::Vec3 left_at = player->transform().position();
  hold_stick("VehicleStick", eng::Vec2(0.0f, 100.0f));
  world.step_seconds(1.0f);
  release("VehicleStick");
  ASSERT_GT(car->forward_speed(), 3.0f);

  // Out again within a second of getting in would leave the driver hidden
  // too; here the driver has been in for a while.
  press("GetOutOfCar");
  world.step();
  EXPECT_EQ(lm->getPlayerState(), PlayerState::onFoot);
  EXPECT_TRUE(active("Player"));
  EXPECT_TRUE(active("PlayerCamera"));
  EXPECT_FALSE(active("VehiclesCamera"));
  EXPECT_FALSE(active("VehicleControls"));
  EXPECT_TRUE(on_foot_controls_shown());
  EXPECT_FALSE(hud->controlss->get_component<game::Joystick>()->domove);
  EXPECT_TRUE(active("SitInCar"));
  EXPECT_FALSE(active("GetOutOfCar"));
  EXPECT_FALSE(active("DriverDummy"));
  EXPECT_LT(glm::length(player->transform().position() - left_at), 0.05f) << "back where it got in";
  // The empty car brakes to a standstill and the on-foot stick does not drive it.
  world.step_seconds(1.0f);
  EXPECT_EQ(car->forward_speed(), 0.0f);
  const float z = car_z();
  hold_stick("Joystick", eng::Vec2(0.0f, -100.0f));
  world.step_seconds(1.0f);
  release("Joystick");
  EXPECT_EQ(car_z(), z);
  EXPECT_LT(player->transform().position().z, left_at.z - 1.0f) << "the player walked away";
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(VehicleLevel, FrozenAndSingleAxisSticksOnTheVehiclePanel) {
  start_level();
  ASSERT_FALSE(HasFatalFailure());
  board();
  ASSERT_FALSE(HasFatalFailure());
  auto& stick = *obj("VehicleStick")->get_component<game::Joystick>();
  // Frozen: drags do not move the knob, the car stays.
  stick.domove = true;
  hold_stick("VehicleStick", eng::Vec2(0.0f, 100.0f));
  world.step_seconds(0.5f);
  EXPECT_EQ(axis("Throttle"), 0.0f);
  EXPECT_EQ(car->forward_speed(), 0.0f);
  release("VehicleStick");
  stick.domove = false;
  // A throttle-only stick: sideways drags do not steer.
  stick.set_enabled(false);
  stick.axesToUse = game::AxisOption::OnlyVertical;
  stick.set_enabled(true);
  EXPECT_FALSE(tc().axis_registered("Steer"));
  hold_stick("VehicleStick", eng::Vec2(-400.0f, 50.0f));
  EXPECT_EQ(axis("Throttle"), 0.5f);
  world.step_seconds(1.0f);
  release("VehicleStick");
  EXPECT_GT(car->forward_speed(), 2.0f);
  EXPECT_NEAR(car->transform().euler_angles().y, 0.0f, 1e-3f) << "no steering";
}

TEST_F(VehicleLevel, ParkingBarContinuesAfterTheCarLeftAndCameBackAndWinsOnce) {
  start_level();
  ASSERT_FALSE(HasFatalFailure());
  board();
  ASSERT_FALSE(HasFatalFailure());
  drive_to(50.0f);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(car_in_bay());
  const float stopped = fill();
  world.step_seconds(5.0f);
  EXPECT_NEAR(fill() - stopped, 250 * 0.0007f, 2 * 0.0007f) << "0.0007 a physics step";

  // Out of the bay (reversing) and back: the bar waits where it stopped, its canvas still up.
  hold_stick("VehicleStick", eng::Vec2(0.0f, -100.0f));
  play_until([&] { return !car_in_bay(); }, 10.0f);
  const float first = fill();
  play_until([&] { return car_z() < 40.0f; }, 10.0f);
  release("VehicleStick");
  world.step_seconds(2.0f);
  EXPECT_FALSE(car_in_bay());
  EXPECT_EQ(fill(), first) << "leaving neither resets nor drains the bar";
  EXPECT_TRUE(active("ParkCanvas"));
  drive_to(50.0f);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(car_in_bay());
  const float back = fill();
  EXPECT_GT(back, first) << "it goes on from where it stopped";
  world.step_seconds(2.0f);
  EXPECT_NEAR(fill(), back + 100 * 0.0007f, 2 * 0.0007f);

  // Full: the level is won once, though the car stays in the bay.
  play_until([&] { return active("LevelUpPopup"); }, 40.0f);
  // Close the popup and play on with the car in the bay: no second win.
  obj("LevelUpPopup")->set_active(false);
  world.time().time_scale = 1.0f;
  world.step_seconds(3.0f);
  EXPECT_TRUE(car_in_bay());
  EXPECT_FALSE(active("LevelUpPopup")) << "onSuccess was requested once";
  EXPECT_EQ(world.time().time_scale, 1.0f);
}

}  // namespace
