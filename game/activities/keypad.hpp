// The code lock: a volume in front of the lock opens the keypad panel, each
// key sends its key name (the part of its object's name before the first
// "_": "Seven_key" is "Seven") on its class's event, and the display scrolls
// the digits into four cells and checks the code on "Hash". The code itself is
// scene data and is never written to the log.
#pragma once

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/ui/ui.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// An event taking one key name. Raising it without listeners is harmless.
class KeyNameEvent {
 public:
  using Handler = std::function<void(const std::string&)>;
  int subscribe(Handler handler);
  void unsubscribe(int id);
  void raise(const std::string& key_name) const;
  std::size_t listener_count() const { return handlers_.size(); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_id_ = 1;
};

// Opens the keypad when the on-foot player walks up to the lock.
class diallockactivator : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dialpad;

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<diallockactivator>& r);
};

// What both key classes do: read the key name off the object's name when
// they start and send it on their event when the key's button is clicked.
class KeypadKey : public eng::Behaviour {
 public:
  int deviderPosition = -1;  // position of the first "_" in the name
  std::string buttonname;    // the key object's name
  std::string buttonValue;   // the key name

  void ButtonClicked();
  void start() override;

 protected:
  virtual KeyNameEvent& pressed_event() const = 0;
};

// A keypad key; the display is the only listener of its event.
class pushButtonValue : public KeypadKey {
 public:
  static KeyNameEvent ButtonPressed;
  static void reflect(eng::Reflector<pushButtonValue>& r);

 protected:
  KeyNameEvent& pressed_event() const override { return ButtonPressed; }
};

// A key of the same kind with an event of its own, to which nothing listens.
class dialpadbuttonvalue : public KeypadKey {
 public:
  static KeyNameEvent ButtonPressed;
  static void reflect(eng::Reflector<dialpadbuttonvalue>& r);

 protected:
  KeyNameEvent& pressed_event() const override { return ButtonPressed; }
};

// The keypad's four-cell display and its code check.
class digitaldisplay : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::Sprite>> digits;           // 0..9, then the blank cell
  std::vector<eng::Ref<eng::ui::Image>> characters;    // the display cells
  std::string codesequence;                            // the digits entered, at most four
  eng::Ref<eng::GameObject> gm;                        // carries the HUD and game managers
  eng::Ref<eng::GameObject> dialsys;                   // not read
  eng::Ref<eng::GameObject> lockdor;                   // the door: animator trigger "free"
  eng::Ref<eng::GameObject> dialsystem;                // the keypad panel
  eng::Ref<eng::GameObject> failscene;                 // not read
  eng::Ref<eng::AudioSource> alarm;
  std::string unlockCode = "3702";

  void AddDigitToCodeSequence(std::string keyName);
  void DisplayCodeSequence(int digit);
  void ResetDisplay();
  void CheckResults();

  void start() override;
  void on_destroy() override;
  static void reflect(eng::Reflector<digitaldisplay>& r);

 private:
  eng::Sprite* digit_image(int index) const;
  eng::ui::Image& cell(int index) const;
  int subscription_ = 0;
};

// Marks a lock in the scene; no behaviour of its own.
class LOCKcode : public eng::Behaviour {
 public:
  static void reflect(eng::Reflector<LOCKcode>&) {}
};

}  // namespace game
