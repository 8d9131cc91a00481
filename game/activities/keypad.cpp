/*
 * Turns presses on named keys into a code of up to four digits, shows it on a row of cells and
 * checks it against the unlock code. A key takes its value from its object's name and raises an
 * event; the display subscribes to that event and treats the value as a digit, a reset or a
 * submit. The code string and the cell pictures are kept in step, so a digit must be appended
 * before it is drawn. Subscriptions are held in static events, so each display has to remove its
 * own when it is destroyed.
 */
#include "game/activities/keypad.hpp"

#include "engine/anim/animator.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/tags.hpp"

#include <array>
#include <string_view>

namespace game {

namespace {

// The position in the table is the digit, so the order must not change.
constexpr std::array<std::string_view, 10> kDigitKeys = {"Zero", "One", "Two", "Three", "Four",
                                                         "Five", "Six", "Seven", "Eight", "Nine"};
// The sprite list therefore needs at least 11 entries: 0 to 9 for the digits, then the blank.
constexpr int kBlank = 10;  // the blank cell's index in `digits`
constexpr std::size_t kCells = 4;

// The digit a key name stands for, or -1.
int digit_of(std::string_view key) {
  for (std::size_t i = 0; i < kDigitKeys.size(); ++i)
    if (kDigitKeys[i] == key) return static_cast<int>(i);
  return -1;
}

const eng::AnimParam kFree("free");

}  // namespace

// --- KeyNameEvent -----------------------------------------------------------------------------

int KeyNameEvent::subscribe(Handler handler) {
  // Ids only count up, so an old id never matches a later handler. digitaldisplay reads 0 as not
  // subscribed.
  handlers_.emplace_back(next_id_, std::move(handler));
  return next_id_++;
}

// An id that is not in the list removes nothing.
void KeyNameEvent::unsubscribe(int id) {
  std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

void KeyNameEvent::raise(const std::string& key_name) const {
  // A key press, never a frame: the copy lets a handler unsubscribe.
  const auto handlers = handlers_;
  // A handler removed by an earlier one during this loop is still called for this press, because
  // the loop runs over the copy.
  for (const auto& [id, handler] : handlers) handler(key_name);
}

// --- diallockactivator ------------------------------------------------------------------------

void diallockactivator::on_trigger_enter(eng::Collider& other) {
  if (other.game_object().compare_tag(player_tag())) dialpad->set_active(true);
}

void diallockactivator::reflect(eng::Reflector<diallockactivator>& r) {
  r.field<&diallockactivator::dialpad>("dialpad");
}

// --- Keys ---------------------------------------------------------------------------------------

void KeypadKey::start() {
  buttonname = game_object().name;
  // The first underscore splits the name: "Five_key" gives position 4 and the value "Five". The
  // part before it must match a digit name, "Star" or "Hash" exactly, or the display ignores the
  // key.
  const std::size_t at = buttonname.find('_');
  // A key whose name has no "_" has no key name and no listener: it does nothing.
  if (at == std::string::npos) return;
  deviderPosition = static_cast<int>(at);
  buttonValue = buttonname.substr(0, at);
  eng::require<eng::ui::Button>(game_object()).onClick.add_listener(*this, [this] { ButtonClicked(); }, "key");
}

void KeypadKey::ButtonClicked() { pressed_event().raise(buttonValue); }

// Two separate events: digitaldisplay subscribes to the first only, so a press raised on the
// second does not reach it.
KeyNameEvent pushButtonValue::ButtonPressed;
KeyNameEvent dialpadbuttonvalue::ButtonPressed;

void pushButtonValue::reflect(eng::Reflector<pushButtonValue>& r) {
  r.field<&pushButtonValue::deviderPosition>("deviderPosition")
      .field<&pushButtonValue::buttonname>("buttonname")
      .field<&pushButtonValue::buttonValue>("buttonValue")
      .op<&pushButtonValue::ButtonClicked>("ButtonClicked");
}

void dialpadbuttonvalue::reflect(eng::Reflector<dialpadbuttonvalue>& r) {
  r.field<&dialpadbuttonvalue::deviderPosition>("deviderPosition")
      .field<&dialpadbuttonvalue::buttonname>("buttonname")
      .field<&dialpadbuttonvalue::buttonValue>("buttonValue")
      .op<&dialpadbuttonvalue::ButtonClicked>("ButtonClicked");
}

// --- digitaldisplay -------------------------------------------------------------------------------

eng::Sprite* digitaldisplay::digit_image(int index) const { return eng::entry(digits, index).get(); }

eng::ui::Image& digitaldisplay::cell(int index) const { return *eng::entry(characters, index); }

void digitaldisplay::start() {
  // The gm object must carry both the HUD manager used here and the GameManager used by
  // CheckResults().
  eng::require<HUD_PopupManager>(gm).onshowcontrol();
  codesequence.clear();
  for (std::size_t i = 0; i < characters.size(); ++i) cell(static_cast<int>(i)).sprite = digit_image(kBlank);
  // The handler tests this reference before use, since raise() may still call it from its copy
  // after on_destroy() has unsubscribed.
  eng::Ref<digitaldisplay> self = this;
  subscription_ = pushButtonValue::ButtonPressed.subscribe([self](const std::string& key) {
    if (self) self->AddDigitToCodeSequence(key);
  });
}

// The event is static and outlives the display, so without this its handler would stay in the
// list. Zeroing the id makes a second call harmless.
void digitaldisplay::on_destroy() {
  if (subscription_) pushButtonValue::ButtonPressed.unsubscribe(subscription_);
  subscription_ = 0;
}

// Digit names extend the code, "Star" clears it and "Hash" submits it; other names do nothing.
// Submitting an empty code is ignored, so it does not count as a wrong attempt.
void digitaldisplay::AddDigitToCodeSequence(std::string keyName) {
  if (const int digit = digit_of(keyName); digit >= 0) {
    // A fifth digit is ignored.
    if (codesequence.size() >= kCells) return;
    codesequence.push_back(static_cast<char>('0' + digit));
    DisplayCodeSequence(digit);
  } else if (keyName == "Star") {
    eng::Log::info("Enter");
    ResetDisplay();
  } else if (keyName == "Hash") {
    if (!codesequence.empty()) CheckResults();
  }
}

// Expects the digit to be in codesequence already, since the length decides which cells are blank.
void digitaldisplay::DisplayCodeSequence(int digit) {
  // The newest digit goes into cell 3, the earlier ones move towards cell 0;
  // cells are written 0 to 3, so each takes what its right neighbour showed.
  const std::size_t length = codesequence.size();
  // With 1 and 2 shown, pressing 7 makes the length 3: cell 0 stays blank, cell 1 takes the 1,
  // cell 2 takes the 2, and cell 3 gets the 7. Going from 3 down to 0 would copy the newest values
  // over the older ones.
  for (int i = 0; i < 3; ++i) {
    const bool shows_digit = static_cast<std::size_t>(3 - i) < length;
    cell(i).sprite = shows_digit ? cell(i + 1).sprite : eng::Ref<eng::Sprite>(digit_image(kBlank));
  }
  cell(3).sprite = digit_image(digit);
}

// Pictures and string are cleared together; otherwise the next digit would shift in beside old
// ones.
void digitaldisplay::ResetDisplay() {
  for (std::size_t i = 0; i < characters.size(); ++i) cell(static_cast<int>(i)).sprite = digit_image(kBlank);
  codesequence.clear();
}

// Compares whole strings, so leading zeros count and a code that is too short is wrong. Entry
// stops at four digits, so unlockCode must not be longer than that.
void digitaldisplay::CheckResults() {
  // The code stays out of the log: only the verdict is written.
  if (codesequence == unlockCode) {
    eng::Log::info("correct");
    // Only the door's animator is triggered and the dial hidden here; the level is not reported as
    // won.
    eng::require<eng::Animator>(lockdor).set_trigger(kFree);
    dialsystem->set_active(false);
  } else {
    eng::Log::info("wrong");
    // The entered digits remain after a wrong code until "Star" clears them.
    eng::require<GameManager>(gm).onFail();
    alarm->play();
  }
}

void digitaldisplay::reflect(eng::Reflector<digitaldisplay>& r) {
  r.field<&digitaldisplay::digits>("digits")
      .field<&digitaldisplay::characters>("characters")
      .field<&digitaldisplay::codesequence>("codesequence")
      .field<&digitaldisplay::gm>("gm")
      .field<&digitaldisplay::dialsys>("dialsys")
      .field<&digitaldisplay::lockdor>("lockdor")
      .field<&digitaldisplay::dialsystem>("dialsystem")
      .field<&digitaldisplay::failscene>("failscene")
      .field<&digitaldisplay::alarm>("alarm")
      .field<&digitaldisplay::unlockCode>("unlockCode")
      .op<&digitaldisplay::AddDigitToCodeSequence>("AddDigitToCodeSequence")
      .op<&digitaldisplay::DisplayCodeSequence>("DisplayCodeSequence")
      .op<&digitaldisplay::ResetDisplay>("ResetDisplay")
      .op<&digitaldisplay::CheckResults>("CheckResults");
}

}  // namespace game
