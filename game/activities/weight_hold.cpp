/*
 * Runs an exercise game on a draining bar with a separate countdown. The exercise presses go
 * through exercise(), which raises the bar and triggers an animation, while the fifth starts the
 * countdown that update() runs down. A bar at 0.95 only sends the figure to idle and hides a
 * button; the level is won when the countdown ends and failed by gym5fail() before that.
 * timerIsRunning and timeRemaining carry the state between the presses and update().
 */
#include "game/activities/weight_hold.hpp"

#include "game/level/audio_manager.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"

#include <fmt/format.h>

namespace game {

namespace {

const eng::AnimParam kGym1("gym1");
const eng::AnimParam kGym2("gym2");
const eng::AnimParam kGym3("gym3");
const eng::AnimParam kGym4("gym4");
const eng::AnimParam kGym5("gym5");
const eng::AnimParam kIdle("Idle");

constexpr BarStep kExercise{0.01f};
constexpr BarStep kDrain{0.00005f};

}  // namespace

void gyn::start() {
  HUD_PopupManager::Instance->onhideControl();
  Mask->set_fill_amount(0.3f);
}

void gyn::exercise(const eng::AnimParam& trigger) {
  ProgressBar::add(*Mask, *this, kExercise);
  eng::require<eng::Animator>(myplayer).set_trigger(trigger);
}

void gyn::gym1() { exercise(kGym1); }
void gyn::gym2() { exercise(kGym2); }
void gyn::gym4() { exercise(kGym4); }

void gyn::gym3() {
  // Clearing c keeps later presses from starting the fade again.
  if (c) {
    start_routine(fade());
    c = false;
  }
  weighlong->set_active(true);
  exercise(kGym3);
}

void gyn::gym5() {
  a = true;
  eng::require<eng::Animator>(myplayer).set_trigger(kGym5);
  timerIsRunning = true;
}

void gyn::gym5fail() {
  // A win leaves timeRemaining at 0, so a drop pressed after it is ignored.
  if (timeRemaining <= 0.0f) return;
  AM->PlaySound(AudioManager::instance->Lose);
  timerIsRunning = false;
  if (dropped_.first(true)) GM->onFail();
  timeText->game_object().set_active(false);
}

void gyn::update() {
  if (a) {
    char shown[32];
    // format_to_n writes at most 32 characters and no terminator, so the text is taken up to the
    // returned end; 9.5 shows as "9.50".
    const auto end = fmt::format_to_n(shown, sizeof shown, "{:.2f}", timeRemaining).out;
    timeText->text.assign(shown, end);
  }
  ProgressBar::drain(*Mask, *this, kDrain);
  if (Mask->fill_amount() >= 0.95f) {
    eng::require<eng::Animator>(myplayer).set_trigger(kIdle);
    btn1->set_active(false);
  }
  if (!timerIsRunning) return;
  // Tested before the subtraction, so the win comes one update after the time runs out: 0.01 s
  // left less a 0.02 s frame gives -0.01, and the next update() wins.
  if (timeRemaining <= 0.0f) {
    eng::require<eng::Animator>(myplayer).set_trigger(kIdle);
    eng::Log::info("Time has run out!");
    timerIsRunning = false;
    timeRemaining = 0.0f;
    GM->onSuccess();
    LevelManager::instance->EventCamera->set_active(true);
    if (!d) {
      AM->PlaySound(AudioManager::instance->Win);
      d = true;
    }
  } else {
    timeRemaining -= delta_time();
  }
}

eng::Routine gyn::fade() {
  eng::ui::ScreenFader& fader = *eng::require<HUD_PopupManager>(LM->gameManager).fader;
  fader.fade_in(1.0f);
  co_await eng::wait_seconds(1.0f);
  // Looked up again because the fader found before the wait may be gone by now.
  eng::require<HUD_PopupManager>(LM->gameManager).fader->fade_out(1.0f);
}

void gyn::reflect(eng::Reflector<gyn>& r) {
  r.field<&gyn::LM>("LM")
      .field<&gyn::timeRemaining>("timeRemaining")
      .field<&gyn::timeText>("timeText")
      .field<&gyn::startTime>("startTime")
      .field<&gyn::GM>("GM")
      .field<&gyn::Mask>("Mask")
      .field<&gyn::myplayer>("myplayer")
      .field<&gyn::btn>("btn")
      .field<&gyn::btn1>("btn1")
      .field<&gyn::AM>("AM")
      .field<&gyn::weighlong>("weighlong")
      .field<&gyn::c>("c")
      .field<&gyn::a>("a")
      .field<&gyn::timerIsRunning>("timerIsRunning")
      .field<&gyn::d>("d")
      .op<&gyn::gym1>("gym1")
      .op<&gyn::gym2>("gym2")
      .op<&gyn::gym3>("gym3")
      .op<&gyn::gym4>("gym4")
      .op<&gyn::gym5>("gym5")
      .op<&gyn::gym5fail>("gym5fail");
}

}  // namespace game
