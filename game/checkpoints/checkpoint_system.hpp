// The checkpoint chain: the checkpoints of a level are the children of one
// parent object, in the order they are to be done; the active one is child 0.
// The right kind of player (on foot or in the vehicle) reaching it either runs
// its action at once or is offered the HUD's action button; when the action
// ends the checkpoint activates the next child and destroys itself. Actions
// of kind ObjectiveTask report their objective to the level manager by name.
// docs/CHECKPOINTS.md has the chain, the actions and their timing.
#pragma once

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/ui.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/level/engine_links.hpp"

#include <string>
#include <utility>
#include <vector>

namespace game {

class LevelManager;

// The kind of action a checkpoint runs.
enum class CheckPoint : int {
  Simple = 0,
  ObjectiveTask = 1,
  Cutscene = 2,
  Dialogue = 3,
  SetActive = 4,
  animation = 5,
  fader = 6,
  waiting = 7,
};
std::vector<std::pair<const char*, CheckPoint>> describe_enum(CheckPoint);

// How an ObjectiveTask checkpoint completes.
enum class ObjectiveTaskType : int { None = 0, PickORPlace = 1, OnlyAnimation = 2, CallAFunction = 3 };
std::vector<std::pair<const char*, ObjectiveTaskType>> describe_enum(ObjectiveTaskType);

// Which trigger event fires a checkpoint.
enum class TriggerType : int { Enter = 0, Stay = 1, Exit = 2 };
std::vector<std::pair<const char*, TriggerType>> describe_enum(TriggerType);

// Who may fire a checkpoint: the on-foot player ("Player") or the player's
// vehicle ("PlayerVehicle").
enum class Trigger : int { Player = 0, Vehicle = 1 };
std::vector<std::pair<const char*, Trigger>> describe_enum(Trigger);

// An object and the active state a SetActive checkpoint gives it.
struct SetActiveObjects {
  eng::Ref<eng::GameObject> gameObject;
  bool state = false;
  static void reflect(eng::RecordReflector<SetActiveObjects>& r);
};

// The HUD navigation package's marker on the minimap. Checkpoints carry a
// reference to theirs; nothing in the game reads it.
class MapMarker : public eng::Behaviour {
 public:
  static void reflect(eng::Reflector<MapMarker>&) {}
};

// The checkpoint that follows `checkpoint` in its chain: the first sibling
// after it that is not on its way out (null for the last one). Normally that is
// child 1 (the current checkpoint is child 0); counting from the checkpoint
// keeps the chain right when two checkpoints hand over in one frame, before
// the first one is taken apart.
eng::GameObject* next_in_chain(const eng::GameObject& checkpoint);

class CheckPointSystem : public eng::Behaviour {
 public:
  // One line of a Dialogue checkpoint.
  using Dilouges = game::Dilouges;

  static eng::Ref<CheckPointSystem> instance;  // the checkpoint that started last

  Trigger trigger = Trigger::Player;
  TriggerType triggerType = TriggerType::Enter;
  CheckPoint checkPointType = CheckPoint::Simple;
  bool AutoAction = false;  // run the action at once instead of offering the button
  eng::Ref<eng::ui::Button> ActionTriggerButton;  // the HUD's action button (taken at start)
  eng::Ref<LevelManager> LM;                      // found at start by the tag "LevelManager"
  std::string ObjectiveName;                      // the objective an ObjectiveTask completes
  ObjectiveTaskType objectiveTaskType = ObjectiveTaskType::None;
  bool PostionToCheckpoint = false;   // move the triggering object onto the checkpoint
  bool RotationToCheckpoint = false;  // turn it to the checkpoint's rotation
  eng::Ref<eng::GameObject> BeforeActionObject;  // switched off after the animation (picked up)
  eng::Ref<eng::GameObject> AfterActionObject;   // switched on after the animation (placed)
  float ActionDelay = 0.0f;                      // seconds the animation runs before the swap
  eng::Ref<eng::Template> ActionParticle;        // effect spawned at the swap
  std::string ActionAnimationName;               // player animator state of an objective
  eng::Ref<Animator> PlayerAnimator;             // copied from the level manager at start
  float ObjectiveCompletionDelay = 0.0f;         // seconds before the objective is reported
  eng::Ref<game::MapMarker> MapMarker;
  eng::Ref<eng::ui::Canvas> dialogskip;
  eng::Ref<eng::ui::Canvas> nxtcp;
  eng::Ref<eng::GameObject> ingamecutscene;  // the cutscene of a Cutscene checkpoint
  float waittime = 0.0f;                     // seconds the cutscene runs
  bool usetimer = false;                     // clear: the dialogue's end switches the timer on
  eng::Ref<eng::GameObject> dialougeposimage;  // the dialogue box background
  eng::Ref<eng::GameObject> Tasskbarr;         // the task bar, hidden during a dialogue
  eng::Ref<eng::ui::Text> diolugeopos;         // the dialogue line
  std::vector<Dilouges> dilogues;
  std::vector<SetActiveObjects> Objects;
  eng::Ref<eng::Collider> otherTrigger;  // the collider that fired the checkpoint
  std::string funcionname;
  std::vector<eng::Ref<eng::GameObject>> objects;
  int layerno = 0;            // animator layer of an animation checkpoint
  std::string animationname;  // its animator state
  int timebeforeanim = 0;     // seconds
  int timeafteranim = 0;      // seconds
  bool val = false;           // value given to the animator flag paraname
  std::string paraname;       // bool animator parameter; empty for none
  float waittimeval = 0.0f;   // seconds of a waiting checkpoint

  // Whether `other` is the right kind of player (remembered as otherTrigger);
  // the wrong kind sees a two-second message.
  bool CheckTriggerType(eng::Collider& other);
  // Runs the action at once (AutoAction) or offers the action button.
  void Triggered();
  // Starts the action of checkPointType.
  void PerformAction();
  // Hands over to the next checkpoint of the chain (not from the last one).
  void ActivateNextCheckPoint();
  // Reports ObjectiveName to the level manager and hands over.
  void TaskOK();

  // The actions.
  eng::Routine poscheck();
  eng::Routine ObjectiveCompletion();
  eng::Routine playcutscene();
  eng::Routine startdialogue();
  void OnSetActiveObjects();
  eng::Routine onanimplay();
  eng::Routine fade();
  eng::Routine wait();

  // Button operations.
  void changescene();
  void function1();
  void btnskip() {}

  void start() override;
  void on_destroy() override;
  void on_trigger_enter(eng::Collider& other) override;
  void on_trigger_stay(eng::Collider& other) override;
  void on_trigger_exit(eng::Collider& other) override;
  static void reflect(eng::Reflector<CheckPointSystem>& r);

  // Whether a click action of this checkpoint waits on the action button.
  bool click_pending() const { return click_listener_ != 0; }

 private:
  void offer_button();
  void withdraw_click();
  void align_position(bool keep_height);
  void align_rotation();
  void set_move_speeds(float walk, float run, float sprint);

  int click_listener_ = 0;       // the pending click action on ActionTriggerButton
  eng::Ref<eng::ui::Button> click_button_;  // the button it was added to
  // Colliders inside a Stay checkpoint that were already checked this visit.
  std::vector<eng::Handle> stay_checked_;
};

}  // namespace game
