/*
 * Turns trigger contacts in a surfing level into progress, pay and an end result. Objects that
 * need the shared ones fetch them by tag in start(), and the trigger handlers ignore colliders
 * that is_surfer() rejects. Rings advance an index in the shared checkpointsScript, and
 * finishpoint later compares that index with the ring count to decide the result. Finishes and
 * barrels stop the rider and swap cameras at once, then a routine waits before telling
 * GameManager. The breakable obstacle and the steered surfer stand apart from that flow: one runs
 * on scheduled steps and taps, the other on per-frame input.
 */
#include "game/action/surf.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/level/game_manager.hpp"
#include "game/player/path_followers.hpp"
#include "game/tags.hpp"

#include <cmath>

namespace game {

// The tag is built on the first call and shared afterwards, so code in other files can ask for it
// without depending on the order in which globals are initialised.
const eng::Tag& surfer_tag() {
  static const eng::Tag t("Surfer");
  return t;
}
const eng::Tag& water_tag() {
  static const eng::Tag t("Water");
  return t;
}

namespace {

const eng::Tag& main_camera_tag() {
  static const eng::Tag t("MainCamera");
  return t;
}
const eng::Tag& rotating_camera_tag() {
  static const eng::Tag t("CR");
  return t;
}

bool is_surfer(const eng::Collider& other) { return other.game_object().compare_tag(surfer_tag()); }

// The first active object with the tag, or null (the field stays empty).
eng::GameObject* tagged(const eng::World& world, const eng::Tag& tag) { return world.find_with_tag(tag); }

}  // namespace

void stop_rider(eng::GameObject& rider) { eng::require<followpath>(rider).set_enabled(false); }

// --- Rings -----------------------------------------------------------------------------

void CheckPointsTriggerd::start() { CheckPoints = tagged(world(), checkpoint_tag()); }

// Passing a ring moves the shared index on by one. With 3 rings and index 0, the passes give 1, 2
// and 3; the finish then sees 3 == 3 and counts the run as complete.
void CheckPointsTriggerd::on_trigger_enter(eng::Collider& other) {
  if (!is_surfer(other)) return;
  checkpointsScript& list = eng::require<checkpointsScript>(CheckPoints);
  const int rings = static_cast<int>(list.checkpoints.size());
  if (list.index == rings) return;  // every ring is passed: this one stays
  ++list.index;
  // The last pass leaves the index equal to the ring count, where there is no next ring to show,
  // so ActiveCP() is skipped.
  if (list.index < rings) list.ActiveCP();
  game::AudioManager& am = *audioManager;
  am.PlaySound(am.correct);
  world().destroy(&game_object());
}

void CheckPointsTriggerd::reflect(eng::Reflector<CheckPointsTriggerd>& r) {
  r.field<&CheckPointsTriggerd::CheckPoints>("CheckPoints").field<&CheckPointsTriggerd::audioManager>("audioManager");
}

// --- Finishes --------------------------------------------------------------------------

void RunFinishBase::find_all(bool with_rings) {
  Camera = tagged(world(), main_camera_tag());
  RotatingCamera = tagged(world(), rotating_camera_tag());
  // The tag lookup finds active objects only, so the end camera must still be on when start() runs
  // and has to be fetched before it is switched off. The null check lets the remaining lookups go
  // on when none was found.
  if (eng::GameObject* cr = RotatingCamera.get()) cr->set_active(false);
  Player = tagged(world(), player_tag());
  Gm = tagged(world(), game_manager_tag());
  if (with_rings) CheckPoints = tagged(world(), checkpoint_tag());
}

void RunFinishBase::end_run() {
  // The rider is stopped before the cameras change: a missing path follower ends the step here,
  // with the view still on the surfer.
  stop_rider(*Player);
  Camera->set_active(false);
  RotatingCamera->set_active(true);
}

// The outcome is fixed by the caller at the moment of contact, so nothing that happens during the
// wait can change it. The finish is destroyed last because the routine still uses its fields after
// the wait.
eng::Routine RunFinishBase::report(bool won, bool destroy_after) {
  game::AudioManager& am = *audioManager;
  am.PlaySound(won ? am.Win : am.Lose);
  co_await eng::wait_seconds(2.0f);
  GameManager& gm = eng::require<GameManager>(Gm);
  if (won) gm.onSuccess();
  else gm.onFail();
  if (destroy_after) world().destroy(&game_object());
}

void finishpoint::start() { find_all(true); }

void finishpoint::on_trigger_enter(eng::Collider& other) {
  // The surfer test comes first, so another collider touching the finish cannot use up the single
  // ending held by ended_.
  if (!is_surfer(other) || !ended_.first(true)) return;
  end_run();
  const checkpointsScript& list = eng::require<checkpointsScript>(CheckPoints);
  // The index counts passed rings, so with 5 rings an index of 5 wins and 4 loses. An empty list
  // wins while the index is 0.
  const bool all_passed = list.index == static_cast<int>(list.checkpoints.size());
  start_routine(report(all_passed, true));
}

// The ring list is not looked up, because this finish never reads it and reports a win whatever
// the rings say.
void coinslevelfinifh::start() { find_all(false); }

void coinslevelfinifh::on_trigger_enter(eng::Collider& other) {
  if (!is_surfer(other) || !ended_.first(true)) return;
  end_run();
  start_routine(report(true, false));
}

namespace {
// One template serves both finishes: the fields live in RunFinishBase, but each reflector is typed
// on the concrete class. The ended_ latch is not registered, so it stays private run-time state.
template <typename F>
void reflect_finish(eng::Reflector<F>& r) {
  r.template field<&F::Camera>("Camera")
      .template field<&F::RotatingCamera>("RotatingCamera")
      .template field<&F::Player>("Player")
      .template field<&F::Gm>("Gm")
      .template field<&F::CheckPoints>("CheckPoints")
      .template field<&F::audioManager>("audioManager");
}
}  // namespace

void finishpoint::reflect(eng::Reflector<finishpoint>& r) { reflect_finish(r); }
void coinslevelfinifh::reflect(eng::Reflector<coinslevelfinifh>& r) { reflect_finish(r); }

// --- Coins -----------------------------------------------------------------------------

void CoinScript::start() { GM = tagged(world(), game_manager_tag()); }

void CoinScript::on_trigger_enter(eng::Collider& other) {
  // The coin goes at the end of the frame; a second board collider (or a
  // second step in the frame) touching it before then does not pay again.
  if (!is_surfer(other) || paid_) return;
  // Payment comes before paid_ is set. If the GameManager component is missing, the step ends here
  // and the coin stays unpaid and in place.
  eng::require<GameManager>(GM).CoinsAddition(value);
  paid_ = true;
  game::AudioManager& am = *audioManager;
  am.PlaySound(am.wrong);
  world().destroy(&game_object());
}

void CoinScript::reflect(eng::Reflector<CoinScript>& r) {
  r.field<&CoinScript::GM>("GM").field<&CoinScript::value>("value").field<&CoinScript::audioManager>("audioManager");
}

// --- Barrels ---------------------------------------------------------------------------

void BarrelScript::start() {
  // Explosion and RotatingCamera are not looked up here, so both must be assigned through their
  // reflected fields before a hit. A tag lookup would miss them while they are inactive.
  gm = tagged(world(), game_manager_tag());
  Camera = tagged(world(), main_camera_tag());
  Player = tagged(world(), player_tag());
  water = tagged(world(), water_tag());
}

void BarrelScript::on_trigger_enter(eng::Collider& other) {
  if (!is_surfer(other) || !hit_.first(true)) return;
  stop_rider(*Player);
  Camera->set_active(false);
  RotatingCamera->set_active(true);
  Explosion->set_active(true);
  // Without its collider the water no longer carries the surfer, who sinks through it. The water
  // object itself stays active and visible.
  eng::require<eng::MeshCollider>(water).set_enabled(false);
  // Only the mesh is hidden. The barrel object must live on, since fail_routine() runs on it and
  // reads its fields after the wait.
  eng::require<eng::MeshRenderer>(game_object()).set_enabled(false);
  game::AudioManager& am = *audioManager;
  am.PlaySound(am.explosion);
  start_routine(fail_routine());
}

eng::Routine BarrelScript::fail_routine() {
  game::AudioManager& am = *audioManager;
  am.PlaySound(am.Lose);
  co_await eng::wait_seconds(1.0f);
  eng::require<GameManager>(gm).onbarrelFail();
}

void BarrelScript::reflect(eng::Reflector<BarrelScript>& r) {
  r.field<&BarrelScript::Explosion>("Explosion")
      .field<&BarrelScript::gm>("gm")
      .field<&BarrelScript::Camera>("Camera")
      .field<&BarrelScript::RotatingCamera>("RotatingCamera")
      .field<&BarrelScript::Player>("Player")
      .field<&BarrelScript::water>("water")
      .field<&BarrelScript::audioManager>("audioManager");
}

// --- Breakable obstacles -----------------------------------------------------------------

namespace {
// Plain functions in the shape invoke() takes. The cast holds because only destruction::start()
// schedules this step, passing itself.
void self_break(eng::Behaviour& self, const void*) { static_cast<destruction&>(self).Destruct(); }
void remove_obstacle(eng::Behaviour& self, const void*) { self.world().destroy(&self.game_object()); }
// Only the addresses matter; the values are never read. Two separate keys let Destruct() cancel a
// pending self-break without touching the removal step.
int kSelfBreak, kRemoval;  // keys of the two scheduled steps
}  // namespace

void destruction::start() {
  if (AutoDestroy) invoke(&self_break, &kSelfBreak, AutoDestTime);
  // The pitch is drawn once per obstacle and is heard when Destruct() plays the source.
  if (auto* source = get_component<eng::AudioSource>()) source->pitch = world().random().range(0.7f, 1.1f);
  for (auto& o : HidingObjs) o->set_active(true);
}

void destruction::on_trigger_enter(eng::Collider& other) {
  if (is_surfer(other)) Destruct();
}

void destruction::update() {
  // A tap on the obstacle: the primary pointer going down over it.
  if (!BreakByClick || broken_) return;
  eng::Input* input = world().service<eng::Input>();
  if (!input || !input->pointer_button_down(0)) return;
  const eng::Camera* cam = eng::Camera::main(world());
  eng::PhysicsWorld* physics = world().service<eng::PhysicsWorld>();
  if (!cam || !physics) return;
  const eng::Ray ray = cam->screen_point_to_ray(input->pointer_position());
  eng::RaycastHit hit;
  // The ray reaches 1000 units and also reports trigger volumes, so an obstacle whose collider is
  // a trigger can still be tapped.
  if (!physics->raycast(ray.origin, ray.direction, 1000.0f, eng::kDefaultRaycastLayers, hit, eng::QueryTriggers::Collide))
    return;
  // The collider hit must sit on this very object; a hit on a child or on another obstacle is not
  // a tap on this one.
  if (!hit.collider || &hit.collider->game_object() != &game_object()) return;
  BreakByClick = false;
  Destruct();
}

void destruction::Destruct() {
  // An obstacle breaks once: the surfer riding through what is left, or the
  // self-break coming after a tap, finds nothing more to burst.
  if (broken_) return;
  broken_ = true;
  // A tap or a ride-through may come before the timer, so the waiting self-break is dropped.
  cancel_invoke(&kSelfBreak);
  for (auto& o : HidingObjs) o->set_active(false);
  if (eng::GameObject* fx = FX.get()) fx->set_active(true);
  if (auto* source = get_component<eng::AudioSource>()) source->play();
  // The obstacle is switched off part by part instead of being deactivated, because it still has
  // to play its sound and carry the scheduled removal.
  if (auto* renderer = get_component<eng::Renderer>()) renderer->set_enabled(false);
  if (auto* collider = get_component<eng::Collider>()) collider->set_enabled(false);
  if (auto* body = get_component<eng::Rigidbody>()) body->is_kinematic = true;
  eng::Random& random = world().random();
  for (auto& piece : Chunks) {
    eng::GameObject& chunk = *piece;
    chunk.set_active(true);
    // Each chunk needs a Rigidbody. A missing one ends the step, leaving later chunks unbroken and
    // the removal unscheduled.
    eng::Rigidbody& body = eng::require<eng::Rigidbody>(chunk);
    // The push is relative, so it follows the chunk's own back axis and pieces that are turned
    // differently fly apart in different directions.
    body.add_relative_force(eng::math::kBack * ExplosionForce, eng::ForceMode::Force);
    const float spin_forward = random.range(-5.0f, 5.0f);
    const float spin_right = random.range(-5.0f, 5.0f);
    // With the default ChunksRotation of 20 and a draw from -5 to 5, the torque about each axis
    // lies between -100 and 100.
    body.add_relative_torque(eng::math::kForward * (-ChunksRotation * spin_forward), eng::ForceMode::Force);
    body.add_relative_torque(eng::math::kRight * (-ChunksRotation * spin_right), eng::ForceMode::Force);
  }
  // With DestroyAftertime off, the hidden obstacle stays in the world for good.
  if (DestroyAftertime) invoke(&remove_obstacle, &kRemoval, time);
}

void destruction::reflect(eng::Reflector<destruction>& r) {
  r.field<&destruction::Chunks>("Chunks")
      .field<&destruction::HidingObjs>("HidingObjs")
      .field<&destruction::Health>("Health")
      .field<&destruction::ExplosionForce>("ExplosionForce")
      .field<&destruction::ChunksRotation>("ChunksRotation")
      .field<&destruction::strength>("strength")
      .field<&destruction::BreakByClick>("BreakByClick")
      .field<&destruction::DestroyAftertime>("DestroyAftertime")
      .field<&destruction::time>("time")
      .field<&destruction::FX>("FX")
      .field<&destruction::AutoDestroy>("AutoDestroy")
      .field<&destruction::AutoDestTime>("AutoDestTime")
      .op<&destruction::Destruct>("Destruct");
}

// --- The steered surfer ------------------------------------------------------------------

void SurferMovement::start() {
  controller = get_component<eng::CharacterController>();
  // Control ids are resolved once here so that update() need not look them up by name every frame.
  if (eng::Input* input = world().service<eng::Input>()) {
    eng::TouchControls& controls = input->controls();
    horizontal_ = controls.id("Horizontal");
    vertical_ = controls.id("Vertical");
    jump_ = controls.id("Jump");
  }
}

// Moves the controller twice per frame: first along the input axes, then by the vertical velocity.
// Without an input service the surfer gets no steering or jump, but gravity still acts.
void SurferMovement::update() {
  eng::CharacterController& cc = *controller;
  eng::Input* input = world().service<eng::Input>();
  const float dt = delta_time();
  groundedPlayer = cc.is_grounded();
  // Falling speed is cleared on the surface; otherwise gravity would pile up while standing and
  // the next drop would start too fast. Upward speed is kept so that a jump is not cut short.
  if (groundedPlayer && playerVelocity.y < 0.0f) playerVelocity.y = 0.0f;
  eng::Vec3 move(0.0f);
  bool jump = false;
  if (input) {
    const eng::TouchControls& controls = input->controls();
    move = eng::Vec3(controls.axis(horizontal_), 0.0f, controls.axis(vertical_));
    jump = controls.button_down(jump_);
  }
  cc.move(move * dt * playerSpeed);
  // A zero vector has no direction, so with no input the surfer keeps the last heading.
  if (move != eng::Vec3(0.0f)) transform().set_forward(move);
  // gravityValue must be negative, or the root is taken of a negative number. With the defaults it
  // is sqrt(1 * -3 * -9.81), about 5.42 units per second upwards.
  if (jump && groundedPlayer) playerVelocity.y += std::sqrt(jumpHeight * -3.0f * gravityValue);
  playerVelocity.y += gravityValue * dt;
  cc.move(playerVelocity * dt);
}

void SurferMovement::reflect(eng::Reflector<SurferMovement>& r) {
  r.field<&SurferMovement::controller>("controller")
      .field<&SurferMovement::playerVelocity>("playerVelocity")
      .field<&SurferMovement::groundedPlayer>("groundedPlayer")
      .field<&SurferMovement::playerSpeed>("playerSpeed")
      .field<&SurferMovement::jumpHeight>("jumpHeight")
      .field<&SurferMovement::gravityValue>("gravityValue");
}

}  // namespace game
