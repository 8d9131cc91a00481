/*
 * Takes one passport decision from trigger to level result. A collider entering the trigger opens
 * the panel; pass or failed then swaps the pictures at once and starts a coroutine that reports to
 * the GameManager a second later. Both go through decision_, so whichever comes first shuts out
 * the other.
 */
#include "game/activities/passport.hpp"

#include "game/activities/activity_links.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

namespace game {

using activity::show;

void passportapplication::start() {
  show(passcam, true);
  eng::require<HUD_PopupManager>(gm).onhideControl();
}

void passportapplication::on_trigger_enter(eng::Collider&) { show(passsystem, true); }

void passportapplication::pass() {
  // Returns true on one call only, so a second pass, or a failed after a pass, leaves before it
  // can start another result routine.
  if (!decision_.first(true)) return;
  show(curpass, false);
  show(accept, true);
  show(button1, false);
  show(button2, false);
  show(passaccept, true);
  start_routine(parroved());
}

void passportapplication::failed() {
  if (!decision_.first(true)) return;
  show(button1, false);
  show(button2, false);
  show(passreject, true);
  show(curpass, false);
  show(reject, true);
  start_routine(unaprroved());
}

eng::Routine passportapplication::parroved() {
  co_await eng::wait_seconds(1.0f);
  // gm has to carry a GameManager as well as the HUD_PopupManager that start uses.
  eng::require<GameManager>(gm).onSuccess();
  show(passsystem, false);
}

eng::Routine passportapplication::unaprroved() {
  co_await eng::wait_seconds(1.0f);
  eng::require<GameManager>(gm).onFail();
  show(passsystem, false);
}

void passportapplication::reflect(eng::Reflector<passportapplication>& r) {
  r.field<&passportapplication::passsystem>("passsystem")
      .field<&passportapplication::curpass>("curpass")
      .field<&passportapplication::passcam>("passcam")
      .field<&passportapplication::accept>("accept")
      .field<&passportapplication::reject>("reject")
      .field<&passportapplication::gm>("gm")
      .field<&passportapplication::button1>("button1")
      .field<&passportapplication::button2>("button2")
      .field<&passportapplication::passaccept>("passaccept")
      .field<&passportapplication::passreject>("passreject")
      .op<&passportapplication::pass>("pass")
      .op<&passportapplication::failed>("failed");
}

}  // namespace game
