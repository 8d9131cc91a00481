/*
 * Scores an exercise against randomly lit targets. The exercise methods clear the flag a, and
 * update gives 10 points and sets it again as soon as it finds a target interactable; the target
 * itself need not be pressed. Meanwhile cycle lights and darkens the targets, and IsActiveNot
 * tells update when to start the next one.
 */
#include "game/activities/pt_drill.hpp"

#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

#include <fmt/format.h>

namespace game {

namespace {

const eng::AnimParam kSitups("situps");
const eng::AnimParam kPush("push");
const eng::AnimParam kCircle("circle");
const eng::AnimParam kBelly("Belly");


}  // namespace

void forcePT::start() {
  HUD_PopupManager::Instance->onhideControl();
  controlss->set_active(false);
}

void forcePT::exercise(const eng::AnimParam& trigger, int target) {
  controlss->set_active(false);
  b = true;
  countt += 1;
  // Until the pending exercise has scored, further presses are counted but trigger no animation.
  if (a) {
    for (eng::Ref<eng::Animator>& trainee : anim) trainee->set_trigger(trigger);
    a = false;
  }
  // Every press adds one more listener to its target: a press on that
  // target takes the light off target 0.
  eng::entry(btns, target)->onClick.add_listener(*this, [this] { eng::entry(btns, 0)->set_interactable(false); },
                                                 "drill target");
}

void forcePT::situpss() { exercise(kSitups, 0); }
void forcePT::pushups() { exercise(kPush, 1); }
void forcePT::circless() { exercise(kCircle, 1); }
void forcePT::bellys() { exercise(kBelly, 1); }

void forcePT::show_score() {
  // An int needs at most 11 characters, so 16 are enough. format_to_n writes no terminator, which
  // is why the end pointer is passed on.
  char shown[16];
  const auto end = fmt::format_to_n(shown, sizeof shown, "{}", scorevalue).out;
  score->text.assign(shown, end);
}

void forcePT::update() {
  // Tested before scoring, so from 0 the tenth score makes 100 and the win follows in the next
  // frame. The test is for equality: any other step must still land exactly on 100.
  if (won_.first(scorevalue == 100)) {
    score->text = "100";
    eng::require<GameManager>(GM).onSuccess();
    eng::Log::info("200");
    eng::Log::info("Mission Clear");
    btnsss->set_active(false);
  }
  for (int i = 0; i < 4; ++i) {
    if (eng::entry(btns, i)->interactable && !a) {
      eng::Log::info("Button 1 pressed 1 time");
      // Also stops the rest of this loop from scoring, so one exercise earns 10 points at most.
      a = true;
      scorevalue += 10;
      show_score();
    }
  }
  if (IsActiveNot) start_routine(cycle());
}

eng::Routine forcePT::cycle() {
  // Must be cleared before the first wait, or update would start another cycle in every frame.
  IsActiveNot = false;
  const int r = world().random().range(0, 4);
  co_await eng::wait_seconds(4.0f);
  for (int i = 0; i < 4; ++i) eng::entry(btns, i)->set_interactable(i == r);
  co_await eng::wait_seconds(2.0f);
  for (int i = 0; i < 4; ++i) eng::entry(btns, i)->set_interactable(false);
  IsActiveNot = true;
  eng::Log::info("case{}", r);
}

void forcePT::reflect(eng::Reflector<forcePT>& r) {
  r.field<&forcePT::anim>("anim")
      .field<&forcePT::countt>("countt")
      .field<&forcePT::btns>("btns")
      .field<&forcePT::IsActiveNot>("IsActiveNot")
      .field<&forcePT::a>("a")
      .field<&forcePT::b>("b")
      .field<&forcePT::scorevalue>("scorevalue")
      .field<&forcePT::score>("score")
      .field<&forcePT::levelsucesss>("levelsucesss")
      .field<&forcePT::levelfail>("levelfail")
      .field<&forcePT::GM>("GM")
      .field<&forcePT::btnsss>("btnsss")
      .field<&forcePT::controlss>("controlss")
      .field<&forcePT::timer>("timer")
      .op<&forcePT::situpss>("situpss")
      .op<&forcePT::pushups>("pushups")
      .op<&forcePT::circless>("circless")
      .op<&forcePT::bellys>("bellys");
}

}  // namespace game
