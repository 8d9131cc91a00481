// The autoplay at the school's screens: the kids' wall, the labelling and
// sorting boards, the teacher's quiz. Like the rest of the autoplay it only
// looks at what is drawn (buttons and their labels, the pictures and the names
// under the slots, the question) and answers with a tap or a drag of one
// finger; docs/RUNNER.md, "Autoplay".
#pragma once

#include "engine/core/world.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace eng::ui {
class EventSystem;
class RectTransform;
class Selectable;
class Text;
}  // namespace eng::ui

namespace mission {

// What the finger should do at a school screen this frame.
struct SchoolMove {
  enum Kind {
    None,  // no school screen is up
    Wait,  // one is, with nothing to do now
    Tap,   // a tap at `at`
    Down,  // a drag starts: the finger lands at `at`
    Move,  // the dragging finger moves to `at`
    Up,    // the drag ends
  };
  Kind kind = None;
  eng::Vec2 at{0.0f};
};

// Walking past a watcher: straight on, round it by a point at its side, or
// standing still (facing it) until it has moved out of the way.
enum class Detour { None, Via, Hold };

class SchoolPlayer {
 public:
  // Finds the school's buttons, pictures and slots, once per load.
  void scene_loaded(eng::World& world);
  // Looks at the screen after a frame. With `free` clear (the finger is busy
  // elsewhere) it starts nothing, and only says whether a screen is up.
  SchoolMove look(eng::World& world, bool free);
  // The way from `from` to `to` past the level's watchers, planned on the
  // navigation mesh from where the watchers stand (nothing else of them is
  // read); `via` is the point to walk to first.
  Detour detour(eng::World& world, const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& via);

 private:
  // Something on screen with the text a person reads on it.
  struct Item {
    eng::Ref<eng::GameObject> object;
    eng::Ref<eng::ui::RectTransform> rect;
    eng::Ref<eng::ui::Selectable> selectable;
    eng::Ref<eng::ui::Text> label;
    std::uint64_t last_tap = 0;
  };
  struct Quiz {
    eng::Ref<eng::GameObject> panel;
    eng::Ref<eng::ui::Text> question;
    std::vector<Item> answers;
  };

  bool visible(const Item& item) const;
  bool on_top(const Item& item) const;
  SchoolMove drag_step();
  Detour plan_detour(eng::World& world, const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& via);

  eng::ui::EventSystem* events_ = nullptr;
  std::vector<Item> buttons_;   // the screens' buttons a person presses as their labels say
  std::vector<Item> pictures_;  // the pictures to drag, with their names
  std::vector<Item> slots_;     // the slots, with the names under them
  std::vector<Quiz> quizzes_;
  std::vector<eng::Ref<eng::GameObject>> watchers_;
  Detour last_detour_ = Detour::None;  // for the verbose log

  // The drag under way.
  bool dragging_ = false;
  int step_ = 0;
  eng::Vec2 from_{0.0f};
  eng::Vec2 to_{0.0f};
};

}  // namespace mission
