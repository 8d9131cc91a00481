// The on-screen keyboard. Headless there is no keyboard on screen: the front
// end, scripted input or a test plays the player's side (type, submit, cancel).
//
//   keyboardHandle = eng::ui::event_system(world()).open_keyboard("");
//   ...every frame:
//   if (!es.keyboard_visible() && keyboardHandle && keyboardHandle->done()) take(keyboardHandle->text());
#pragma once

#include "engine/core/handle.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace eng::ui {

class TouchScreenKeyboard final : public Object {
 public:
  enum class Status : std::uint8_t { Visible, Done, Canceled };

  Status status() const { return status_; }
  bool active() const { return status_ == Status::Visible; }
  bool done() const { return status_ == Status::Done; }
  bool canceled() const { return status_ == Status::Canceled; }
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }

  // The player's side. Typing and deleting work while the keyboard is visible.
  void type(std::string_view characters);
  void backspace();  // removes the last character (a whole UTF-8 sequence)
  void submit();     // Done
  void cancel();     // Canceled

  explicit TouchScreenKeyboard(std::string text) : text_(std::move(text)) {}

 private:
  std::string text_;
  Status status_ = Status::Visible;
};

}  // namespace eng::ui
