/*
 * Drives three tapping games around a bar whose fill amount is their state: presses raise it,
 * every frame drains it, and thresholds read after the drain decide what happens. One game frees a
 * held body when the bar is nearly full, one builds a castle in stages and can be lost by an empty
 * bar, and one swaps buttons between presses. In the last two, a shared once-only outcome is
 * claimed at the moment of decision, while the report to the game manager may follow seconds
 * later.
 */
#include "game/activities/tap_fill.hpp"

#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"

namespace game {

namespace {

const eng::AnimParam kEx2("ex2");

// Both building games drain 0.001 a frame besides the frame's hundredth.
constexpr BarStep kTapDrain{0.001f};

}  // namespace

void TapFillBase::unstop() { rb->drag = 0.0f; }

// The wait equals the length passed to the fade-in, so the two values need to change together if
// the fade-out is to follow directly.
eng::Routine TapFillBase::fade() {
  eng::Log::info("drgc");
  eng::require<HUD_PopupManager>(gm).fader->fade_in(1.0f);
  co_await eng::wait_seconds(1.0f);
  eng::require<HUD_PopupManager>(gm).fader->fade_out(1.0f);
}

// Members are named through the derived type, so each game registers the shared fields as its own.
// The template is defined here, so it can be instantiated only by classes reflected in this file.
template <typename T>
void TapFillBase::reflect_base(eng::Reflector<T>& r) {
  r.template field<&T::Mask>("Mask")
      .template field<&T::myplayer>("myplayer")
      .template field<&T::gm>("gm")
      .template field<&T::gmf>("gmf")
      .template field<&T::bar>("bar")
      .template field<&T::rigizero>("rigizero")
      .template field<&T::LM>("LM")
      .template field<&T::rb>("rb");
}

// --- tap --------------------------------------------------------------------------------------

void tap::start() {
  // The high drag holds the body back until unstop sets it to zero.
  rb->drag = 20.0f;
  Mask->set_fill_amount(0.1f);
}

void tap::btn1() { ProgressBar::add(*Mask, *this, {0.08f}); }

void tap::update() {
  ProgressBar::drain(*Mask, *this, kTapDrain);
  // This runs in every frame above the threshold, and repeating it changes nothing. If the bar
  // later drains below 0.9, nothing here brings the bar or the drag back.
  if (Mask->fill_amount() > 0.9f) {
    eng::Log::info("asdasd");
    bar->set_active(false);
    unstop();
  }
}

eng::Routine tap::lvlup() {
  co_await eng::wait_seconds(1.0f);
  eng::require<GameManager>(gm).onFail();
  eng::Log::info("asdasdasd");
}

eng::Routine tap::lvlup2() {
  co_await eng::wait_seconds(1.0f);
  unstop();
  eng::Log::info("asdasdasd");
}

void tap::reflect(eng::Reflector<tap>& r) {
  reflect_base(r);
  r.field<&tap::tapbtn>("tapbtn").op<&tap::btn1>("btn1").op<&tap::unstop>("unstop");
}

// --- tapcontrols ------------------------------------------------------------------------------

void tapcontrols::start() {
  buildcam->set_active(true);
  eng::require<HUD_PopupManager>(gm).onhideControl();
  Mask->set_fill_amount(0.1f);
}

// From 0.1, passing 0.9 takes about 27 taps before the drain is counted. At 60 frames a second the
// drain is about 0.07 a second, so it takes more than two taps a second to gain ground, and an
// untouched bar empties in about 1.4 s.
void tapcontrols::btn1() { ProgressBar::add(*Mask, *this, {0.03f}); }

void tapcontrols::update() {
  ProgressBar::drain(*Mask, *this, kTapDrain);
  const float fill = Mask->fill_amount();
  // The exact comparison relies on the drain stopping at precisely zero. Claiming the outcome
  // here, before the delay, starts the failure only once although the bar may stay empty for many
  // frames.
  if (ended_.first(fill == 0.0f)) start_routine(lvlup());
  if (fill > 0.3f) {
    eng::Log::info("asdasd");
    castlehalf->set_active(true);
  }
  if (fill > 0.5f) {
    eng::Log::info("asdasd");
    castlehalf2->set_active(true);
  }
  // This must stay below the two stage checks. At 0.95 they have just switched both halves on in
  // the same frame, and this block then replaces them with the full castle.
  if (fill > 0.9f) {
    eng::Log::info("asdasd");
    bar->set_active(false);
    castlefull->set_active(true);
    castlehalf->set_active(false);
    castlehalf2->set_active(false);
    // An emptied bar has already lost: tapping it full in the second before
    // the failure does not win as well.
    if (ended_.first(true)) start_routine(lvlup2());
  }
}

eng::Routine tapcontrols::lvlup() {
  co_await eng::wait_seconds(1.0f);
  eng::require<GameManager>(gm).onFail();
  eng::Log::info("asdasdasd");
}

eng::Routine tapcontrols::lvlup2() {
  co_await eng::wait_seconds(2.0f);
  eng::require<GameManager>(gm).onSuccess();
  eng::Log::info("asdasdasd");
}

void tapcontrols::reflect(eng::Reflector<tapcontrols>& r) {
  reflect_base(r);
  r.field<&tapcontrols::castlehalf>("castlehalf")
      .field<&tapcontrols::castlefull>("castlefull")
      .field<&tapcontrols::buildcam>("buildcam")
      .field<&tapcontrols::castlehalf2>("castlehalf2")
      .field<&tapcontrols::tapbtn>("tapbtn")
      .op<&tapcontrols::btn1>("btn1")
      .op<&tapcontrols::unstop>("unstop");
}

// --- gymcontrolsnew ---------------------------------------------------------------------------

void gymcontrolsnew::start() {
  Mask->set_fill_amount(0.01f);
  birthcamera->set_active(true);
}

void gymcontrolsnew::on_trigger_enter(eng::Collider&) {
  gym->set_active(true);
  eng::require<HUD_PopupManager>(gm2).onHideHUD();
}

// A press swaps the buttons, and the routine swaps them back two seconds later, which spaces out
// the presses unless the danger button restores the first one sooner.
void gymcontrolsnew::btn() {
  eng::require<eng::Animator>(dummy).set_trigger(kEx2);
  bar_.add(*Mask, *this, {0.15f});
  btncur->set_active(false);
  btnnext->set_active(true);
  start_routine(btnfail());
}

void gymcontrolsnew::btndanger() {
  // The danger fails the level once; a press after the win or a second press
  // reports nothing more.
  if (ended_.first(true)) eng::require<GameManager>(gm).onFail();
  btncur->set_active(true);
  start_routine(btnfail());
}

void gymcontrolsnew::update() {
  // The fixed part is tiny here: at 60 frames a second the loss is about 0.011 a second, so one
  // press of 0.15 takes some 14 s to drain away.
  ProgressBar::drain(*Mask, *this, {0.00001f});
  // The win is claimed a second before it is reported, so a danger press in between can no longer
  // fail the level.
  if (ended_.first(bar_.full(*Mask))) {
    eng::Log::info("asdasd");
    start_routine(lvlup2());
  }
}

eng::Routine gymcontrolsnew::lvlup2() {
  co_await eng::wait_seconds(1.0f);
  eng::require<GameManager>(gm).onSuccess();
  gym->set_active(false);
  eng::Log::info("asdasdasd");
}

// Both buttons use this to return to the resting state. Overlapping runs end in the same state,
// since each only sets fixed values.
eng::Routine gymcontrolsnew::btnfail() {
  co_await eng::wait_seconds(2.0f);
  btnnext->set_active(false);
  btncur->set_active(true);
}

void gymcontrolsnew::reflect(eng::Reflector<gymcontrolsnew>& r) {
  r.field<&gymcontrolsnew::dummy>("dummy")
      .field<&gymcontrolsnew::birthcamera>("birthcamera")
      .field<&gymcontrolsnew::btncur>("btncur")
      .field<&gymcontrolsnew::btnnext>("btnnext")
      .field<&gymcontrolsnew::gm>("gm")
      .field<&gymcontrolsnew::gm2>("gm2")
      .field<&gymcontrolsnew::gym>("gym")
      .field<&gymcontrolsnew::Mask>("Mask")
      .op<&gymcontrolsnew::btn>("btn")
      .op<&gymcontrolsnew::btndanger>("btndanger");
}

}  // namespace game
