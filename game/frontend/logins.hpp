// Name entry, the two in-level login screens and the mailbox, and the small
// handlers around the menus and levels: scene buttons, sharing, closing
// panels, the back key, full screen and the cursor.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/keyboard.hpp"
#include "engine/ui/widgets.hpp"

#include <string>

namespace game {

class GameManager;

namespace frontend_detail {

// The on-screen keyboard part of the name and login screens: the keyboard
// opened by openkeyboard is polled every frame; once it is closed with done,
// its text shows in `txt` after the word "Name" and the handle is cleared.
class KeyboardEntry : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::TouchScreenKeyboard> keyboardHandle;  // the keyboard opened last
  eng::Ref<eng::ui::Text> txt;                            // shows the typed name
  std::string naam;                                       // the last text taken from the keyboard
  std::string entry;                                      // the name saved
  std::string temp;                                       // the stored name (or designer text)
  eng::Ref<eng::ui::Text> textshow;

  void update() override;
  void openkeyboard();

  static void reflect(eng::Reflector<KeyboardEntry>& r);

 protected:
  KeyboardEntry() = default;
};

// The login screens: a password checked against the access code.
class LoginScreen : public KeyboardEntry {
 public:
  using reflect_base = KeyboardEntry;
  std::string code;                      // not read: the code is a setting (frontend_settings)
  // The level's game manager; the HUD manager beside it hides the controls
  // while the screen is up.
  eng::Ref<GameManager> gm;
  eng::Ref<eng::GameObject> loginscreen;  // the login panel
  eng::Ref<eng::ui::InputField> password;
  eng::Ref<eng::GameObject> errorscreen;

  void start() override;
  void savename();

  static void reflect(eng::Reflector<LoginScreen>& r);

 protected:
  LoginScreen() = default;
  // The panel that a right code opens (`assignment` or `mail`).
  virtual eng::GameObject& opened_panel() = 0;
};

}  // namespace frontend_detail

// Name entry on the menu side.
class nameenter : public frontend_detail::KeyboardEntry {
 public:
  using reflect_base = frontend_detail::KeyboardEntry;
  void start() override;
  void savename();

  static void reflect(eng::Reflector<nameenter>& r);
};

// The school assignment portal's login.
class login : public frontend_detail::LoginScreen {
 public:
  using reflect_base = frontend_detail::LoginScreen;
  eng::Ref<eng::GameObject> assignment;  // opened by the right code

  static void reflect(eng::Reflector<login>& r);

 protected:
  eng::GameObject& opened_panel() override { return *assignment; }
};

// The mailbox's login.
class maillogin : public frontend_detail::LoginScreen {
 public:
  using reflect_base = frontend_detail::LoginScreen;
  eng::Ref<eng::GameObject> mail;  // opened by the right code

  static void reflect(eng::Reflector<maillogin>& r);

 protected:
  eng::GameObject& opened_panel() override { return *mail; }
};

// Opens a login panel when something enters its volume.
class loginactivate : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> login;

  void on_trigger_enter(eng::Collider& other) override;

  static void reflect(eng::Reflector<loginactivate>& r);
};

class mailbox : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // the level's manager object (with the HUD manager)
  eng::Ref<eng::GameObject> email, preemail, emailbox;

  void mails();
  void close();

  static void reflect(eng::Reflector<mailbox>& r);
};

// A button that loads a scene by name; the back key quits.
class MenuButton : public eng::Behaviour {
 public:
  std::string SceneName;

  void update() override;
  void ButtonClick();

  static void reflect(eng::Reflector<MenuButton>& r);
};

// Shares the game's store page through the system share sheet.
class share : public eng::Behaviour {
 public:
  void shareus();
  static void reflect(eng::Reflector<share>& r);
};

// Closes the panel it sits on.
class exit : public eng::Behaviour {
 public:
  void exitt();
  static void reflect(eng::Reflector<exit>& r);
};

// Closes the pausing panel it sits on and resumes the game.
class exit1 : public eng::Behaviour {
 public:
  void exitt();
  static void reflect(eng::Reflector<exit1>& r);
};

// The back key in the school scenes goes to the school menu.
class SceneExit : public eng::Behaviour {
 public:
  void update() override;
  static void reflect(eng::Reflector<SceneExit>&) {}
};

// F5 toggles full screen.
class FullScreenOption : public eng::Behaviour {
 public:
  void update() override;
  static void reflect(eng::Reflector<FullScreenOption>&) {}
};

// Hides the cursor and keeps it locked to the window.
class CursorLockHide : public eng::Behaviour {
 public:
  void start() override;
  void update() override;
  static void reflect(eng::Reflector<CursorLockHide>&) {}
};

}  // namespace game
