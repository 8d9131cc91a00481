/*
 * Trigger volumes that move doors by setting parameters on their animators. Each handler first
 * checks the tag of the collider that came in or out, then either drives the door at once or shows
 * a button whose press does the work. GarageDoorController holds the door in an integer state,
 * while the other classes fire one-shot triggers. doorclose and lockeddoor share the timed door
 * sound of DoorButtonBase. doorbreakcrowbarr splits its work: smash() feeds the bar, and update()
 * watches it and opens the door.
 */
#include "game/checkpoints/doors.hpp"

#include "game/action/inventory.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/tags.hpp"

namespace game {

namespace {

// The doors' animator vocabulary.
const eng::AnimParam kOpen("open");
const eng::AnimParam kClose("close");
const eng::AnimParam kKhulja("khulja");
const eng::AnimParam kHit("hit");
const eng::AnimParam kDoor("door");

bool is_player(const eng::Collider& c) { return c.game_object().compare_tag(player_tag()); }

}  // namespace

// --- GarageDoorController ---------------------------------------------------------------

void GarageDoorController::start() {
  // A first try at finding the manager; if no tagged object exists yet, LM stays null and
  // right_player() looks again.
  if (eng::GameObject* m = world().find_with_tag(level_manager_tag())) LM = m->get_component<LevelManager>();
  anim = GarageDoor->game_object().get_component<eng::Animator>();
}

// Pairs the collider's tag with the level manager's state, so each kind of collider counts only in
// its own state. A parked vehicle touching the volume while the player walks gives in_car true but
// state onFoot, and the result is false.
bool GarageDoorController::right_player(const eng::Collider& other) {
  if (!LM)
    if (eng::GameObject* m = world().find_with_tag(level_manager_tag())) LM = m->get_component<LevelManager>();
  const eng::GameObject& o = other.game_object();
  const bool on_foot = o.compare_tag(player_tag());
  const bool in_car = o.compare_tag(vehicle_tag());
  // Other colliders leave here, before the manager is asked for its state.
  if (!on_foot && !in_car) return false;
  const PlayerState state = LM->getPlayerState();
  return (on_foot && state == PlayerState::onFoot) || (in_car && state == PlayerState::onRide);
}

void GarageDoorController::on_trigger_enter(eng::Collider& other) {
  // The integer keeps its value until it is written again, so it is set, and the entry logged,
  // only when the door is not already at 1.
  if (right_player(other) && anim->get_integer(kDoor) != 1) {
    anim->set_integer(kDoor, 1);
    eng::Log::info("enter");
  }
}

// Catches a change of state inside the volume: a player who switches between walking and driving
// there can fail the test on entry, and the door still goes to 1 as soon as tag and state agree.
void GarageDoorController::on_trigger_stay(eng::Collider& other) {
  if (right_player(other)) {
    anim->set_integer(kDoor, 1);
    eng::Log::info("stay");
  }
}

void GarageDoorController::on_trigger_exit(eng::Collider& other) {
  // Leaving passes the same test as entering, so a collider whose tag does not fit the current
  // state does not close the door.
  if (right_player(other) && anim->get_integer(kDoor) != 0) {
    anim->set_integer(kDoor, 0);
    eng::Log::info("exit");
  }
}

// The strings are separate from the C++ member names, so renaming a member does not change the
// reflected name.
void GarageDoorController::reflect(eng::Reflector<GarageDoorController>& r) {
  r.field<&GarageDoorController::GarageDoor>("GarageDoor")
      .field<&GarageDoorController::anim>("anim")
      .field<&GarageDoorController::LM>("LM");
}

// --- dooropentrig, dooropening --------------------------------------------------------------

void dooropentrig::on_trigger_enter(eng::Collider& other) {
  // The animator is looked up on dumdoor at each event rather than kept, so dumdoor has to carry
  // one whenever the player crosses the volume.
  if (is_player(other)) eng::require<eng::Animator>(dumdoor).set_trigger(kOpen);
}

void dooropentrig::on_trigger_exit(eng::Collider& other) {
  if (is_player(other)) eng::require<eng::Animator>(dumdoor).set_trigger(kClose);
}

void dooropentrig::reflect(eng::Reflector<dooropentrig>& r) { r.field<&dooropentrig::dumdoor>("dumdoor"); }

void dooropening::on_trigger_enter(eng::Collider& other) {
  eng::Log::info("asdsd");
  const eng::GameObject& o = other.game_object();
  if (o.compare_tag(player_tag()) || o.compare_tag(vehicle_tag())) {
    // Both wings get the same trigger in the same call. There is no exit handler in this class, so
    // nothing here closes the gate again.
    eng::require<eng::Animator>(dummy).set_trigger(kKhulja);
    eng::require<eng::Animator>(dummy2).set_trigger(kKhulja);
  }
}

void dooropening::reflect(eng::Reflector<dooropening>& r) {
  r.field<&dooropening::dummy>("dummy").field<&dooropening::dummy2>("dummy2");
}

// --- Door buttons ------------------------------------------------------------------------------

void DoorButtonBase::play_door_sound() { start_routine(door_sound()); }

// A coroutine: it gives control back at the wait and finishes five seconds later, so a button
// handler that starts it carries on without blocking.
eng::Routine DoorButtonBase::door_sound() {
  dooropensound->set_active(true);
  co_await eng::wait_seconds(5.0f);
  dooropensound->set_active(false);
}

void doorclose::on_trigger_enter(eng::Collider& other) {
  if (is_player(other)) hand->game_object().set_active(true);
}

void doorclose::on_trigger_exit(eng::Collider& other) {
  if (is_player(other)) hand->game_object().set_active(false);
}

// The press leaves the button showing; on_trigger_exit() hides it when the player walks out.
void doorclose::actionbtndoor() {
  eng::require<eng::Animator>(doorToOpen).set_trigger(kClose);
  play_door_sound();
}

// doorToOpen, hand and dooropensound are inherited. DoorButtonBase has no reflect() of its own, so
// each derived class has to list them itself.
void doorclose::reflect(eng::Reflector<doorclose>& r) {
  r.field<&doorclose::doorToOpen>("doorToOpen")
      .field<&doorclose::hand>("hand")
      .field<&doorclose::dooropensound>("dooropensound")
      .op<&doorclose::actionbtndoor>("actionbtndoor");
}

void doorclosetrig::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  btndoor->set_active(true);
  eng::require<HUD_PopupManager>(gm).onhideControl();
}

void doorclosetrig::on_trigger_exit(eng::Collider&) { btndoor->set_active(false); }

// Works once per activation of the trigger object: with shutdoortrig off, the volume no longer
// offers the button. The statements after that line still run, because switching an object off
// does not cut short the method in progress.
void doorclosetrig::shudoor() {
  eng::require<eng::Animator>(dumdoor).set_trigger(kClose);
  shutdoortrig->set_active(false);
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
  btndoor->set_active(false);
  audioclip->play();
}

void doorclosetrig::reflect(eng::Reflector<doorclosetrig>& r) {
  r.field<&doorclosetrig::dumdoor>("dumdoor")
      .field<&doorclosetrig::btndoor>("btndoor")
      .field<&doorclosetrig::shutdoortrig>("shutdoortrig")
      .field<&doorclosetrig::audioclip>("audioclip")
      .field<&doorclosetrig::gm>("gm")
      .op<&doorclosetrig::shudoor>("shudoor");
}

// --- lockeddoor ------------------------------------------------------------------------------------

void lockeddoor::on_trigger_enter(eng::Collider& other) {
  if (!is_player(other)) return;
  // Without the key in hand nothing happens.
  if (key1->active_in_hierarchy()) hand->game_object().set_active(true);
}

void lockeddoor::actionbtndoor() {
  // The inventory's chain goes on with the spear. A level without an
  // inventory is a missing reference: the press ends here, the door stays shut.
  inventory::instamce->spear->set_active(true);
  eng::require<eng::Animator>(doorToOpen).set_trigger(kClose);
  hand->game_object().set_active(false);
  play_door_sound();
  // The key is spent here. With key1 inactive the test in on_trigger_enter() fails, so the door
  // does not offer its button again unless key1 is switched back on.
  keypanelbtn->set_interactable(false);
  key1->set_active(false);
  LevelManager::instance->TaskCompleted(ObjectiveName);
}

void lockeddoor::reflect(eng::Reflector<lockeddoor>& r) {
  r.field<&lockeddoor::doorToOpen>("doorToOpen")
      .field<&lockeddoor::hand>("hand")
      .field<&lockeddoor::keypanelbtn>("keypanelbtn")
      .field<&lockeddoor::dooropensound>("dooropensound")
      .field<&lockeddoor::key1>("key1")
      .field<&lockeddoor::ObjectiveName>("ObjectiveName").names("objective")
      .op<&lockeddoor::actionbtndoor>("actionbtndoor");
}

// --- doorbreakcrowbarr -----------------------------------------------------------------------------

void doorbreakcrowbarr::start() { Mask->set_fill_amount(0.01f); }

void doorbreakcrowbarr::on_trigger_enter(eng::Collider& other) {
  // Once the door is open there is nothing left to break: walking in again
  // does not bring the bar back (it could never be finished again).
  if (!is_player(other) || bar_.done()) return;
  // Hiding the controls and showing chasecarsystem belong together; update() undoes both when the
  // bar is crossed.
  eng::require<HUD_PopupManager>(gm).onhideControl();
  chasecarsystem->set_active(true);
}

// A tap plays the hit and feeds the bar, nothing more. Whether the door gives way is decided in
// update().
void doorbreakcrowbarr::smash() {
  eng::Log::info("smash");
  eng::require<eng::Animator>(player).set_trigger(kHit);
  bar_.add(*Mask, *this, {0.05f});
}

void doorbreakcrowbarr::update() {
  // done() is tested first, so after the door has opened the bar is no longer polled and the steps
  // below do not run again.
  if (bar_.done() || !bar_.crossed(*Mask)) return;
  eng::Log::info("asdasd");
  chasecarsystem->set_active(false);
  eng::require<eng::Animator>(dumdoor).set_trigger(kOpen);
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
  sysobj->set_active(false);
}

void doorbreakcrowbarr::reflect(eng::Reflector<doorbreakcrowbarr>& r) {
  r.field<&doorbreakcrowbarr::dumdoor>("dumdoor")
      .field<&doorbreakcrowbarr::player>("player")
      .field<&doorbreakcrowbarr::gm>("gm")
      .field<&doorbreakcrowbarr::chasecarsystem>("chasecarsystem")
      .field<&doorbreakcrowbarr::sysobj>("sysobj")
      .field<&doorbreakcrowbarr::attackbtn>("attackbtn")
      .field<&doorbreakcrowbarr::Mask>("Mask")
      .op<&doorbreakcrowbarr::smash>("smash")
      .op<&doorbreakcrowbarr::stop>("stop");
}

}  // namespace game
