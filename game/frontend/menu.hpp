// The main menu and the small screens on the way to a level: the level
// carousel and two-page list, the difficulty buttons, the loading screen,
// and a few panel closers and developer keys.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/graphic.hpp"

#include <memory>

namespace eng {
class AsyncSceneLoad;  // engine/scene/scene_manager.hpp
}  // namespace eng

namespace game {

// Main menu: Play, rate, exit with its confirmation panel.
class menu : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> exitpopup;  // the quit confirmation panel

  void start() override;
  void play();
  void rateus();
  void exit();
  void exityes();
  void exitno();
  // Free play: the map of stations ("select_map").
  void freeplay();

  static void reflect(eng::Reflector<menu>& r);

 private:
  eng::Routine hide_exit_popup();
};

// One-at-a-time level carousel: ten pages (0..9), one play button each.
class leveliconShow : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> nextbutton;
  eng::Ref<eng::GameObject> previousbutton;
  std::vector<eng::Ref<eng::GameObject>> playbutton;  // one per page; index 0 is level 1
  int count = 0;                                      // the page shown

  void start() override;
  void update() override;
  void next();
  void previous();

  static void reflect(eng::Reflector<leveliconShow>& r);
};

// Two-page list of ten level buttons.
class levelgenerator : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> btnup, btndwn;
  eng::Ref<eng::GameObject> lv1, lv2, lv3, lv4, lv5, lv6, lv7, lv8, lv9, lv10;

  void down();

  static void reflect(eng::Reflector<levelgenerator>& r);
};

// The difficulty buttons: 2 easy, 3 medium, 4 difficult, stored in "clowns".
class selectmode : public eng::Behaviour {
 public:
  int speed = 0;
  static eng::Ref<selectmode> instance;  // set when it starts

  void start() override;
  void easy();
  void medium();
  void difficult();

  static void reflect(eng::Reflector<selectmode>& r);

 private:
  void choose(int difficulty);
};

// Loading screen: loads the level scene in the background and fills the bar.
class LoadingBarScript : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Image> loadingbar;  // fill amount shows the progress
  eng::Ref<eng::ui::Text> m_Text;       // not written

  void start() override;
  void LoadButton();
  // The level scene's load while it runs (null before it begins).
  const eng::AsyncSceneLoad* loading() const { return load_.get(); }

  static void reflect(eng::Reflector<LoadingBarScript>& r);

 private:
  eng::Routine load_level();
  std::shared_ptr<eng::AsyncSceneLoad> load_;
};

// Closes a dialogue's skip panel.
class skipbutton : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> dialogskip;
  void btnskip();
  static void reflect(eng::Reflector<skipbutton>& r);
};

// Closes an error panel.
class errorshow : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> error;
  void erroroff();
  static void reflect(eng::Reflector<errorshow>& r);
};

// A bar that starts at 0.3 and drains.
class progresbar : public eng::Behaviour {
 public:
  int max = 0;      // not read
  int current = 0;  // not read
  eng::Ref<eng::ui::Image> mask;

  void start() override;
  void update() override;
  void GetCurrentFill();

  static void reflect(eng::Reflector<progresbar>& r);
};

// Developer key: F1 goes back to the first scene of the build list.
class BuildManager : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> panel1;  // not read
  eng::Ref<eng::GameObject> panel2;  // not read

  void update() override;

  static void reflect(eng::Reflector<BuildManager>& r);
};

}  // namespace game
