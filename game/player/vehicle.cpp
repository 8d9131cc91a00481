/*
 * Turns touch controls into the motion of the player's vehicle and lets the level stop, release,
 * board and park it. Pedals write virtual buttons, and VehicleController reads them each physics
 * step and sets the body's velocity outright. Volumes and bays reach the drive through the drag of
 * a rigid body: from holdDrag up the engine gives way, below it the controls work again.
 * VehicleBoarding picks the vehicle once at the start, then switches engine, player state and
 * figures together. Delayed effects run as routines, so later calls can overlap a wait still
 * running.
 */
#include "game/player/vehicle.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/log.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/cameras.hpp"
#include "game/player/player_common.hpp"

#include <algorithm>

namespace game {

using player_detail::input_of;
using player_detail::is_player;
using player_detail::is_vehicle;

namespace {
const eng::AnimParam kCarin("carin");
}  // namespace

// --- VehicleController ----------------------------------------------------------------

void VehicleController::awake() {
  if (!body) body = get_component<eng::Rigidbody>();
}

// Resolves the control names to ids once, so the physics step looks up no strings. A name changed
// while the component is enabled takes effect at the next enable.
void VehicleController::on_enable() {
  eng::TouchControls& tc = input_of(*this).controls();
  throttle_ = tc.id(throttleAxis);
  steer_ = tc.id(steerAxis);
  brake_ = tc.id(brakeButton);
}

// Projects the velocity on the flattened forward direction, so climbing or falling does not count
// and reversing gives a negative value. Without a body the speed is 0.
float VehicleController::forward_speed() const {
  const eng::Rigidbody* rb = body.get();
  if (!rb) return 0.0f;
  eng::Vec3 forward = transform().forward();
  forward.y = 0.0f;
  return eng::math::dot(rb->velocity(), eng::math::normalized(forward));
}

// Uses the same inclusive limit as fixed_update: with holdDrag at 10, a drag of exactly 10 already
// holds.
bool VehicleController::held() const {
  const eng::Rigidbody* rb = body.get();
  return rb && rb->drag >= holdDrag;
}

void VehicleController::fixed_update() {
  eng::Rigidbody& rb = *body;
  eng::Vec3 forward = transform().forward();
  forward.y = 0.0f;
  forward = eng::math::normalized(forward);
  // A vertical forward leaves nothing once y is dropped, so there is no direction to drive in and
  // the body keeps its velocities for this step.
  if (forward == eng::Vec3(0.0f)) return;  // standing on its nose

  const eng::TouchControls& tc = input_of(*this).controls();
  float throttle = std::clamp(tc.axis(throttle_), -1.0f, 1.0f);
  const float steer = std::clamp(tc.axis(steer_), -1.0f, 1.0f);
  bool braking = tc.button(brake_);
  // Tested before the drag, so an empty vehicle brakes even while the level holds it.
  if (!engineOn) {
    throttle = 0.0f;
    braking = true;
  } else if (rb.drag >= holdDrag) {
    // Held by the level: the drag does the braking and the engine gives way.
    throttle = 0.0f;
    braking = false;
  }

  const float dt = delta_time();
  const eng::Vec3 velocity = rb.velocity();
  float speed = eng::math::dot(velocity, forward);
  if (braking) {
    // With the default 12 m/s² and a 0.02 s step, each step takes off 0.24 m/s; move_towards stops
    // at 0, so braking never turns into reversing.
    speed = eng::math::move_towards(speed, 0.0f, brakeDeceleration * dt);
  } else if (throttle > 0.0f) {
    // Throttle against the motion brakes first, in proportion to the throttle, and speeds up the
    // other way only from a standstill. The cap is the larger of maxSpeed and the present speed:
    // 15.95 m/s ends at 16, while a vehicle pushed to 20 stays at 20 and is not snapped back.
    if (speed < 0.0f) speed = eng::math::move_towards(speed, 0.0f, brakeDeceleration * throttle * dt);
    else speed = std::min(speed + acceleration * throttle * dt, std::max(maxSpeed, speed));
  } else if (throttle < 0.0f) {
    if (speed > 0.0f) speed = eng::math::move_towards(speed, 0.0f, brakeDeceleration * -throttle * dt);
    else speed = std::max(speed + acceleration * throttle * dt, std::min(-reverseSpeed, speed));
  } else {
    speed = eng::math::move_towards(speed, 0.0f, coastDeceleration * dt);
  }
  // The vertical part is carried over so that gravity and bumps still act; any sideways part is
  // dropped here, which is what prevents slip.
  rb.set_velocity(forward * speed + eng::Vec3(0.0f, velocity.y, 0.0f));

  // Steering bites with speed and turns the other way in reverse.
  const float grip = fullSteerSpeed > 0.0f ? std::clamp(speed / fullSteerSpeed, -1.0f, 1.0f) : (speed >= 0.0f ? 1.0f : -1.0f);
  // At full lock with the defaults, 2 m/s gives a grip of 0.5 and so 30 degrees per second, turned
  // into radians for the body; at -2 m/s it is -30. A fullSteerSpeed of 0 or less gives the full
  // rate even at rest.
  rb.set_angular_velocity(eng::Vec3(0.0f, steer * steerRate * grip * eng::math::kDeg2Rad, 0.0f));
}

void VehicleController::reflect(eng::Reflector<VehicleController>& r) {
  using V = VehicleController;
  r.field<&V::body>("body")
      .field<&V::engineOn>("engineOn")
      .field<&V::throttleAxis>("throttleAxis")
      .field<&V::steerAxis>("steerAxis")
      .field<&V::brakeButton>("brakeButton")
      .field<&V::acceleration>("acceleration")
      .field<&V::maxSpeed>("maxSpeed")
      .field<&V::reverseSpeed>("reverseSpeed")
      .field<&V::brakeDeceleration>("brakeDeceleration")
      .field<&V::coastDeceleration>("coastDeceleration")
      .field<&V::steerRate>("steerRate")
      .field<&V::fullSteerSpeed>("fullSteerSpeed")
      .field<&V::holdDrag>("holdDrag")
      .field<&V::cameraPoint>("cameraPoint")
      .op<&V::StartEngine>("StartEngine")
      .op<&V::StopEngine>("StopEngine");
}

// The pedal reaches the vehicle by name alone: buttonName must equal the controller's brakeButton,
// and both default to "Brake".
void VehiclePedal::on_enable() { button_ = input_of(*this).controls().register_button(buttonName); }

// Asks for the input service directly because input_of would end the step in a world without one,
// and down_ must be cleared in that case too.
void VehiclePedal::on_disable() {
  // A pedal that goes away lets go of its button.
  if (down_)
    if (eng::Input* input = world().service<eng::Input>()) input->controls().release(button_);
  down_ = false;
}

void VehiclePedal::on_pointer_down(eng::ui::PointerEventData&) {
  input_of(*this).controls().press(button_);
  down_ = true;
}

void VehiclePedal::on_pointer_up(eng::ui::PointerEventData&) {
  input_of(*this).controls().release(button_);
  down_ = false;
}

void VehiclePedal::reflect(eng::Reflector<VehiclePedal>& r) { r.field<&VehiclePedal::buttonName>("buttonName"); }

// --- Boarding figures and door --------------------------------------------------------

// --- Boarding ------------------------------------------------------------------------------

void VehicleBoarding::start() {
  // A vehicle set in the scene wins. Otherwise the first tagged object that has a
  // VehicleController is taken, and tagged objects without one are passed over.
  if (!vehicle) {
    std::vector<eng::GameObject*> tagged;
    world().find_all_with_tag(vehicle_tag(), tagged);
    for (eng::GameObject* o : tagged)
      if (auto* v = o->get_component<VehicleController>()) {
        vehicle = v;
        break;
      }
  }
  VehicleController* v = vehicle.get();
  // Leaving here means that a level without a vehicle needs no vehicleCamera.
  if (!v) return;  // a level on foot
  CameraLag& cam = *vehicleCamera;
  cam.attach = v->cameraPoint;
  cam.target = &v->transform();
}

VehicleController* VehicleBoarding::active_vehicle() {
  VehicleController* v = vehicle.get();
  if (!v)
    eng::Log::warning("VehicleBoarding on '{}': the level has no vehicle (an object tagged \"PlayerVehicle\" with a "
                      "VehicleController, on when the level starts)",
                      game_object().path());
  return v;
}

// Without a vehicle the player state stays as it was. The engine starts at once, while the driver
// and passengers follow after one and two seconds; both figure components are optional and sit on
// the vehicle's own object.
void VehicleBoarding::GetIn() {
  VehicleController* v = active_vehicle();
  if (!v) return;
  LevelManager::instance->SetPlayerState(PlayerState::onRide);
  v->StartEngine();
  if (auto* d = v->get_component<driver>()) d->sitcar();
  if (auto* r = v->get_component<ride>()) r->onride();
}

// Runs the other way round: the player counts as on foot only after the engine is off and the
// figures have been told to leave.
void VehicleBoarding::GetOut() {
  VehicleController* v = active_vehicle();
  if (!v) return;
  v->StopEngine();
  if (auto* d = v->get_component<driver>()) d->outofcar();
  if (auto* r = v->get_component<ride>()) r->offride();
  LevelManager::instance->SetPlayerState(PlayerState::onFoot);
}

void VehicleBoarding::reflect(eng::Reflector<VehicleBoarding>& r) {
  r.field<&VehicleBoarding::vehicleCamera>("vehicleCamera")
      .field<&VehicleBoarding::vehicle>("vehicle")
      .op<&VehicleBoarding::GetIn>("GetIn")
      .op<&VehicleBoarding::GetOut>("GetOut");
}

eng::Routine driver::show_after(float seconds, bool on) {
  co_await eng::wait_seconds(seconds);
  driverdummy->set_active(on);
}

void driver::sitcar() { start_routine(show_after(1.0f, true)); }

// Hides the figure at once and again a second later. The second hide catches a sitcar still
// waiting: in at 0 s and out at 0.5 s, the figure shows at 1 s and goes at 1.5 s.
void driver::outofcar() {
  driverdummy->set_active(false);
  eng::Log::info("driverexit");
  start_routine(show_after(1.0f, false));
}

void driver::reflect(eng::Reflector<driver>& r) {
  r.field<&driver::driverdummy>("driverdummy").op<&driver::sitcar>("sitcar").op<&driver::outofcar>("outofcar");
}

eng::Routine ride::riders_after(float seconds, bool on) {
  co_await eng::wait_seconds(seconds);
  riderdummy->set_active(on);
  riderdummy2->set_active(on);
  riderdummy3->set_active(on);
  riderdummy4->set_active(on);
}

// Boarding and leaving wait equally long, so after quick presses the last one decides what is
// shown.
void ride::onride() { start_routine(riders_after(2.0f, true)); }
void ride::offride() { start_routine(riders_after(2.0f, false)); }

void ride::reflect(eng::Reflector<ride>& r) {
  r.field<&ride::riderdummy>("riderdummy")
      .field<&ride::riderdummy2>("riderdummy2")
      .field<&ride::riderdummy3>("riderdummy3")
      .field<&ride::riderdummy4>("riderdummy4")
      .op<&ride::onride>("onride")
      .op<&ride::offride>("offride");
}

void cardooropen::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  eng::require<eng::Animator>(dummy).set_trigger(kCarin);
}

void cardooropen::reflect(eng::Reflector<cardooropen>& r) { r.field<&cardooropen::dummy>("dummy"); }

// --- Control panels -------------------------------------------------------------------

eng::Routine controlsoff::back_after_a_second() {
  co_await eng::wait_seconds(1.0f);
  vcontrols->set_active(true);
}

void controlsoff::btncontrols() {
  vcontrols->set_active(false);
  start_routine(back_after_a_second());
}

void controlsoff::reflect(eng::Reflector<controlsoff>& r) {
  r.field<&controlsoff::vcontrols>("vcontrols")
      .op<&controlsoff::btncontrols>("btncontrols")
      .op<&controlsoff::stoplz>("stoplz")
      .op<&controlsoff::nostop>("nostop");
}

namespace player_detail {
void ControlHider::start() { HUD_PopupManager::Instance->onhideControl(); }
// The constructor fixes the choice: controloff repeats the call each frame, offcontroll leaves it
// at the one in start.
void ControlHider::update() {
  if (every_frame_) HUD_PopupManager::Instance->onhideControl();
}
}  // namespace player_detail

void vcontroloff::update() { cont->set_active(false); }

void vcontroloff::on_trigger_enter(eng::Collider& other) {
  if (is_vehicle(other)) cont->set_active(false);
}

void vcontroloff::reflect(eng::Reflector<vcontroloff>& r) { r.field<&vcontroloff::cont>("cont"); }

void ControlsShift::ShowButton() { SitIn->game_object().set_active(true); }
void ControlsShift::HideButton() { SitIn->game_object().set_active(false); }

void ControlsShift::reflect(eng::Reflector<ControlsShift>& r) {
  r.field<&ControlsShift::SitIn>("SitIn").op<&ControlsShift::ShowButton>("ShowButton").op<&ControlsShift::HideButton>(
      "HideButton");
}

// --- Brake and release ------------------------------------------------------------------

namespace player_detail {
void DragVolume::reflect(eng::Reflector<DragVolume>& r) {
  r.field<&DragVolume::rb>("rb").field<&DragVolume::drag>("drag").field<&DragVolume::a>("a");
}
}  // namespace player_detail

// 20 lies above the default holdDrag of 10, so the drive is cut as well. The value is fixed here;
// the `drag` field plays no part.
void rigi::stop() { rb->drag = 20.0f; }

eng::Routine rigi::release_after_a_second() {
  co_await eng::wait_seconds(1.0f);
  rb->drag = 0.0f;
}

// The collider only tells that the vehicle came in; the drag is set on the body in `rb`. After the
// second it becomes 0, whatever it was before.
void rigi::on_trigger_enter(eng::Collider& other) {
  if (!is_vehicle(other)) return;
  stop();
  eng::Log::info("stop");
  start_routine(release_after_a_second());
}

void rigi::reflect(eng::Reflector<rigi>& r) { r.op<&rigi::stop>("stop"); }

void rigizero::stop() { rb->drag = 0.0f; }

void rigizero::on_trigger_enter(eng::Collider& other) {
  if (is_vehicle(other)) stop();
}

void rigizero::reflect(eng::Reflector<rigizero>& r) { r.op<&rigizero::stop>("stop"); }

// Whether this brakes or releases depends on `value`: at holdDrag or more the drive is cut, below
// it the vehicle can drive.
void cardrag::on_trigger_enter(eng::Collider& other) {
  if (is_vehicle(other)) eng::require<eng::Rigidbody>(car).drag = value;
}

void cardrag::reflect(eng::Reflector<cardrag>& r) { r.field<&cardrag::car>("car").field<&cardrag::value>("value"); }

eng::Routine carstop::hold() {
  eng::require<eng::Rigidbody>(car).drag = 100.0f;
  if (eng::Camera* c = cam.get()) c->game_object().set_active(true);
  co_await eng::wait_seconds(static_cast<float>(time));
  // The camera is fetched afresh after the wait, since it may have gone in the meantime.
  if (eng::Camera* c = cam.get()) c->game_object().set_active(false);
  eng::require<eng::Rigidbody>(car).drag = 0.05f;
}

void carstop::start() { start_routine(hold()); }

void carstop::reflect(eng::Reflector<carstop>& r) {
  r.field<&carstop::car>("car").field<&carstop::time>("time").field<&carstop::cam>("cam");
}

// --- Parking bays -------------------------------------------------------------------------

namespace player_detail {
void ParkingBar::show_parked_image() {
  eng::require<eng::ui::Image>(car).set_enabled(true);
}

void ParkingBar::reflect(eng::Reflector<ParkingBar>& r) {
  r.field<&ParkingBar::parkcanvas>("parkcanvas")
      .field<&ParkingBar::Mask>("Mask")
      .field<&ParkingBar::rb>("rb")
      .field<&ParkingBar::car>("car");
}
}  // namespace player_detail

void parkingsystem::on_trigger_stay(eng::Collider& other) {
  if (!is_vehicle(other)) return;
  parkcanvas->set_active(true);
  eng::require<HUD_PopupManager>(gm).onhideControl();
  fill_step();
}

void parkingsystem::update() {
  // Once per bay: the vehicle staying on (or an empty reference below) asks no more.
  if (bar_.done() || !bar_.crossed(*Mask)) return;
  // Sets the drag to 20, which cuts the drive before the win is reported.
  stop();
  show_parked_image();
  eng::require<GameManager>(gm).onSuccess();
}

void parkingsystem::reflect(eng::Reflector<parkingsystem>& r) {
  r.field<&parkingsystem::gm>("gm").op<&parkingsystem::stop>("stop");
}

// Here a step adds about 0.05, so some 19 steps fill the bar, roughly 0.4 s at 0.02 s each.
void parkingsys2::on_trigger_stay(eng::Collider& other) {
  if (!is_vehicle(other)) return;
  parkcanvas->set_active(true);
  fill_step();
}

void parkingsys2::on_trigger_exit(eng::Collider& other) {
  if (is_vehicle(other)) parkcanvas->set_active(false);
}

// Has no once-only test like the one in parkingsystem: in each frame with a full bar the drag is
// set to 0 and the image switched on again.
void parkingsys2::update() {
  if (!bar_.full(*Mask)) return;
  nonstop();
  show_parked_image();
}

void parkingsys2::reflect(eng::Reflector<parkingsys2>& r) {
  r.op<&parkingsys2::stop>("stop").op<&parkingsys2::nonstop>("nonstop");
}

}  // namespace game
