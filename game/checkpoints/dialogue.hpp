// Talk outside the Dialogue checkpoint: a dialogue box read at the player's
// own pace (newdialogue), a label that types itself out (typewriter), a
// character that talks while the player stands near (talktrigger), and a
// press-and-hold button that slides an object sideways (scriptext).
#pragma once

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"

#include <string>
#include <vector>

namespace game {

// Appends `text` to `label` one character (one UTF-8 code point) at a time,
// waiting `pause` seconds of game time after each.
eng::Routine type_out(eng::Ref<eng::ui::Text> label, const std::string& text, float pause);

// One line of a timed dialogue: the Dialogue checkpoint's and the morgue
// door's.
struct Dilouges {
  std::string dialoguestrng;          // the line
  float dialoguetime = 0.0f;          // seconds it stays up
  eng::Ref<eng::GameObject> Speaker;  // shown while the line is up
  static void reflect(eng::RecordReflector<Dilouges>& r);
};

// One line of a timed dialogue (a `Dilouges` record) put up in the dialogue box, and taken down after
// its time: the box and the text are switched off and on again so the line
// comes up afresh, its speaker shows while it is up.
template <typename Line>
void show_dialogue_line(const Line& line, eng::ui::Text& text, eng::GameObject& box) {
  text.game_object().set_active(false);
  box.set_active(false);
  text.text = line.dialoguestrng;
  line.Speaker->set_active(true);
  box.set_active(true);
  text.game_object().set_active(true);
}
template <typename Line>
void hide_dialogue_line(const Line& line, eng::ui::Text& text, eng::GameObject& box) {
  text.text.clear();
  line.Speaker->set_active(false);
  box.set_active(false);
}

class newdialogue : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Text> textDisplay;
  std::vector<std::string> sentences;
  int index = 0;
  float typespeed = 0.0f;  // seconds after each typed character
  eng::Ref<eng::GameObject> continuebutton;
  eng::Ref<eng::GameObject> exitButton;
  eng::Ref<eng::GameObject> system;  // the dialogue box
  eng::Ref<eng::GameObject> gm;      // carries the HUD manager
  eng::Ref<eng::GameObject> gm2;     // not read
  eng::Ref<eng::GameObject> dialobj;
  eng::Ref<eng::GameObject> checkcam;
  int count = 0;  // 1 + continue presses

  void nextsentence();
  void exitdialogue();
  void charstop() {}
  void charresume() {}

  void start() override;
  void update() override;
  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<newdialogue>& r);

 private:
  void type_sentence();
  eng::RoutineHandle typing_;
};

class typewriter : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Text> txt;  // the label on this object
  std::string story;            // the full text

  void awake() override;
  void on_enable() override;
  static void reflect(eng::Reflector<typewriter>& r);

 private:
  eng::Routine play();
  bool typed_out_ = true;  // the last typing reached the end (or none ran yet)
};

class talktrigger : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dummy;  // carries the talking character's animator

  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<talktrigger>& r);
};

// On a button: while held, moves `player` 0.2 units a frame to its own left.
class scriptext : public eng::Behaviour, public eng::ui::PointerDownHandler, public eng::ui::PointerUpHandler {
 public:
  bool pressed = false;
  eng::Ref<eng::GameObject> player;

  void on_pointer_down(eng::ui::PointerEventData&) override { pressed = true; }
  void on_pointer_up(eng::ui::PointerEventData&) override { pressed = false; }

  void update() override;
  static void reflect(eng::Reflector<scriptext>& r);
};

}  // namespace game
