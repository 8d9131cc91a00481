// Small companions of the checkpoint chain: arrows that point the player to
// the active checkpoint, a scrolling arrow texture, task hints, an assignment
// panel on a trigger volume, goal and fail volumes, and checkpoints switched
// on by hand. docs/COMPANIONS.md lists them with their tags and decisions.
#pragma once

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/checkpoints/checkpoint_system.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class LevelManager;

// Turns its object towards the active checkpoint (the object tagged "CP");
// with none alive it keeps its last direction.
class ArrowPointer : public eng::Behaviour {
 public:
  void update() override;
  static void reflect(eng::Reflector<ArrowPointer>&) {}

 private:
  // The checkpoint it last turned to, and the versions of both transforms
  // right after: while neither moves (nor a parent), it points there already.
  eng::Handle aimed_at_;
  std::uint32_t aimed_version_ = 0;
  std::uint32_t own_version_ = 0;
};

// Turns its object towards `target`; buttons switch the arrow object on and off.
class directionarrow : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> target;
  eng::Ref<eng::GameObject> navarrow;

  void activenav();
  void deactivenav();

  void update() override;
  static void reflect(eng::Reflector<directionarrow>& r);
};

// Scrolls the main texture of its own renderer's material sideways.
class arrowscript : public eng::Behaviour {
 public:
  eng::Ref<eng::Renderer> Plane;  // taken from this object when it starts
  float scrollSpeed = -1.0f;      // texture widths per second

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<arrowscript>& r);
};

// Switches one designer-chosen checkpoint on, when it starts and on ActiveCP().
class checkpointsScript : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> checkpoints;
  int index = 0;

  void ActiveCP();

  void start() override;
  static void reflect(eng::Reflector<checkpointsScript>& r);
};

// A hint button: shows the task hint for two seconds in place of `pretask`.
class objtask : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> task;
  eng::Ref<eng::GameObject> pretask;
  eng::Ref<eng::ui::Text> mission;  // not used

  void taskon();

  static void reflect(eng::Reflector<objtask>& r);

 private:
  eng::Routine hide_after();
};

// An assignment marker: anything entering opens the assignment panel and
// hides the controls; the panel's close button brings the HUD pieces back.
class asiignmentpointtrig : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> signment;  // the assignment panel
  eng::Ref<eng::GameObject> nav;       // navigation arrow
  eng::Ref<eng::GameObject> gm;        // carries the HUD manager
  eng::Ref<eng::GameObject> act;       // not used
  eng::Ref<eng::GameObject> time;      // timer panel
  eng::Ref<eng::GameObject> assigncube;
  eng::Ref<eng::GameObject> task;  // task bar

  void exit();

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<asiignmentpointtrig>& r);
};

// The goal: the player's car (which brakes to a halt) or the player on foot
// reaching it wins the level.
class goalcompl : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the game manager
  eng::Ref<eng::Rigidbody> rb;   // the player's vehicle

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<goalcompl>& r);
};

// The player caught: controls hidden, `cap` shown, the level fails 3 s later.
class failtrig : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> gm;  // carries the game manager and the HUD manager
  eng::Ref<eng::GameObject> cap;

  void on_trigger_enter(eng::Collider& other) override;
  static void reflect(eng::Reflector<failtrig>& r);

 private:
  eng::Routine fail_later();
};

// Checkpoints that react to nothing by themselves; scene wiring calls
// ActivateNext() to hand over to the next sibling. One implementation, two
// class names.
class ManualCheckpointBase : public eng::Behaviour {
 public:
  eng::Ref<LevelManager> LM;

  void ActivateNext();

  void start() override;
};

class ObjectiveComplete : public ManualCheckpointBase {
 public:
  std::string ObjectiveName;
  TriggerType triggerType = TriggerType::Enter;
  static void reflect(eng::Reflector<ObjectiveComplete>& r);
};

class SimpleCheckpoint : public ManualCheckpointBase {
 public:
  TriggerType triggerType = TriggerType::Enter;
  static void reflect(eng::Reflector<SimpleCheckpoint>& r);
};

}  // namespace game
