/*
 * Plays a tapping contest in which taps raise a bar, every frame drains it, and the first end
 * reached decides the level. The exercise buttons run beside this and only animate the dummy and
 * reveal one another. All four stations share this code and differ by the row of values handed to
 * the constructor. Results are delayed by coroutines, so the bar's panel stays up for a second
 * after the outcome is settled.
 */
#include "game/activities/gym_workout.hpp"

#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"

namespace game {

namespace {

const eng::AnimParam kIdle("idle");
const eng::AnimParam kIdle2("idle2");
const eng::AnimParam kEx1("ex1");
const eng::AnimParam kEx2("ex2");
const eng::AnimParam kEx3("ex3");
const eng::AnimParam kEx4("ex4");

//                                drain    tap    above  win trigger  exercise  next wait
const GymValues kGym1{0.0007f, 0.1f, 0.95f, &kIdle, &kEx1, 0.0f};
// GymWorkout keeps a reference to its row, not a copy, so the rows must live as long as the
// program. A null win trigger means the dummy gets no trigger on a win.
const GymValues kGym2{0.00001f, 0.1f, 0.95f, nullptr, &kEx2, 1.5f};
const GymValues kGym3{0.0001f, 0.2f, 0.95f, nullptr, &kEx3, 4.0f};
const GymValues kGym4{0.0004f, 0.12f, 0.97f, &kIdle2, &kEx4, 1.5f};

}  // namespace

// The bar must not start at 0, because update() takes an empty bar as a loss.
void GymWorkout::start() {
  Mask->set_fill_amount(0.3f);
  birthcamera->set_active(true);
}

void GymWorkout::on_trigger_enter(eng::Collider&) {
  eng::require<HUD_PopupManager>(gm2).onHideHUD();
  bar->set_active(true);
}

// The button hides itself at once, so it cannot be pressed again during the wait; btpreex() does
// the same for the second button.
void GymWorkout::btex() {
  eng::require<eng::Animator>(dummy).set_trigger(*values_.exercise);
  curbt->set_active(false);
  start_routine(show_after_wait(&GymWorkout::btnext));
}

void GymWorkout::btpreex() {
  eng::require<eng::Animator>(dummy).set_trigger(*values_.exercise);
  btnext->set_active(false);
  start_routine(show_after_wait(&GymWorkout::btnext2));
}

void GymWorkout::btn1() { ProgressBar::add(*Mask, *this, {values_.tap}); }

void GymWorkout::update() {
  // Drains before testing, so a tap made since the last frame has to clear the threshold after
  // this frame's loss.
  ProgressBar::drain(*Mask, *this, {values_.drain});
  // One outcome: a bar emptied and then tapped past the threshold within the
  // second before the failure does not win as well.
  if (ended_.first(Mask->fill_amount() == 0.0f)) {
    start_routine(lvlup());
  } else if (ended_.first(bar_.full(*Mask))) {
    eng::Log::info("asdasd");
    // Stations 2 and 3 have no win trigger, so the pointer is tested first.
    if (values_.won) eng::require<eng::Animator>(dummy).set_trigger(*values_.won);
    start_routine(lvlup2());
  }
}

// Takes a pointer to member, so one routine serves both btnext and btnext2 and reads the reference
// only after the wait.
eng::Routine GymWorkout::show_after_wait(eng::Ref<eng::GameObject> GymWorkout::*button) {
  co_await eng::wait_seconds(values_.next_wait);  // 0 s resumes on the next frame
  (this->*button)->set_active(true);
}

eng::Routine GymWorkout::lvlup() {
  co_await eng::wait_seconds(1.0f);
  eng::require<GameManager>(gm).onFail();
  bar->set_active(false);
  eng::Log::info("asdasdasd");
}

eng::Routine GymWorkout::lvlup2() {
  co_await eng::wait_seconds(1.0f);
  eng::require<GameManager>(gm).onSuccess();
  bar->set_active(false);
  eng::Log::info("asdasdasd");
}

// The wait equals the fade-in time, so the fade-out begins as the fade-in ends.
eng::Routine GymWorkout::fade() {
  eng::Log::info("drgc");
  eng::require<HUD_PopupManager>(gm).fader->fade_in(1.0f);
  co_await eng::wait_seconds(1.0f);
  eng::require<HUD_PopupManager>(gm).fader->fade_out(1.0f);
}

// Registers against the concrete station type T, giving each class its own entry with the same
// names. The body can stay in this source file because only the four reflect functions below use
// it.
template <typename T>
void GymWorkout::reflect_workout(eng::Reflector<T>& r) {
  r.template field<&T::gm>("gm")
      .template field<&T::curbt>("curbt")
      .template field<&T::Mask>("Mask")
      .template field<&T::myplayer>("myplayer")
      .template field<&T::gm2>("gm2")
      .template field<&T::gmf>("gmf")
      .template field<&T::bar>("bar")
      .template field<&T::LM>("LM")
      .template field<&T::birthcamera>("birthcamera")
      .template field<&T::btnext>("btnext")
      .template field<&T::btnext2>("btnext2")
      .template field<&T::gym>("gym")
      .template field<&T::dummy>("dummy")
      .template op<&T::btex>("btex")
      .template op<&T::btpreex>("btpreex")
      .template op<&T::btn1>("btn1");
}

gymcontrols::gymcontrols() : GymWorkout(kGym1) {}
gymcontrols2::gymcontrols2() : GymWorkout(kGym2) {}
gymcontrols3::gymcontrols3() : GymWorkout(kGym3) {}
gymcontrols4::gymcontrols4() : GymWorkout(kGym4) {}

void gymcontrols::reflect(eng::Reflector<gymcontrols>& r) { reflect_workout(r); }
void gymcontrols2::reflect(eng::Reflector<gymcontrols2>& r) { reflect_workout(r); }
void gymcontrols3::reflect(eng::Reflector<gymcontrols3>& r) { reflect_workout(r); }
void gymcontrols4::reflect(eng::Reflector<gymcontrols4>& r) { reflect_workout(r); }

}  // namespace game
