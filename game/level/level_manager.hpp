// The level manager: the objective list and its timer, the player's start,
// the intro cutscene, the description panel and the hand-over to the game
// manager when the level is won or failed.
#pragma once

#include "game/level/audio_manager.hpp"
#include "game/level/engine_links.hpp"
#include "game/level/objectives.hpp"

#include <string>
#include <vector>

namespace game {

class GameManager;
class HUD_PopupManager;
class CutSceneManager;
class DialogueManager;
class LevelStartCutscene;

class LevelManager : public eng::Behaviour {
 public:
  static eng::Ref<LevelManager> instance;

  std::string LevelName;  // the active scene; reloading loads it
  int LevelNumber = 0;    // the selected level
  std::string LevelDescription;
  int LDTime = 0;  // seconds the description panel stays up
  eng::Ref<GameManager> gameManager;
  eng::Ref<ObjectiveManager> objectiveManager;
  eng::Ref<HUD_PopupManager> hudPopupManager;
  eng::Ref<CutSceneManager> cutsceneManager;
  eng::Ref<DialogueManager> dialogueManager;
  eng::Ref<game::AudioManager> AudioManager;
  std::vector<eng::Ref<eng::GameObject>> character;  // hidden during some intros
  eng::Ref<eng::GameObject> Player;
  PlayerState PlayerStartState = PlayerState::onFoot;
  PlayerState PlayerCurrentState = PlayerState::onFoot;
  bool MovePlayerToTransform = false;
  eng::Ref<eng::Transform> PlayerInitialPosition;
  bool MoveVehicleToTransform = false;
  eng::Ref<eng::Transform> VehicleInitialPosition;
  eng::Ref<Animator> PlayerAnimator;
  eng::Ref<eng::GameObject> PlayerCamera;
  eng::Ref<eng::GameObject> VehiclesCamera;
  eng::Ref<eng::GameObject> EventCamera;
  eng::Ref<eng::GameObject> LevelStartCutsceneCamera;
  std::vector<eng::Ref<eng::GameObject>> MotionCapturingCamera;
  float LevelStartCutSceneTime = 0.0f;
  bool UseLevelStartCutscene = false;
  bool UseTimer = false;
  bool isTimeTrial = true;
  int minute = 0;
  int Seconds = 0;
  int ObjectiveCount = 0;
  int CurrentObjectiveCount = -1;
  int ObjectiveCompleted = 0;
  float ObjectiveTimer = 0.0f;
  std::string ObjectiveName;
  std::vector<std::string> AllDescriptions;
  std::vector<std::string> des;
  eng::RoutineHandle crtn;
  eng::Ref<eng::GameObject> playeraforanim;
  static eng::Ref<LevelManager> Instance;
  std::string currentText;

  // Completes the current objective when `TaskName` is its exact name; any
  // other name writes a warning naming both and changes nothing.
  void TaskCompleted(std::string TaskName);
  // Fails the level now (timer off, fail sequence, the Lose clip).
  void Failed();
  void TaskFailed(int FailedTaskNumber);
  void ResumeCheckPoint() {}
  void SetPlayerState(PlayerState ps) { PlayerCurrentState = ps; }
  PlayerState getPlayerState() const { return PlayerCurrentState; }
  int getLevelNumber() const { return LevelNumber; }
  // Ends the intro cutscene (also the skip button's action).
  void EndCutscene();
  // The description is typed out a character every kTypingStep seconds,
  // kTypingDelay seconds after its panel opens.
  static constexpr float kTypingDelay = 1.5f;
  static constexpr float kTypingStep = 0.05f;
  static std::size_t characters(const std::string& text);  // UTF-8 characters
  // Seconds from the panel opening to the whole text shown.
  static float typing_seconds(const std::string& text) {
    return kTypingDelay + kTypingStep * static_cast<float>(characters(text));
  }
  // False for managers that run no objective list of their own (the free-play
  // map's); the level checks leave those alone.
  virtual bool runsObjectives() const { return true; }

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<LevelManager>& r);

 private:
  void GetObjective();
  void SetObjectiveList();
  void SetPlayerStartState();
  void ResetTimer();
  void ShowTimer();
  void PlaySound(eng::Ref<AudioClip> game::AudioManager::*clip);
  eng::Routine StartCutscene(float time);
  eng::Routine StartLevel();
  eng::Routine ShowText();

  bool cutscene_running_ = false;  // the intro is up and has not been ended yet
  int skip_listener_ = 0;
  char time_buffer_[48] = {};
};

}  // namespace game
