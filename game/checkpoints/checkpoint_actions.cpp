// The eight checkpoint actions. Each runs on the checkpoint's own object and
// ends by handing over to the next checkpoint, which destroys this one; a
// routine cannot outlive its checkpoint.
#include "engine/render/particles.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/checkpoints/checkpoint_system.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/joystick.hpp"
#include "game/tags.hpp"

namespace game {

namespace {

// Layer of the player's animator that the objective animations play on.
constexpr int kActionLayer = 5;
constexpr float kCrossFadeSeconds = 0.1f;
constexpr float kPoscheckWait = 0.1f;
constexpr float kPickAlignWait = 0.35f;

const char kTaskOkKey = 0;  // names the scheduled TaskOK

void schedule_task_ok(CheckPointSystem& cp) {
  // Scaled time: a pause holds it; destroying the checkpoint cancels it.
  cp.invoke([](eng::Behaviour& self, const void*) { static_cast<CheckPointSystem&>(self).TaskOK(); }, &kTaskOkKey,
            cp.ObjectiveCompletionDelay);
}
}  // namespace

// Simple: align the player, hand over.
eng::Routine CheckPointSystem::poscheck() {
  if (PostionToCheckpoint) {
    align_position(/*keep_height=*/true);
    co_await eng::wait_seconds(kPoscheckWait);
  }
  if (RotationToCheckpoint) {
    align_rotation();
    co_await eng::wait_seconds(kPoscheckWait);
  }
  ActivateNextCheckPoint();
}

// ObjectiveTask: the marker goes, then the objective completes by its type.
eng::Routine CheckPointSystem::ObjectiveCompletion() {
  eng::Transform* marker = transform().child(0);
  if (!marker) {
    eng::Log::error("CheckPointSystem on '{}': an objective checkpoint needs its marker as child 0",
                    game_object().path());
    co_return;
  }
  world().destroy(&marker->game_object());

  const bool by_player = otherTrigger && otherTrigger->game_object().compare_tag(player_tag());
  switch (objectiveTaskType) {
    case ObjectiveTaskType::None:
      TaskOK();
      co_return;
    case ObjectiveTaskType::CallAFunction:
      eng::Log::info("its function");
      function1();
      ActivateNextCheckPoint();
      co_return;
    case ObjectiveTaskType::OnlyAnimation:
      if (!by_player) co_return;  // the vehicle: the chain stays here
      schedule_task_ok(*this);
      if (PostionToCheckpoint) align_position(/*keep_height=*/false);
      if (RotationToCheckpoint) align_rotation();
      PlayerAnimator->cross_fade_in_fixed_time(ActionAnimationName, kCrossFadeSeconds, kActionLayer);
      co_return;
    case ObjectiveTaskType::PickORPlace:
      if (!by_player) co_return;  // the vehicle: the chain stays here
      eng::Log::info("{}", otherTrigger->game_object().name);
      schedule_task_ok(*this);
      break;
  }

  // PickORPlace: align, animate, then swap the objects. The scheduled TaskOK
  // runs on its own and, handing over, ends this routine wherever it is.
  if (PostionToCheckpoint) {
    align_position(/*keep_height=*/false);
    co_await eng::wait_seconds(kPickAlignWait);
  }
  if (RotationToCheckpoint) {
    align_rotation();
    co_await eng::wait_seconds(kPickAlignWait);
  }
  PlayerAnimator->play(ActionAnimationName, kActionLayer);
  co_await eng::wait_seconds(ActionDelay);

  if (AfterActionObject) AfterActionObject->set_active(true);
  if (ActionParticle) {
    eng::GameObject* effect = eng::instantiate(world(), *ActionParticle, AfterActionObject->transform().position(),
                                               BeforeActionObject->transform().rotation());
    eng::Ref<eng::ParticleSystem> particles = effect ? effect->get_component<eng::ParticleSystem>() : nullptr;
    world().destroy(effect, particles->duration);
  }
  if (BeforeActionObject) BeforeActionObject->set_active(false);
}

// Cutscene: the HUD, the player and its cameras go while the cutscene runs.
// The player and the cameras stay off: a later step brings them back.
eng::Routine CheckPointSystem::playcutscene() {
  LM->hudPopupManager->onHideHUD();
  ingamecutscene->set_active(true);
  LevelManager& lm = *LevelManager::instance;
  lm.PlayerCamera->set_active(false);
  lm.Player->set_active(false);
  lm.VehiclesCamera->set_active(false);
  co_await eng::wait_seconds(waittime);
  ingamecutscene->set_active(false);
  LM->hudPopupManager->onShowHUD();
  ActivateNextCheckPoint();
}

// Dialogue: each line with its speaker for its time, then controls back.
eng::Routine CheckPointSystem::startdialogue() {
  LM->hudPopupManager->onhideControl();
  Tasskbarr->set_active(false);
  for (std::size_t i = 0; i < dilogues.size(); ++i) {
    show_dialogue_line(dilogues[i], *diolugeopos, *dialougeposimage);
    co_await eng::wait_seconds(dilogues[i].dialoguetime);
    hide_dialogue_line(dilogues[i], *diolugeopos, *dialougeposimage);
  }
  if (!usetimer) LM->UseTimer = true;
  LM->hudPopupManager->onshowcontrol();
  Tasskbarr->set_active(true);
  ActivateNextCheckPoint();
}

// SetActive: switch the listed objects, in order, and hand over at once.
void CheckPointSystem::OnSetActiveObjects() {
  for (const SetActiveObjects& entry : Objects) entry.gameObject->set_active(entry.state);
  ActivateNextCheckPoint();
  LM->hudPopupManager->onshowcontrol();
}

// animation: an animator state (and optionally a bool parameter) on the player.
eng::Routine CheckPointSystem::onanimplay() {
  LM->hudPopupManager->onhideControl();
  co_await eng::wait_seconds(static_cast<float>(timebeforeanim));
  if (!paraname.empty()) PlayerAnimator->set_bool(paraname, val);
  PlayerAnimator->cross_fade_in_fixed_time(animationname, kCrossFadeSeconds, layerno);
  co_await eng::wait_seconds(static_cast<float>(timeafteranim));
  if (!paraname.empty()) PlayerAnimator->set_bool(paraname, val);
  ActivateNextCheckPoint();
  LM->hudPopupManager->onshowcontrol();
}

// fader: the stick frozen while the screen goes to the fader's colour and back.
eng::Routine CheckPointSystem::fade() {
  Joystick& stick = eng::require<Joystick>(HUD_PopupManager::Instance->controlss);
  stick.domove = true;
  stick.abc();
  LM->hudPopupManager->fader->fade_in(1.0f);
  co_await eng::wait_seconds(1.0f);
  LM->hudPopupManager->fader->fade_out(1.0f);
  // Found again: the stick may have gone during the wait.
  eng::require<Joystick>(HUD_PopupManager::Instance->controlss).domove = false;
  ActivateNextCheckPoint();
}

// waiting: the HUD goes for a while.
eng::Routine CheckPointSystem::wait() {
  LM->hudPopupManager->onHideHUD();
  co_await eng::wait_seconds(waittimeval);
  LM->hudPopupManager->onShowHUD();
  ActivateNextCheckPoint();
}

}  // namespace game
