/*
 * Runs scanner desks where each scan call pushes a fill bar and the full bar unlocks the next
 * step. ScannerDesk owns the bar and turns its filling into a one-time signal, became_full, which
 * the update methods poll. In PassengerScanner that signal brings up the clear and reject buttons,
 * and humanscan and scancontrols2 give those two decisions different results. In scancontrols
 * there is no decision: the full bar leads to success after a delay.
 */
#include "game/activities/scanning.hpp"

#include "engine/anim/animator.hpp"
#include "game/activities/activity_links.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

namespace game {

using activity::show;

namespace {
const eng::AnimParam kScan("scan");
// Only the amount is set, so the divisor stays 100. From the starting fill of 0.01, at 60 frames
// per second, each scan adds about 0.1502: six reach about 0.911 and the seventh is clamped to 1.
constexpr BarStep kScanStep{0.15f};
}  // namespace

// --- ScannerDesk ------------------------------------------------------------------------------

void ScannerDesk::scan() { ProgressBar::add(*Mask, *this, kScanStep); }

bool ScannerDesk::full() const { return bar_.full(*Mask); }

// Resets the fill but not bar_, so a desk whose bar has already been reported full would not
// report it again.
void ScannerDesk::start_bar() {
  Mask->set_fill_amount(0.01f);
  show(scancam, true);
}

// Both managers are looked up on gm at each call, so that one object has to carry the two of them.
HUD_PopupManager& ScannerDesk::hud() const { return eng::require<HUD_PopupManager>(gm); }
GameManager& ScannerDesk::game() const { return eng::require<GameManager>(gm); }

// Asking uses the signal up: it is true for one call only, so a second caller would miss it. Use
// full to ask about the current state without that effect.
bool ScannerDesk::became_full() {
  // The bar never drains: the full bar is logged and acted on once, not in
  // every frame it stays full.
  if (!bar_.crossed(*Mask)) return false;
  eng::Log::info("asdasd");
  return true;
}

// --- PassengerScanner ---------------------------------------------------------------------------

void PassengerScanner::update() {
  // The decision buttons replace the scan button once, when the bar fills: the
  // bar never drains, so there is nothing to switch back.
  if (!became_full()) return;
  show(btnscan, false);
  show(btnclear, true);
  show(btnreject, true);
}

void PassengerScanner::on_trigger_enter(eng::Collider&) {
  // Any collider opens the scanner (the officer's desk is the only way in);
  // once the passenger is decided on, the scanner stays closed, so a second
  // decision cannot follow the first.
  if (decided()) return;
  hud().onhideControl();
  show(scansystem, true);
}

// Unlike update, this waits a second before the swap and leaves btnreject as it is.
eng::Routine PassengerScanner::scancomp() {
  co_await eng::wait_seconds(1.0f);
  show(btnclear, true);
  show(btnscan, false);
}

void PassengerScanner::trigger_scan() { eng::require<eng::Animator>(dummy).set_trigger(kScan); }

// --- humanscan ----------------------------------------------------------------------------------

void humanscan::start() {
  start_bar();
  show(dummy, false);
  show(aidummy, true);
  show(nav, false);
}

// Clearing reports no result to the GameManager: it closes the scanner, swaps aidummy for aidummy2
// and gives the controls back, so play goes on. Only reject ends in a result here, a failure.
void humanscan::clear() {
  // Has to come before any other step, so that a refused decision changes nothing on screen and
  // reports nothing.
  if (!decide()) return;
  trigger_scan();
  show(scansystem, false);
  show(scanobj, false);
  show(aidummy, false);
  show(aidummy2, true);
  show(scancam, false);
  show(nav, true);
  hud().onshowcontrol();
}

void humanscan::reject() {
  if (!decide()) return;
  hud().onshowcontrol();
  trigger_scan();
  game().onFail();
  show(scanobj, false);
  show(scansystem, false);
  show(scancam, false);
  show(nav, true);
}

void humanscan::reflect(eng::Reflector<humanscan>& r) {
  r.field<&humanscan::dummy>("dummy")
      .field<&humanscan::aidummy>("aidummy")
      .field<&humanscan::Mask>("Mask")
      .field<&humanscan::scancam>("scancam")
      .field<&humanscan::action>("action")
      .field<&humanscan::scansystem>("scansystem")
      .field<&humanscan::scanobj>("scanobj")
      .field<&humanscan::btnscan>("btnscan")
      .field<&humanscan::btnreject>("btnreject")
      .field<&humanscan::btnclear>("btnclear")
      .field<&humanscan::gm>("gm")
      .field<&humanscan::aidummy2>("aidummy2")
      .field<&humanscan::nav>("nav")
      .op<&humanscan::scan>("scan")
      .op<&humanscan::start_scancomp>("scancomp")
      .op<&humanscan::clear>("clear")
      .op<&humanscan::reject>("reject");
}

// --- scancontrols2 --------------------------------------------------------------------------------

void scancontrols2::start() {
  start_bar();
  show(nav, false);
}

// The results are the reverse of a plain checkpoint: clearing this passenger fails the level and
// rejecting wins it. In humanscan, by contrast, reject fails and clear reports nothing.
void scancontrols2::clear() {
  if (!decide()) return;
  trigger_scan();
  show(scansystem, false);
  show(scanobj, false);
  show(scancam, false);
  show(nav, true);
  game().onFail();
  hud().onshowcontrol();
}

void scancontrols2::reject() {
  if (!decide()) return;
  hud().onshowcontrol();
  trigger_scan();
  game().onSuccess();
  show(scanobj, false);
  show(scansystem, false);
  show(scancam, false);
  show(nav, true);
}

void scancontrols2::reflect(eng::Reflector<scancontrols2>& r) {
  r.field<&scancontrols2::dummy>("dummy")
      .field<&scancontrols2::scancam>("scancam")
      .field<&scancontrols2::Mask>("Mask")
      .field<&scancontrols2::scansystem>("scansystem")
      .field<&scancontrols2::scanobj>("scanobj")
      .field<&scancontrols2::btnscan>("btnscan")
      .field<&scancontrols2::btnreject>("btnreject")
      .field<&scancontrols2::btnclear>("btnclear")
      .field<&scancontrols2::gm>("gm")
      .field<&scancontrols2::nav>("nav")
      .op<&scancontrols2::scan>("scan")
      .op<&scancontrols2::start_scancomp>("scancomp")
      .op<&scancontrols2::clear>("clear")
      .op<&scancontrols2::reject>("reject");
}

// --- scancontrols -----------------------------------------------------------------------------------

void scancontrols::start() {
  start_bar();
  show(nav, false);
}

// Any collider sets this off. It swaps plcar for dumcar, hides dumpl and opens the scanner with
// the controls hidden.
void scancontrols::on_trigger_enter(eng::Collider&) {
  hud().onhideControl();
  show(dumcar, true);
  show(plcar, false);
  show(dumpl, false);
  show(scansystem, true);
}

void scancontrols::update() {
  if (!became_full()) return;
  start_scancomp();
  // Hides the button at once, since scancomp does so only after its first second.
  show(btnscan, false);
}

// The two waits add up: a bar that fills at 10 s brings success at about 13 s. No path in this
// class reports a failure.
eng::Routine scancontrols::scancomp() {
  co_await eng::wait_seconds(1.0f);
  show(btnscan, false);
  co_await eng::wait_seconds(2.0f);
  game().onSuccess();
}

void scancontrols::reflect(eng::Reflector<scancontrols>& r) {
  // The strings are the names the members are registered under and may differ from the C++ ones:
  // the op scancomp is bound to start_scancomp, not to the coroutine.
  r.field<&scancontrols::scancam>("scancam")
      .field<&scancontrols::Mask>("Mask")
      .field<&scancontrols::dumpl>("dumpl")
      .field<&scancontrols::scansystem>("scansystem")
      .field<&scancontrols::scanobj>("scanobj")
      .field<&scancontrols::btnscan>("btnscan")
      .field<&scancontrols::gm>("gm")
      .field<&scancontrols::nav>("nav")
      .field<&scancontrols::dumcar>("dumcar")
      .field<&scancontrols::plcar>("plcar")
      .op<&scancontrols::scan>("scan")
      .op<&scancontrols::start_scancomp>("scancomp");
}

}  // namespace game
