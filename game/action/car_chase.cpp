/*
 * Drives chase and smash sequences from trigger entries, button presses and a clock. Where a
 * damage bar is used, events change the fill of the Mask image and update reads it back each
 * frame, so the consequences follow from update and not from the event itself. ProgressBar and
 * Outcome members latch the end of a sequence, which keeps success, failure and the return of the
 * controls from being repeated. Delayed steps run as routines, and results go to the GameManager.
 */
#include "game/action/car_chase.hpp"

#include "engine/core/log.hpp"
#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/tags.hpp"

#include <cstdio>

namespace game {

namespace {

const eng::AnimParam kAttack("attack");
const eng::AnimParam kHit("hit");
const eng::AnimParam kOpen("open");

const eng::Tag& criminal_tag() {
  static const eng::Tag t("criminal");
  return t;
}

bool tagged(const eng::Collider& c, const eng::Tag& tag) { return c.game_object().compare_tag(tag); }

constexpr float kBurning = 0.7f;  // above it the prop is on fire

}  // namespace

// --- Ram bars on a fleeing car ---------------------------------------------------------------

namespace action_detail {

void RamBar::start() {
  chasecarsystem->set_active(true);
  // The counts of rams include this 0.01. With a step of 0.15 the bar stands at about 0.76 after
  // five rams (burning), 0.91 after six and past 0.95 at the seventh; with 0.2 it burns at the
  // fourth (0.81) and finishes at the fifth (1.01). The share of the frame time adds too little to
  // change this.
  Mask->set_fill_amount(0.01f);
}

void RamBar::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, vehicle_tag())) return;
  eng::Log::info("smash");
  ProgressBar::add(*Mask, *this, {step_});
}

void RamBar::update() {
  eng::ui::Image& mask = *Mask;
  if (mask.fill_amount() > kBurning) fire->set_active(true);
  // The crossing is reported once, so the steps below run in a single frame although the bar stays
  // above the mark.
  if (!bar_.crossed(mask)) return;
  eng::Log::info("asdasd");
  // A virtual call: for chasecarforenemy it halts both cars.
  stop();
  chasecarsystem->set_active(false);
  start_routine(capture());
}

void RamBar::stop() { rb->drag = 200.0f; }

// The bar is already done when this starts, so finished() is true for the 2 s before success is
// reported.
eng::Routine RamBar::capture() {
  co_await eng::wait_seconds(2.0f);
  eng::require<GameManager>(gm).onSuccess();
}

void RamBar::reflect(eng::Reflector<RamBar>& r) {
  r.field<&RamBar::gm>("gm")
      .field<&RamBar::player>("player")
      .field<&RamBar::fire>("fire")
      .field<&RamBar::chasecarsystem>("chasecarsystem")
      .field<&RamBar::rb>("rb")
      .field<&RamBar::Mask>("Mask")
      .op<&RamBar::stop>("stop");
}

}  // namespace action_detail

void chasecarforenemy::stop() {
  // The override replaces the base version, so without this call the first car would drive on.
  RamBar::stop();
  rb2->drag = 200.0f;
}

void chasecarforenemy::reflect(eng::Reflector<chasecarforenemy>& r) {
  // Just the added field is listed here; the class names RamBar as its reflect_base for the
  // inherited ones.
  r.field<&chasecarforenemy::rb2>("rb2");
}

// --- carchasehealth ----------------------------------------------------------------------------

void carchasehealth::start() { Mask->set_fill_amount(0.01f); }

void carchasehealth::on_trigger_enter(eng::Collider& other) {
  // Once the car burns there is nothing left to smash: walking in again does
  // not hide the controls (nothing would bring them back).
  if (!tagged(other, player_tag()) || bar_.done()) return;
  // The controls hidden here come back in update when the bar crosses its mark, so the two calls
  // must stay paired.
  eng::require<HUD_PopupManager>(gm).onhideControl();
  chasecarsystem->set_active(true);
}

void carchasehealth::smash() {
  eng::Log::info("smash");
  eng::require<eng::Animator>(player).set_trigger(kAttack);
  // The first press brings the bar to about 0.51, below both marks. The second brings it to about
  // 1.01, past 0.7 and 0.95 together, so the fire and the end of the sequence come in the same
  // update.
  ProgressBar::add(*Mask, *this, {0.5f});
  attackbtn->set_active(false);
  start_routine(button_back());
}

eng::Routine carchasehealth::button_back() {
  co_await eng::wait_seconds(1.0f);
  attackbtn->set_active(true);
}

void carchasehealth::update() {
  eng::ui::Image& mask = *Mask;
  if (mask.fill_amount() > kBurning) fire->set_active(true);
  if (!bar_.crossed(mask)) return;
  eng::Log::info("asdasd");
  fire->set_active(true);
  chasecarsystem->set_active(false);
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
  sysobj->set_active(false);
}

void carchasehealth::reflect(eng::Reflector<carchasehealth>& r) {
  r.field<&carchasehealth::gm>("gm")
      .field<&carchasehealth::player>("player")
      .field<&carchasehealth::fire>("fire")
      .field<&carchasehealth::chasecarsystem>("chasecarsystem")
      .field<&carchasehealth::sysobj>("sysobj")
      .field<&carchasehealth::attackbtn>("attackbtn")
      .field<&carchasehealth::Mask>("Mask")
      .op<&carchasehealth::smash>("smash");
}

// --- carhealthcom ------------------------------------------------------------------------------

void carhealthcom::start() { Mask->set_fill_amount(0.01f); }

void carhealthcom::on_trigger_enter(eng::Collider& other) {
  // An open door is not broken again (the controls would stay hidden).
  if (!tagged(other, player_tag()) || bar_.done()) return;
  doorbreaksystem->set_active(true);
  eng::require<HUD_PopupManager>(gm).onhideControl();
}

void carhealthcom::smashdoor() {
  eng::require<eng::Animator>(player).set_trigger(kHit);
  // Six presses reach about 0.91 and the seventh crosses 0.95. Unlike smash, this does not hide a
  // button between presses.
  ProgressBar::add(*Mask, *this, {0.15f});
}

void carhealthcom::update() {
  // Until the crossing nothing happens here; then the door opens, the prompt goes and the controls
  // hidden on entry return, once.
  if (!bar_.crossed(*Mask)) return;
  eng::require<eng::Animator>(dummdoor).set_trigger(kOpen);
  doorbreaksystem->set_active(false);
  doorbreakobj->set_active(false);
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
}

void carhealthcom::reflect(eng::Reflector<carhealthcom>& r) {
  r.field<&carhealthcom::gm>("gm")
      .field<&carhealthcom::doorbreakobj>("doorbreakobj")
      .field<&carhealthcom::player>("player")
      .field<&carhealthcom::doorbreaksystem>("doorbreaksystem")
      .field<&carhealthcom::Mask>("Mask")
      .field<&carhealthcom::dummdoor>("dummdoor")
      .op<&carhealthcom::smashdoor>("smashdoor");
}

// --- carchase ----------------------------------------------------------------------------------

void carchase::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, player_tag())) return;
  // No start sets the fill here, so the number of entries needed depends on the fill the image
  // begins with: from 0, six give about 0.9 and the seventh crosses.
  ProgressBar::add(*Mask, *this, {0.15f});
}

void carchase::update() {
  if (bar_.crossed(*Mask)) eng::Log::info("asdasd");
}

void carchase::stop() { rb->drag = 20.0f; }

void carchase::reflect(eng::Reflector<carchase>& r) {
  r.field<&carchase::rb>("rb")
      .field<&carchase::dummy>("dummy")
      .field<&carchase::scancam>("scancam")
      .field<&carchase::Mask>("Mask")
      .op<&carchase::stop>("stop");
}

// --- catchplayer -------------------------------------------------------------------------------

void catchplayer::start() {
  // HUD_PopupManager::Instance and its PauseButton must be set before this start runs.
  HUD_PopupManager::Instance->PauseButton->game_object().set_active(false);
  progresBarr->set_active(true);
  timeeText->set_active(true);
  timerIsRunning = true;
  // From a full bar four touches leave just under 0.2, and the fifth empties it.
  Mask->set_fill_amount(1.0f);
}

void catchplayer::touched(const eng::GameObject& other) {
  if (!other.compare_tag(player_tag())) return;
  ProgressBar::drain(*Mask, *this, {0.2f});
}

void catchplayer::on_trigger_enter(eng::Collider& other) { touched(other.game_object()); }

void catchplayer::on_collision_enter(const eng::Collision& collision) {
  // A collision may come without an object; such a contact costs nothing.
  if (collision.game_object) touched(*collision.game_object);
}

void catchplayer::update() {
  char shown[32];
  // Written before the clock moves, so the text shows the time left after the previous frame:
  // 60.00 in the first one with the default time.
  std::snprintf(shown, sizeof shown, "%.2f", static_cast<double>(timeRemaining));
  eng::ui::Text& text = *timeText;
  if (text.text != shown) text.text = shown;
  // The first outcome ends the escape: a bar emptied in the frame the clock
  // runs out loses, and touches after the win cannot also lose it.
  if (ended_.first(Mask->fill_amount() <= 0.0f)) {
    // With the clock stopped, later frames return before the win below.
    timerIsRunning = false;
    GameManager::Instance->onFail();
    return;
  }
  if (timerIsRunning && timeRemaining > 0.0f) timeRemaining -= delta_time();
  if (!timerIsRunning || timeRemaining > 0.0f) return;
  eng::Log::info("Time has run out!");
  timerIsRunning = false;
  // The last step can overshoot: 0.010 s left less a frame of 0.016 s gives -0.006. Back at 0, the
  // text reads 0.00 from the next frame on.
  timeRemaining = 0.0f;
  moral->set_active(true);
  if (ended_.first(true)) GameManager::Instance->onSuccess();
  // The bar is refilled only after the outcome is settled; touches can still drain it, but no loss
  // follows.
  Mask->set_fill_amount(1.0f);
  LevelManager::instance->EventCamera->set_active(true);
  // The flag is also a reflected field, so a scene that sets it to true wins without the clip.
  if (!d) {
    AudioManager& am = *AM;
    am.PlaySound(am.Win);
    d = true;
  }
}

void catchplayer::reflect(eng::Reflector<catchplayer>& r) {
  r.field<&catchplayer::timerIsRunning>("timerIsRunning")
      .field<&catchplayer::timeRemaining>("timeRemaining")
      .field<&catchplayer::timeText>("timeText")
      .field<&catchplayer::Mask>("Mask")
      .field<&catchplayer::AM>("AM")
      .field<&catchplayer::progresBarr>("progresBarr")
      .field<&catchplayer::moral>("moral")
      .field<&catchplayer::timeeText>("timeeText")
      .field<&catchplayer::d>("d");
}

// --- collisionchase ----------------------------------------------------------------------------

void collisionchase::start() {
  // The time scale belongs to the whole world, so a value left by something else, such as a pause,
  // would otherwise carry into this sequence.
  world().time().time_scale = 1.0f;
  // Overwrites any health the scene gives, which keeps it a multiple of 20 as the test for exactly
  // 0 needs.
  health = 100;
}

void collisionchase::on_trigger_enter(eng::Collider& other) {
  if (!tagged(other, criminal_tag())) return;
  health -= 20;
  slid->set_value(static_cast<float>(health));
  eng::Log::info("{}", health);
  // Health runs 80, 60, 40, 20, 0. A sixth entry makes it -20, which is not 0, so success is not
  // reported again.
  if (health != 0) return;
  eng::require<GameManager>(levelupp).onSuccess();
  eng::Log::info("levelup");
}

void collisionchase::reflect(eng::Reflector<collisionchase>& r) {
  r.field<&collisionchase::health>("health")
      .field<&collisionchase::slid>("slid")
      .field<&collisionchase::levelupp>("levelupp");
}

// --- CHARCHASEactive ---------------------------------------------------------------------------

void CHARCHASEactive::on_trigger_enter(eng::Collider&) {
  // The collider is not examined, so whatever enters the volume starts the launch.
  plocam->set_active(true);
  start_routine(launch());
}

eng::Routine CHARCHASEactive::launch() {
  co_await eng::wait_seconds(2.0f);
  // Both cars change over in the same resumption of the routine, with no wait between, so no frame
  // passes with both or neither of them.
  aicar->set_active(true);
  dumaicar->set_active(false);
  plocam->set_active(false);
  plosys->set_active(false);
}

void CHARCHASEactive::reflect(eng::Reflector<CHARCHASEactive>& r) {
  r.field<&CHARCHASEactive::plocam>("plocam")
      .field<&CHARCHASEactive::plosys>("plosys")
      .field<&CHARCHASEactive::aicar>("aicar")
      .field<&CHARCHASEactive::dumaicar>("dumaicar");
}

}  // namespace game
