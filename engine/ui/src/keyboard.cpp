/*
 * Edits a text buffer and ends the entry by submit or cancel, all of it only while active() holds.
 */
#include "engine/ui/keyboard.hpp"

namespace eng::ui {

// --- Keyboard ---------------------------------------------------------------------------------------

void TouchScreenKeyboard::type(std::string_view characters) {
  if (active()) text_.append(characters);
}

void TouchScreenKeyboard::backspace() {
  if (!active() || text_.empty()) return;
  // Steps back over continuation bytes, so a two-byte letter goes whole.
  std::size_t n = text_.size() - 1;
  while (n > 0 && (0xC0 & static_cast<unsigned char>(text_[n])) == 0x80) --n;
  text_.erase(n);
}

void TouchScreenKeyboard::submit() {
  if (active()) status_ = Status::Done;
}

void TouchScreenKeyboard::cancel() {
  if (active()) status_ = Status::Canceled;
}

}  // namespace eng::ui
