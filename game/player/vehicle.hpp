// The player's vehicle: the driving component (throttle, brake and steering
// from the touch-controls layer), the boarding figures and door, the control
// panels around boarding, the braking and releasing volumes and the parking
// bays. The vehicle's root carries the tag "PlayerVehicle" and a rigid body;
// the level brakes it by raising the body's linear drag and releases it by
// lowering it again.
#pragma once

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/widgets.hpp"
#include "game/activities/progress_bar.hpp"

#include <string>

namespace game {

// Drives the vehicle's rigid body from three controls of the touch-controls
// layer: a throttle axis (-1 reverse .. 1 forward), a steering axis (-1 left
// .. 1 right) and a brake button, which the vehicle's control panel writes
// (an on-screen stick and a button). The body keeps no sideways slip: each
// physics step its velocity is set along its flattened forward direction.
//
// A drag of `holdDrag` or more on the body means the level is holding the
// vehicle (a braking volume, a stop, a full parking bar): the drive is cut
// and the drag alone brings the vehicle to rest, so drags of 20 and 100 stop
// it and 0 or 0.05 let it go.
//
// The boarding buttons start the engine when the player gets in and stop it
// when the player gets out; with the engine off the controls are ignored and
// the vehicle brakes to a standstill (it never rolls away empty).
class VehicleController : public eng::Behaviour {
 public:
  eng::Ref<eng::Rigidbody> body;  // the vehicle's body; this object's when empty
  bool engineOn = false;
  std::string throttleAxis = "Throttle";
  std::string steerAxis = "Steer";
  std::string brakeButton = "Brake";
  float acceleration = 6.0f;        // m/s² at full throttle
  float maxSpeed = 16.0f;           // m/s forward
  float reverseSpeed = 4.0f;        // m/s backward
  float brakeDeceleration = 12.0f;  // m/s² with the brake held
  float coastDeceleration = 0.5f;   // m/s² with no throttle
  float steerRate = 60.0f;          // degrees per second at full lock and speed
  float fullSteerSpeed = 4.0f;      // m/s from which steering has its full rate
  float holdDrag = 10.0f;           // body drag from which the drive is cut
  eng::Ref<eng::Transform> cameraPoint;  // where the vehicle camera follows it from

  void StartEngine() { engineOn = true; }
  void StopEngine() { engineOn = false; }
  // Signed speed along the vehicle's forward direction (m/s).
  float forward_speed() const;
  // Whether the level holds the vehicle now (the body's drag is at least holdDrag).
  bool held() const;

  void awake() override;
  void on_enable() override;
  void fixed_update() override;
  static void reflect(eng::Reflector<VehicleController>& r);

 private:
  eng::ControlId throttle_, steer_, brake_;
};

class CameraLag;

// The level side of the HUD's boarding buttons. The sit-in and get-out
// buttons are shared by every level; their presses call GetIn and GetOut
// here, which act on the vehicle of the level being played: `vehicle`, or
// when the scene leaves it empty, the active object tagged "PlayerVehicle"
// with a VehicleController when the level starts (only the selected level's
// root is on then). The vehicle camera is aimed at it at that moment: it
// follows the vehicle's `cameraPoint` and looks at the vehicle.
class VehicleBoarding : public eng::Behaviour {
 public:
  eng::Ref<CameraLag> vehicleCamera;
  eng::Ref<VehicleController> vehicle;

  // The player is in the vehicle (the level manager's state onRide): its
  // engine starts, its driver and passengers board.
  void GetIn();
  // The engine stops, the figures leave, the player is on foot again.
  void GetOut();

  void start() override;
  static void reflect(eng::Reflector<VehicleBoarding>& r);

 private:
  VehicleController* active_vehicle();
};

// An on-screen pedal: holds a virtual button of the touch-controls layer
// down while the pointer presses it (the vehicle's brake).
class VehiclePedal : public eng::Behaviour, public eng::ui::PointerDownHandler, public eng::ui::PointerUpHandler {
 public:
  std::string buttonName = "Brake";
  void on_pointer_down(eng::ui::PointerEventData& e) override;
  void on_pointer_up(eng::ui::PointerEventData& e) override;
  void on_enable() override;
  void on_disable() override;
  static void reflect(eng::Reflector<VehiclePedal>& r);

 private:
  eng::ControlId button_;
  bool down_ = false;
};

// The figure in the driver's seat appears a second after boarding.
class driver : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> driverdummy;
  void sitcar();
  void outofcar();
  static void reflect(eng::Reflector<driver>& r);

 private:
  eng::Routine show_after(float seconds, bool on);
};

// The passenger figures appear or go two seconds after the press.
class ride : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> riderdummy, riderdummy2, riderdummy3, riderdummy4;
  void onride();
  void offride();
  static void reflect(eng::Reflector<ride>& r);

 private:
  eng::Routine riders_after(float seconds, bool on);
};

// Plays the door ("carin") when the on-foot player walks up to the car.
class cardooropen : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dummy;  // carries the door's animator
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<cardooropen>& r);
};

// The vehicle's control panel goes away for a second around a press.
class controlsoff : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> vcontrols;
  void btncontrols();
  void stoplz() {}
  void nostop() {}
  static void reflect(eng::Reflector<controlsoff>& r);

 private:
  eng::Routine back_after_a_second();
};

namespace player_detail {
// Hides the on-foot controls through the HUD's static instance when it
// starts, and again every frame when asked.
class ControlHider : public eng::Behaviour {
 public:
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<ControlHider>&) {}

 protected:
  explicit ControlHider(bool every_frame) : every_frame_(every_frame) {}

 private:
  bool every_frame_;
};
}  // namespace player_detail

// While this object is active the on-foot controls cannot come back.
class controloff final : public player_detail::ControlHider {
 public:
  using reflect_base = player_detail::ControlHider;
  controloff() : ControlHider(true) {}
};

// Hides the on-foot controls once, when it starts.
class offcontroll final : public player_detail::ControlHider {
 public:
  using reflect_base = player_detail::ControlHider;
  offcontroll() : ControlHider(false) {}
};

// Keeps a control panel hidden (every frame, and when the vehicle enters).
class vcontroloff : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> cont;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<vcontroloff>& r);
};

// Shows and hides the sit-in-car button.
class ControlsShift : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Button> SitIn;
  void ShowButton();
  void HideButton();
  static void reflect(eng::Reflector<ControlsShift>& r);
};

namespace player_detail {
// The fields of the two drag volumes.
class DragVolume : public eng::Behaviour {
 public:
  eng::Ref<eng::Rigidbody> rb;
  float drag = 0.0f;  // not read
  bool a = false;     // set when it starts, not read
  void start() override { a = true; }
  static void reflect(eng::Reflector<DragVolume>& r);

 protected:
  DragVolume() = default;
};
}  // namespace player_detail

// A one-second braking stop for the vehicle driving in.
class rigi final : public player_detail::DragVolume {
 public:
  using reflect_base = player_detail::DragVolume;
  void stop();
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<rigi>& r);

 private:
  eng::Routine release_after_a_second();
};

// Releases the vehicle driving in.
class rigizero final : public player_detail::DragVolume {
 public:
  using reflect_base = player_detail::DragVolume;
  void stop();
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<rigizero>& r);
};

// Sets the drag of `car`'s body to `value` when the vehicle drives in.
class cardrag : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> car;
  float value = 0.0f;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<cardrag>& r);
};

// Holds the car for `time` seconds from the start (showing `cam` meanwhile),
// then lets it run.
class carstop : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> car;
  int time = 0;  // seconds
  eng::Ref<eng::Camera> cam;  // optional
  void start() override;
  static void reflect(eng::Reflector<carstop>& r);

 private:
  eng::Routine hold();
};

namespace player_detail {
// A parking bay's bar: it fills on every physics step in which the vehicle
// stays in the bay by `step` (its amount plus step time / its divisor); it is
// full past 0.95.
class ParkingBar : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> parkcanvas;
  eng::Ref<eng::ui::Image> Mask;
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<eng::GameObject> car;  // its image is switched on when parked
  static void reflect(eng::Reflector<ParkingBar>& r);

 protected:
  explicit ParkingBar(BarStep step) : step_(step) {}
  void fill_step() { bar_.add(*Mask, *this, step_); }
  void set_drag(float d) { rb->drag = d; }
  void show_parked_image();

  ProgressBar bar_{0.95f};

 private:
  BarStep step_;
};
}  // namespace player_detail

// A parking bay that wins the level: some 27 s in the bay fill the bar; the
// first frame it is past 0.95 the vehicle stops and the level is won, once.
// Leaving keeps the bar where it is.
class parkingsystem final : public player_detail::ParkingBar {
 public:
  using reflect_base = player_detail::ParkingBar;
  eng::Ref<eng::GameObject> gm;  // the manager object (HUD and game manager)
  parkingsystem() : ParkingBar({0.0005f, 100.0f}) {}
  void stop() { set_drag(20.0f); }
  bool parked() const { return bar_.done(); }
  void on_trigger_stay(eng::Collider& other) override;
  void update() override;
  static void reflect(eng::Reflector<parkingsystem>& r);
};

// A release bay: a short stay fills the bar and lets the vehicle go.
class parkingsys2 final : public player_detail::ParkingBar {
 public:
  using reflect_base = player_detail::ParkingBar;
  parkingsys2() : ParkingBar({0.05f, 10000.0f}) {}
  void stop() { set_drag(20.0f); }
  void nonstop() { set_drag(0.0f); }
  void on_trigger_stay(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  void update() override;
  static void reflect(eng::Reflector<parkingsys2>& r);
};

}  // namespace game
