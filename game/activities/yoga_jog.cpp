/*
 * Drives a yoga sequence and a jogging game, and times a held button. In the sequence each press
 * plays a pose, locks its own button and starts a timed routine: the first reveals the next
 * button, the second closes the sequence and wins the level. In the jogging game btn() raises the
 * bar while update() drains it and ends the level at either limit. The hold timer stands apart and
 * shares no state with the other two.
 */
#include "game/activities/yoga_jog.hpp"

#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

namespace game {

namespace {

const eng::AnimParam kYoga("yoga");
const eng::AnimParam kYoga1("yoga1");
const eng::AnimParam kIdle("Idle");

}  // namespace

// --- yogamoves --------------------------------------------------------------------------------

void yogamoves::start() { yogacam->set_active(true); }

void yogamoves::btn() {
  eng::require<eng::Animator>(dummy).set_trigger(kYoga1);
  // Locked before the routine starts, so a second press cannot start activbtn() twice.
  d1->set_interactable(false);
  start_routine(activbtn());
}

void yogamoves::btn1() {
  eng::require<eng::Animator>(dummy).set_trigger(kYoga1);
  d2->set_interactable(false);
  start_routine(activbtn2());
}

eng::Routine yogamoves::activbtn() {
  co_await eng::wait_seconds(3.0f);
  btnnext->set_active(true);
  yogacam->set_active(false);
}

eng::Routine yogamoves::activbtn2() {
  co_await eng::wait_seconds(4.0f);
  yogasystem->set_active(false);
  realcontrols->set_active(true);
  eng::require<GameManager>(gm).onSuccess();
}

void yogamoves::reflect(eng::Reflector<yogamoves>& r) {
  r.field<&yogamoves::dummy>("dummy")
      .field<&yogamoves::d1>("d1")
      .field<&yogamoves::d2>("d2")
      .field<&yogamoves::btnnext>("btnnext")
      .field<&yogamoves::yogasystem>("yogasystem")
      .field<&yogamoves::realcontrols>("realcontrols")
      .field<&yogamoves::gm>("gm")
      .field<&yogamoves::yogacam>("yogacam")
      .op<&yogamoves::btn>("btn")
      .op<&yogamoves::btn1>("btn1");
}

// --- joging -----------------------------------------------------------------------------------

void joging::start() {
  HUD_PopupManager::Instance->onhideControl();
  Mask->set_fill_amount(0.3f);
}

void joging::btn() {
  // From the start at 0.3 the win at 0.95 is 0.65 away, so it takes about 65 taps of 0.01, plus
  // those that make up for the drain.
  ProgressBar::add(*Mask, *this, {0.01f});
  const eng::AnimParam& step = a ? kYoga : kYoga1;
  for (const eng::Ref<eng::GameObject>* runner : {&myPlayer, &y1, &y2, &y3})
    eng::require<eng::Animator>(*runner).set_trigger(step);
  a = !a;
}

void joging::update() {
  ProgressBar::drain(*Mask, *this, {0.00005f});
  const float fill = Mask->fill_amount();
  // The exact comparison relies on the drain stopping at 0. The fail and the win share ended_, so
  // whichever comes first settles the level.
  if (ended_.first(fill == 0.0f)) {
    eng::require<eng::Animator>(myPlayer).set_trigger(kIdle);
    eng::require<GameManager>(GM).onFail();
    eng::Log::info("level fail");
    if (!d) {
      AM->PlaySound(AudioManager::instance->Lose);
      d = true;
    }
  } else if (ended_.first(fill >= 0.95f)) {
    eng::require<eng::Animator>(myPlayer).set_trigger(kIdle);
    eng::require<GameManager>(GM).onSuccess();
    if (!e) {
      AM->PlaySound(AudioManager::instance->Win);
      e = true;
    }
    eng::Log::info("level clear");
  }
}

void joging::reflect(eng::Reflector<joging>& r) {
  r.field<&joging::AM>("AM")
      .field<&joging::myPlayer>("myPlayer")
      .field<&joging::y1>("y1")
      .field<&joging::y2>("y2")
      .field<&joging::y3>("y3")
      .field<&joging::GM>("GM")
      .field<&joging::Mask>("Mask")
      .field<&joging::a>("a")
      .field<&joging::d>("d")
      .field<&joging::e>("e")
      .op<&joging::btn>("btn");
}

// --- btnjog -----------------------------------------------------------------------------------

bool btnjog::mouseDown = false;

void btnjog::update() {
  // mouseDown is static, so every btnjog counts while it is set. The time adds up across holds: 2
  // s and then 3 s make 5.
  if (mouseDown) timeMouseDown += delta_time();
}

void btnjog::reflect(eng::Reflector<btnjog>& r) {
  r.field<&btnjog::myplayer>("myplayer").field<&btnjog::timeMouseDown>("timeMouseDown");
}

}  // namespace game
