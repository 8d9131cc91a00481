/*
 * Plays a water cannon sequence by switching scene objects on and off, setting animator triggers
 * and waiting between steps. The methods registered as ops are the entry points for callers
 * outside, such as buttons; the classes do not call one another and meet only in the scene objects
 * they refer to. A shot runs from fired through a routine to the GameManager, while a drag is
 * polled in update.
 */
#include "game/action/cannon.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/math.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

namespace game {

namespace {
const eng::AnimParam kLeft("left");
const eng::AnimParam kRight("right");
}  // namespace

// --- canonactivation ---------------------------------------------------------------------------

void canonactivation::activation() {
  canonactivate->set_active(true);
  vc->set_active(false);
}

void canonactivation::deactivation() {
  canonactivate->set_active(false);
  vc->set_active(true);
}

void canonactivation::reflect(eng::Reflector<canonactivation>& r) {
  r.field<&canonactivation::canonactivate>("canonactivate")
      .field<&canonactivation::vc>("vc")
      .op<&canonactivation::activation>("activation")
      .op<&canonactivation::deactivation>("deactivation");
}

// --- cannoncontrols ----------------------------------------------------------------------------

void cannoncontrols::start() {
  // This runs as soon as the component starts, so gm must carry a HUD_PopupManager by then.
  eng::require<HUD_PopupManager>(gm).onhideControl();
  vc->set_active(false);
}

void cannoncontrols::canoncanvas() {
  watercanvas->set_active(true);
  cannoncam->set_active(true);
}

void cannoncontrols::left() { eng::require<eng::Animator>(canon).set_trigger(kLeft); }
void cannoncontrols::right() { eng::require<eng::Animator>(canon).set_trigger(kRight); }

void cannoncontrols::reflect(eng::Reflector<cannoncontrols>& r) {
  r.field<&cannoncontrols::gm>("gm")
      .field<&cannoncontrols::vc>("vc")
      .field<&cannoncontrols::water>("water")
      .field<&cannoncontrols::watercanvas>("watercanvas")
      .field<&cannoncontrols::canon>("canon")
      .field<&cannoncontrols::cannoncam>("cannoncam")
      .op<&cannoncontrols::canoncanvas>("canoncanvas")
      .op<&cannoncontrols::left>("left")
      .op<&cannoncontrols::right>("right");
}

// --- canonfire ---------------------------------------------------------------------------------

void canonfire::fired() {
  // Without this guard a second press would start another watering, which would report success
  // again.
  if (!shot_.first(true)) return;  // one watering, one win
  water->set_active(true);
  start_routine(watering());
}

eng::Routine canonfire::watering() {
  // The waits spread the routine over 6 s (3 + 1 + 2), so the objects it names must still exist
  // when each step is reached.
  co_await eng::wait_seconds(3.0f);
  fire->set_active(false);
  fire1->set_active(false);
  co_await eng::wait_seconds(1.0f);
  water->set_active(false);
  co_await eng::wait_seconds(2.0f);
  eng::require<GameManager>(gm).onSuccess();
}

void canonfire::reflect(eng::Reflector<canonfire>& r) {
  r.field<&canonfire::water>("water")
      .field<&canonfire::fire>("fire")
      .field<&canonfire::fire1>("fire1")
      .field<&canonfire::gm>("gm")
      .op<&canonfire::fired>("fired");
}

// --- cannonmovement ----------------------------------------------------------------------------

void cannonmovement::update() {
  eng::Input* input = world().service<eng::Input>();
  if (!input) return;
  const eng::TouchControls& tc = input->controls();
  if (tc.touch_count() <= 0) return;
  touchcan = tc.touch(0);
  if (touchcan.phase != eng::TouchPhase::Moved) return;
  eng::Transform& t = transform();
  // The turn follows the distance dragged, so no frame time enters. At speed 0.2 a drag of 10
  // pixels turns the cannon 2 degrees; at the default speed of 0 it does not turn.
  t.set_rotation(eng::math::euler(0.0f, touchcan.delta_position.x * speed, 0.0f) * t.rotation());
}

void cannonmovement::reflect(eng::Reflector<cannonmovement>& r) { r.field<&cannonmovement::speed>("speed"); }

}  // namespace game
