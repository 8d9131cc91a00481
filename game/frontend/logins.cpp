/*
 * Handles name entry, the password screens in a level, the mailbox panels and a set of small
 * button and key handlers. The entry screens share a keyboard poll: openkeyboard stores a handle,
 * and update takes the text from it once the keyboard has closed with done. A login screen hides
 * the HUD controls when it starts, compares the password with the access code in the settings, and
 * on a match swaps its own panel for the one its subclass supplies. The controls stay hidden
 * through that swap; closing the mailbox brings them back. The remaining handlers change panels,
 * scenes, the screen or the cursor directly and share no state.
 */
#include "game/frontend/logins.hpp"

#include "engine/input/input.hpp"
#include "engine/ui/events.hpp"
#include "game/frontend/detail.hpp"
#include "game/frontend/platform_bridge.hpp"
#include "game/frontend/progress.hpp"
#include "game/frontend/scene_names.hpp"
#include "game/frontend/settings.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

namespace game {

using frontend_detail::load_scene;
using frontend_detail::prefs;

namespace {

// Null when the world has no input service, so callers test the result before using it.
eng::Input* input_of(eng::World& world) { return world.service<eng::Input>(); }

}  // namespace

// --- keyboard entry ----------------------------------------------------------------

namespace frontend_detail {

// A new call replaces the stored handle, so only the keyboard opened last is polled.
void KeyboardEntry::openkeyboard() { keyboardHandle = eng::ui::event_system(world()).open_keyboard(""); }

void KeyboardEntry::update() {
  if (!keyboardHandle) return;
  auto* es = world().service<eng::ui::EventSystem>();
  // The text is taken only when the keyboard is both hidden and done. A keyboard that closes
  // without done leaves naam and txt unchanged.
  if (!es || es->keyboard_visible() || !keyboardHandle->done()) return;
  naam = keyboardHandle->text();
  txt->text = "Name" + naam;
  // Dropping the handle makes this a one-time step; otherwise the same text would be taken again
  // on every later frame.
  keyboardHandle.reset();
}

void KeyboardEntry::reflect(eng::Reflector<KeyboardEntry>& r) {
  r.field<&KeyboardEntry::txt>("txt")
      .field<&KeyboardEntry::naam>("naam")
      .field<&KeyboardEntry::entry>("entry")
      .field<&KeyboardEntry::temp>("temp")
      .field<&KeyboardEntry::textshow>("textshow")
      .op<&KeyboardEntry::openkeyboard>("openkeyboard");
}

// --- login screens -------------------------------------------------------------------

void LoginScreen::start() {
  // The HUD manager is looked up through gm, so it has to be reachable from the level's game
  // manager.
  eng::require<HUD_PopupManager>(gm).onhideControl();
  // Nothing here loads temp from the preferences, unlike nameenter::start, so the text shown is
  // the one set on the component.
  textshow->text = temp;
}

void LoginScreen::savename() {
  // Compared exactly; the typed text is never written to the log.
  if (password->text() != FrontendSettings::current().access_code) {
    // The login panel stays open under a wrong code, so the player can type again; nothing else
    // changes.
    errorscreen->set_active(true);
    return;
  }
  eng::Log::info("correct");
  // The virtual call picks the panel: assignment for login, mail for maillogin. Both dereference
  // their reference, so it has to be set in the scene.
  opened_panel().set_active(true);
  loginscreen->set_active(false);
}

void LoginScreen::reflect(eng::Reflector<LoginScreen>& r) {
  r.field<&LoginScreen::code>("code")
      .field<&LoginScreen::gm>("gm")
      .field<&LoginScreen::loginscreen>("loginscreen")
      .field<&LoginScreen::password>("password")
      .field<&LoginScreen::errorscreen>("errorscreen")
      .op<&LoginScreen::savename>("savename");
}

}  // namespace frontend_detail

// --- name entry -----------------------------------------------------------------------

void nameenter::start() {
  // A name that was never stored reads as an empty string, so no first-run check is needed.
  temp = prefs().get_string(keys::Name);
  textshow->text = temp;
}

void nameenter::savename() {
  entry = txt->text;
  prefs().set_string(keys::Name, entry);
  load_scene(world(), scenes::characterSelection);
}

// Only savename is added here; the text fields and openkeyboard are registered by KeyboardEntry,
// which reflect_base names.
void nameenter::reflect(eng::Reflector<nameenter>& r) { r.op<&nameenter::savename>("savename"); }

void login::reflect(eng::Reflector<login>& r) { r.field<&login::assignment>("assignment"); }

void maillogin::reflect(eng::Reflector<maillogin>& r) { r.field<&maillogin::mail>("mail"); }

// --- login volume and mailbox -------------------------------------------------------------

void loginactivate::on_trigger_enter(eng::Collider&) { login->set_active(true); }

void loginactivate::reflect(eng::Reflector<loginactivate>& r) { r.field<&loginactivate::login>("login"); }

// Swaps the two views inside the mailbox; emailbox itself is not touched, and close hides it.
void mailbox::mails() {
  preemail->set_active(false);
  email->set_active(true);
}

void mailbox::close() {
  emailbox->set_active(false);
  // Counterpart of the onhideControl call in LoginScreen::start; without it the player would be
  // left without controls after reading the mail.
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
}

void mailbox::reflect(eng::Reflector<mailbox>& r) {
  r.field<&mailbox::gm>("gm")
      .field<&mailbox::email>("email")
      .field<&mailbox::preemail>("preemail")
      .field<&mailbox::emailbox>("emailbox")
      .op<&mailbox::mails>("mails")
      .op<&mailbox::close>("close");
}

// --- scene buttons, sharing, closing panels --------------------------------------------------

void MenuButton::update() {
  auto* input = input_of(world());
  if (input && input->key(eng::Key::Escape)) frontend_platform::quit(world());
}

void MenuButton::ButtonClick() { load_scene(world(), SceneName); }

void MenuButton::reflect(eng::Reflector<MenuButton>& r) {
  r.field<&MenuButton::SceneName>("SceneName").op<&MenuButton::ButtonClick>("ButtonClick");
}

void share::shareus() { frontend_platform::share_game(world()); }
void share::reflect(eng::Reflector<share>& r) { r.op<&share::shareus>("shareus"); }

void exit::exitt() { game_object().set_active(false); }
void exit::reflect(eng::Reflector<exit>& r) { r.op<&exit::exitt>("exitt"); }

void exit1::exitt() {
  game_object().set_active(false);
  // The method runs on after its object goes inactive, so time still resumes. This line is the
  // whole difference from exit::exitt, which leaves the time scale alone.
  frontend_detail::set_time_scale(world(), 1.0f);
}
void exit1::reflect(eng::Reflector<exit1>& r) { r.op<&exit1::exitt>("exitt"); }

// --- back key, full screen, cursor ----------------------------------------------------------

void SceneExit::update() {
  auto* input = input_of(world());
  if (input && input->key_down(eng::Key::Escape)) load_scene(world(), scenes::SchoolSceneMenu);
}

void FullScreenOption::update() {
  auto* input = input_of(world());
  // Uses key_down and not key, so that one press makes one switch; a held key would otherwise flip
  // the mode on each frame.
  if (input && input->key_down(eng::Key::F5)) frontend_platform::toggle_full_screen(world());
}

void CursorLockHide::start() {
  if (auto* input = input_of(world())) input->controls().set_cursor_visible(false);
}

void CursorLockHide::update() {
  // The lock is set again on every frame, so an unlock made elsewhere lasts only until the next
  // update, whereas visibility is set once at the start.
  if (auto* input = input_of(world())) input->controls().set_cursor_lock(eng::CursorLock::Locked);
}

}  // namespace game
