// The checkpoint chain: start, trigger detection, the action button and the
// hand-over to the next checkpoint. The actions are in checkpoint_actions.cpp.
#include "game/checkpoints/checkpoint_system.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/checkpoints/move_speeds.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/tags.hpp"

#include <algorithm>

namespace game {

// Each start() overwrites this, so it refers to the checkpoint that started last.
eng::Ref<CheckPointSystem> CheckPointSystem::instance;

// The unnamed parameter only selects the overload for its enum. A new kind of checkpoint needs an
// entry here and a case in PerformAction().
std::vector<std::pair<const char*, CheckPoint>> describe_enum(CheckPoint) {
  return {{"Simple", CheckPoint::Simple},       {"ObjectiveTask", CheckPoint::ObjectiveTask},
          {"Cutscene", CheckPoint::Cutscene},   {"Dialogue", CheckPoint::Dialogue},
          {"SetActive", CheckPoint::SetActive}, {"animation", CheckPoint::animation},
          {"fader", CheckPoint::fader},         {"waiting", CheckPoint::waiting}};
}

std::vector<std::pair<const char*, ObjectiveTaskType>> describe_enum(ObjectiveTaskType) {
  return {{"None", ObjectiveTaskType::None},
          {"PickORPlace", ObjectiveTaskType::PickORPlace},
          {"OnlyAnimation", ObjectiveTaskType::OnlyAnimation},
          {"CallAFunction", ObjectiveTaskType::CallAFunction}};
}

std::vector<std::pair<const char*, TriggerType>> describe_enum(TriggerType) {
  return {{"Enter", TriggerType::Enter}, {"Stay", TriggerType::Stay}, {"Exit", TriggerType::Exit}};
}

std::vector<std::pair<const char*, Trigger>> describe_enum(Trigger) {
  return {{"Player", Trigger::Player}, {"Vehicle", Trigger::Vehicle}};
}

void SetActiveObjects::reflect(eng::RecordReflector<SetActiveObjects>& r) {
  r.field<&SetActiveObjects::gameObject>("gameObject").field<&SetActiveObjects::state>("state");
}

// --- Start ----------------------------------------------------------------------------

void CheckPointSystem::start() {
  instance = this;
  eng::GameObject* manager = world().find_with_tag(level_manager_tag());
  LM = manager ? manager->get_component<LevelManager>() : nullptr;
  // This may still be empty here; PerformAction() reads it again before an action needs it.
  PlayerAnimator = LM->PlayerAnimator;
  // The button is the HUD's and is shared by the checkpoints, which is why a click left on it has
  // to be withdrawn.
  ActionTriggerButton = LM->hudPopupManager->ActionButton;
  game_object().set_tag(checkpoint_tag());
}

// The HUD's button can outlive this checkpoint, so a click still pending on it is removed here.
void CheckPointSystem::on_destroy() { withdraw_click(); }

// --- Trigger detection ------------------------------------------------------------------

bool CheckPointSystem::CheckTriggerType(eng::Collider& other) {
  const eng::GameObject& o = other.game_object();
  const bool is_player = o.compare_tag(player_tag());
  const bool is_vehicle = o.compare_tag(vehicle_tag());
  // A match is also stored in otherTrigger, which the alignment methods and the hand-over move
  // later. A mismatch leaves the stored collider as it was.
  if (trigger == Trigger::Player && is_player) {
    otherTrigger = &other;
    return true;
  }
  if (trigger == Trigger::Vehicle && is_vehicle) {
    otherTrigger = &other;
    return true;
  }
  // Only a player or vehicle of the wrong kind gets a message; a collider with neither tag is
  // turned down silently.
  if (trigger == Trigger::Player && is_vehicle) {
    LM->hudPopupManager->ShowMessage("you need to be out of your vehicle", 2.0f);
    return false;
  }
  if (trigger == Trigger::Vehicle && is_player) {
    LM->hudPopupManager->ShowMessage("you need to be in the vehicle", 2.0f);
    return false;
  }
  return false;
}

void CheckPointSystem::on_trigger_enter(eng::Collider& other) {
  eng::Log::info("In Trigger Enter{}", other.game_object().name);
  // The type is tested first because CheckTriggerType() has side effects: a Stay or Exit
  // checkpoint must not show a message or replace otherTrigger on entry.
  if (triggerType == TriggerType::Enter && CheckTriggerType(other)) {
    eng::Log::info("In Trigger Enter with right player{}", otherTrigger->game_object().name);
    Triggered();
  }
}

// A Stay checkpoint does what an Enter checkpoint does, from the first
// physics step a collider is inside: check, then trigger, once per visit.
// Later steps of the same visit change nothing (a wrong-kind collider sees its
// message once, the button is offered once).
void CheckPointSystem::on_trigger_stay(eng::Collider& other) {
  if (triggerType != TriggerType::Stay) return;
  const eng::Handle h = other.handle();
  if (std::find(stay_checked_.begin(), stay_checked_.end(), h) != stay_checked_.end()) return;
  // Remembered before the check, so a collider that fails it counts as checked too and is not
  // tested again on the next physics step.
  stay_checked_.push_back(h);
  if (CheckTriggerType(other)) {
    eng::Log::info("In Trigger Stay with right player{}", otherTrigger->game_object().name);
    Triggered();
  }
}

void CheckPointSystem::on_trigger_exit(eng::Collider& other) {
  eng::Log::info("trig");
  if (triggerType == TriggerType::Stay) {
    auto it = std::find(stay_checked_.begin(), stay_checked_.end(), other.handle());
    // Forgetting the collider ends its visit, so coming back is checked and can trigger afresh.
    if (it != stay_checked_.end()) stay_checked_.erase(it);
  }
  if (triggerType == TriggerType::Exit && CheckTriggerType(other)) {
    eng::Log::info("triging");
    Triggered();
  }
  // The player walks off without pressing: the offer is withdrawn (a Stay
  // checkpoint offers its button like an Enter one and withdraws it alike).
  const bool withdraws = triggerType == TriggerType::Enter || triggerType == TriggerType::Stay;
  // PerformAction() hides the button, so once the action has begun this test fails, and walking
  // out does not bring the controls back in the middle of it. The kind is checked again so that a
  // vehicle leaving cannot withdraw an offer made to the player.
  if (withdraws && CheckTriggerType(other) && ActionTriggerButton->game_object().active_self()) {
    ActionTriggerButton->game_object().set_active(false);
    withdraw_click();
    if (HUD_PopupManager* hud = HUD_PopupManager::Instance.get()) hud->onshowcontrol();
    LM->hudPopupManager->onshowcontrol();
    eng::Log::info("controls");
  }
}

// --- Firing ---------------------------------------------------------------------------------

void CheckPointSystem::Triggered() {
  // Needs otherTrigger, which the trigger callbacks set through CheckTriggerType() before they
  // call this. The turn happens at once, even when the action still waits for a press.
  if (RotationToCheckpoint) align_rotation();
  if (AutoAction) {
    // An offer_button() on an earlier checkpoint may have left all three speeds at 0, so the
    // automatic path sets them to walking values before it acts.
    set_move_speeds(kAutoWalkSpeed, kAutoRunSpeed, kAutoSprintSpeed);
    PerformAction();
  } else {
    offer_button();
  }
}

void CheckPointSystem::offer_button() {
  eng::ui::Button& button = *ActionTriggerButton;
  button.game_object().set_active(true);
  LM->hudPopupManager->onhideControl();
  set_move_speeds(0.0f, 0.0f, 0.0f);
  // One pending click action per checkpoint: entering again before the press
  // does not add a second one, so the action runs once.
  if (click_listener_ != 0 && click_button_ == &button) return;
  // Reached with no click pending or with one on a different button; removing the old one first
  // keeps at most one registered.
  withdraw_click();
  click_button_ = &button;
  // A click action whose checkpoint is gone does nothing.
  click_listener_ = button.onClick.add_listener(*this, [this] { PerformAction(); }, "action button");
}

void CheckPointSystem::withdraw_click() {
  // An id of 0 means that no click is registered, so this can be called at any time, also twice in
  // a row.
  if (click_listener_ == 0) return;
  // The button may have been destroyed first; then only the two fields are left to clear.
  if (eng::ui::Button* b = click_button_.get()) b->onClick.remove_listener(click_listener_);
  click_listener_ = 0;
  click_button_.reset();
}

void CheckPointSystem::PerformAction() {
  ActionTriggerButton->game_object().set_active(false);
  // Withdrawn before the action starts, so another press cannot start it a second time while a
  // routine is still waiting.
  withdraw_click();
  // The level manager fills its animator from the player during its first
  // frame; a checkpoint that started before that takes it now.
  if (!PlayerAnimator && LM) PlayerAnimator = LM->PlayerAnimator;
  // SetActive does all its work inside this call and may already have handed over when it returns,
  // while the others start routines that hand over later. Code added after the switch cannot count
  // on the checkpoint still being in the chain.
  switch (checkPointType) {
    case CheckPoint::Simple: start_routine(poscheck()); break;
    case CheckPoint::ObjectiveTask: start_routine(ObjectiveCompletion()); break;
    case CheckPoint::Cutscene: start_routine(playcutscene()); break;
    case CheckPoint::Dialogue: start_routine(startdialogue()); break;
    case CheckPoint::SetActive: OnSetActiveObjects(); break;
    case CheckPoint::animation: start_routine(onanimplay()); break;
    case CheckPoint::fader: start_routine(fade()); break;
    case CheckPoint::waiting: start_routine(wait()); break;
  }
}

// --- Hand-over -------------------------------------------------------------------------------

eng::GameObject* next_in_chain(const eng::GameObject& checkpoint) {
  // The chain is the order of the children under one parent. With children A, B and C and B as the
  // checkpoint, A is passed over, B sets after_self and C is returned. Inactive siblings count,
  // since the next checkpoint is normally waiting switched off, but one already being destroyed is
  // skipped. Without a parent or a later sibling the result is null.
  const eng::Transform* parent = checkpoint.transform().parent();
  if (!parent) return nullptr;
  bool after_self = false;
  for (eng::Transform* sibling : parent->children()) {
    if (&sibling->game_object() == &checkpoint) {
      after_self = true;
    } else if (after_self && !sibling->game_object().destroying()) {
      return &sibling->game_object();
    }
  }
  return nullptr;
}

// Aligns the collider a last time, wakes the next checkpoint and then retires this one. On the
// last checkpoint it returns before any of that, so its routines and scheduled calls go on.
// Callers such as TaskOK() still use members after this returns, so they rely on the destruction
// not taking effect inside the call.
void CheckPointSystem::ActivateNextCheckPoint() {
  eng::GameObject* next = next_in_chain(game_object());
  if (!next) return;  // the last checkpoint stays where it is
  // Takes the checkpoint's full position, height included, unlike align_position() with
  // keep_height set.
  if (PostionToCheckpoint) otherTrigger->transform().set_position(transform().position());
  if (RotationToCheckpoint) align_rotation();
  next->set_active(true);
  // This checkpoint is done: whatever it still has running or scheduled ends
  // now rather than later in this frame.
  stop_all_routines();
  // A TaskOK() left scheduled would otherwise report the objective and try to hand over after this
  // checkpoint is done.
  cancel_all_invokes();
  world().destroy(&game_object());
}

// Runs at once for an objective of type None and after ObjectiveCompletionDelay for the animated
// ones. On the last checkpoint the hand-over does nothing, but the objective is still reported and
// the controls still come back.
void CheckPointSystem::TaskOK() {
  LM->TaskCompleted(ObjectiveName);
  ActivateNextCheckPoint();
  LM->hudPopupManager->onshowcontrol();
}

// --- Alignment and speeds ------------------------------------------------------------------------

namespace {
// One decimal is enough for a log but hides small differences: a 45 degree turn about y prints as
// (0.0, 0.4, 0.0, 0.9), and so does one a degree away.
std::string quat_text(const eng::Quat& q) { return fmt::format("({:.1f}, {:.1f}, {:.1f}, {:.1f})", q.x, q.y, q.z, q.w); }
}  // namespace

// Moves the collider that triggered, so otherTrigger must be set. With keep_height a checkpoint at
// (4, 0, 7) and a player at height 1.2 give (4, 1.2, 7); without it the player lands at (4, 0, 7).
void CheckPointSystem::align_position(bool keep_height) {
  eng::Log::info("rotation");
  eng::Transform& t = otherTrigger->transform();
  eng::Vec3 to = transform().position();
  if (keep_height) to.y = t.position().y;
  t.set_position(to);
}

void CheckPointSystem::align_rotation() {
  eng::Transform& t = otherTrigger->transform();
  // Copies the whole rotation and not just the heading, so a tilted checkpoint tilts the player or
  // vehicle as well.
  t.set_rotation(transform().rotation());
  eng::Log::info("rotated{}   {}", quat_text(t.rotation()), quat_text(transform().rotation()));
}

// Acts on the level manager's player and not on otherTrigger, so a vehicle checkpoint changes the
// player's speeds too.
void CheckPointSystem::set_move_speeds(float walk, float run, float sprint) {
  set_player_move_speeds(*LM->Player, walk, run, sprint);
}

// --- Buttons --------------------------------------------------------------------------------------

void CheckPointSystem::changescene() {
  // The screen service is optional and is skipped when absent. The orientation changes before the
  // scene manager is looked up, so it stays portrait even when the load below cannot happen.
  if (auto* screen = world().service<Screen>()) screen->set_orientation(ScreenOrientation::Portrait);
  eng::SceneManager* scenes = world().service<eng::SceneManager>();
  if (!scenes) {
    eng::Log::error("CheckPointSystem.changescene on '{}': no scene manager to load \"select_map\"", game_object().path());
    return;
  }
  scenes->load_scene("select_map");
}

// ObjectiveCompletion() calls this for CallAFunction right before it hands over, and that path
// does not show the controls again.
void CheckPointSystem::function1() {
  eng::Log::info("it's my function");
  HUD_PopupManager::Instance->onhideControl();
}

// --- Registry ---------------------------------------------------------------------------------------

void CheckPointSystem::reflect(eng::Reflector<CheckPointSystem>& r) {
  using C = CheckPointSystem;
  // Scene data refers to members by these strings, so spellings such as "PostionToCheckpoint" must
  // stay even if a member is renamed.
  r.field<&C::trigger>("trigger")
      .field<&C::triggerType>("triggerType")
      .field<&C::checkPointType>("checkPointType")
      .field<&C::AutoAction>("AutoAction")
      .field<&C::ActionTriggerButton>("ActionTriggerButton")
      .field<&C::LM>("LM")
      .field<&C::ObjectiveName>("ObjectiveName").names("objective")
      .field<&C::objectiveTaskType>("objectiveTaskType")
      .field<&C::PostionToCheckpoint>("PostionToCheckpoint")
      .field<&C::RotationToCheckpoint>("RotationToCheckpoint")
      .field<&C::BeforeActionObject>("BeforeActionObject")
      .field<&C::AfterActionObject>("AfterActionObject")
      .field<&C::ActionDelay>("ActionDelay")
      .field<&C::ActionParticle>("ActionParticle")
      .field<&C::ActionAnimationName>("ActionAnimationName")
      .field<&C::PlayerAnimator>("PlayerAnimator")
      .field<&C::ObjectiveCompletionDelay>("ObjectiveCompletionDelay")
      .field<&C::MapMarker>("MapMarker")
      .field<&C::dialogskip>("dialogskip")
      .field<&C::nxtcp>("nxtcp")
      .field<&C::ingamecutscene>("ingamecutscene")
      .field<&C::waittime>("waittime")
      .field<&C::usetimer>("usetimer")
      .field<&C::dialougeposimage>("dialougeposimage")
      .field<&C::Tasskbarr>("Tasskbarr")
      .field<&C::diolugeopos>("diolugeopos")
      .field<&C::dilogues>("dilogues")
      .field<&C::Objects>("Objects")
      .field<&C::otherTrigger>("otherTrigger")
      .field<&C::funcionname>("funcionname")
      .field<&C::objects>("objects")
      .field<&C::layerno>("layerno")
      .field<&C::animationname>("animationname")
      .field<&C::timebeforeanim>("timebeforeanim")
      .field<&C::timeafteranim>("timeafteranim")
      .field<&C::val>("val")
      .field<&C::paraname>("paraname")
      .field<&C::waittimeval>("waittimeval")
      .op<&C::Triggered>("Triggered")
      .op<&C::PerformAction>("PerformAction")
      .op<&C::ActivateNextCheckPoint>("ActivateNextCheckPoint")
      .op<&C::TaskOK>("TaskOK")
      .op<&C::OnSetActiveObjects>("OnSetActiveObjects")
      .op<&C::changescene>("changescene")
      .op<&C::function1>("function1")
      .op<&C::btnskip>("btnskip");
}

}  // namespace game
