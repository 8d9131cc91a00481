// The school day's small activities: the teacher's animation, the assignment
// panel, the report trigger, the kids' wall, the components that keep or hide
// the on-screen controls, and the drag-and-drop pictures, slots and the
// classification game built on the user-interface pointer events.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/outcome.hpp"

#include <vector>

namespace game {

class AudioManager;
class GameManager;

// The teacher figure: sets its animator trigger "a" 5 s after it starts.
class teacheranim : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> anim;  // taken from its own object when it starts

  void start() override;
  static void reflect(eng::Reflector<teacheranim>& r);

 private:
  eng::Routine begin_lesson();
};

// The assignment panel: closes 4 s after it starts and gives the controls back.
class assignmentend : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> assign;
  eng::Ref<GameManager> gm;  // its object carries the HUD manager

  void start() override;
  static void reflect(eng::Reflector<assignmentend>& r);

 private:
  eng::Routine close_assignment();
};

// The report trigger: whatever enters shows the report for 3 s with the
// controls hidden (the next step of the level gives them back).
class report : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> babyrep;  // the report panel
  eng::Ref<eng::GameObject> reptrig;  // the report's trigger object
  eng::Ref<eng::GameObject> gm;       // carries the HUD manager

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<report>& r);

 private:
  eng::Routine show_report();
};

// The kids' wall: the player walks in, picks one of three decorations, and
// the panel closes a second later.
class kidswallcontrols : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> bt1;
  eng::Ref<eng::GameObject> bt2;
  eng::Ref<eng::GameObject> bt3;
  eng::Ref<eng::GameObject> curdecor;  // the decoration-choice panel
  eng::Ref<eng::GameObject> gm;        // carries the HUD manager
  eng::Ref<eng::GameObject> system;    // hidden when the choice is done
  eng::Ref<eng::GameObject> designcam;

  void design1();
  void design2();
  void design3();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<kidswallcontrols>& r);

 private:
  void choose(eng::GameObject& shown, eng::GameObject& hidden1, eng::GameObject& hidden2);
  eng::Routine close_panel();
};

// Keeps a set of on-screen controls shown: hidden when it starts, shown again
// within 0.1 s of game time whenever something hides them.
class mobc : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> mobcontrols;

  void start() override;
  void on_enable() override;
  void on_disable() override;
  static void reflect(eng::Reflector<mobc>& r);

 private:
  eng::Routine keep_shown();
  eng::RoutineHandle keeper_;
};

// Hides the movement controls when it starts.
class forbtnslidercheck : public eng::Behaviour {
 public:
  void start() override;
  static void reflect(eng::Reflector<forbtnslidercheck>& r);
};

// The quiz panel's marker: its answer buttons are wired in the scene.
class quizcontrols : public eng::Behaviour {
 public:
  static void reflect(eng::Reflector<quizcontrols>& r);
};

// A picture on a screen canvas that can be dragged onto a slot. It needs a
// CanvasGroup, which stops blocking the pointer while it is dragged so that
// the slot beneath receives the drop. Once slotted it can no longer be dragged.
class DraggableImage : public eng::Behaviour,
                       public eng::ui::BeginDragHandler,
                       public eng::ui::DragHandler,
                       public eng::ui::EndDragHandler {
 public:
  static eng::Ref<eng::GameObject> DraggedItem;  // the picture being dragged, or none

  eng::Vec3 OldPos{0.0f, 0.0f, 0.0f};  // where the drag began
  eng::Ref<eng::Transform> OldParent;  // the parent when the drag began

  void on_begin_drag(eng::ui::PointerEventData& e) override;
  void on_drag(eng::ui::PointerEventData& e) override;
  void on_end_drag(eng::ui::PointerEventData& e) override;
  static void reflect(eng::Reflector<DraggableImage>& r);
};

// A slot that takes the one picture whose name is the name of `SlottedItem`,
// and tells `ControllerObject` "Slotted" or "NotSlotted" for every drop.
class SlotHandler : public eng::Behaviour, public eng::ui::DropHandler {
 public:
  static eng::Ref<eng::GameObject> SlottedObject;  // the picture last dropped on any slot

  eng::Ref<eng::GameObject> ControllerObject;
  eng::Ref<eng::GameObject> SlottedItem;
  eng::Ref<eng::GameObject> item;  // while set, the slot takes nothing

  // The slot's first child, or none.
  eng::GameObject* Item() const;

  void on_drop(eng::ui::PointerEventData& e) override;
  static void reflect(eng::Reflector<SlotHandler>& r);
};

// The classification game: presents the pictures one at a time in a random
// order; 8 right drops win the level, 2 wrong ones lose it.
class ClassificationActivity : public eng::Behaviour {
 public:
  static constexpr int kRightToWin = 8;
  static constexpr int kWrongToLose = 2;

  eng::Ref<AudioManager> AM;
  eng::Ref<eng::GameObject> RightImage;
  eng::Ref<eng::GameObject> wrongimage;
  eng::Ref<GameManager> gm;
  std::vector<eng::Ref<eng::GameObject>> Draggables;
  eng::Ref<eng::ui::Button> TaptoStart;
  eng::Ref<eng::GameObject> NextObject;  // not read
  int RightDecisions = 0;
  int WrongDecision = 0;
  int Rand = 0;
  int currentIndex = 0;
  std::vector<int> list;  // the presentation order: 1-based picture numbers
  bool d = false;         // the lose sound has been played
  bool e = false;         // the win sound has been played

  void TaptooStart();
  void Slotted();
  void NotSlotted();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<ClassificationActivity>& r);

 private:
  eng::Routine present();
  eng::Routine feedback(eng::Ref<eng::GameObject> picture);
  eng::GameObject& picture_at(int order_index) const;
  void report_outcomes();
  Outcome won_;   // onSuccess
  Outcome lost_;  // onFail
};

}  // namespace game
