/*
 * Runs one level from its intro to its result. start() links the managers, loads the first
 * objective and starts either the intro or StartLevel, which shows the description panel while
 * ShowText types into it. After that, TaskCompleted moves through the objectives in list order
 * until the level is won, while update counts the timer down and fails the level at zero. The
 * routines and the methods share the objective counters, the HUD manager and the flag that lets
 * the intro end only once.
 */
#include "game/level/level_manager.hpp"

#include "game/frontend/progress.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_cameras.hpp"
#include "game/level/level_components.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace game {

// Both are set together in start(), so they name the level manager that started last.
eng::Ref<LevelManager> LevelManager::instance;
eng::Ref<LevelManager> LevelManager::Instance;

namespace {
// Byte length of the first `chars` characters of UTF-8 text (a cut never
// splits a character).
std::size_t utf8_prefix(const std::string& s, std::size_t chars) {
  // Each round takes one lead byte and then its continuation bytes (those of the form 10xxxxxx).
  // For "aé", three bytes long, one character gives 1 and two give 3. Asking for more characters
  // than there are gives the full size.
  std::size_t i = 0;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --chars;
  }
  return i;
}
std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  // Counts each byte that is not a continuation byte, so "aé" gives 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

std::size_t LevelManager::characters(const std::string& text) { return utf8_length(text); }

void LevelManager::start() {
  // The references used below (Player, gameManager, objectiveManager, hudPopupManager) are
  // followed without a test, so the scene must set them.
  instance = this;
  Instance = this;
  if (!Player->active_self()) Player->set_active(true);
  LevelName = world().active_scene().name;
  LevelNumber = levelmanager::GetLevel();
  // Room for the whole description now: it is typed out a letter at a time.
  currentText.reserve(LevelDescription.size());
  if (HUD_PopupManager* hud = hudPopupManager.get())
    if (eng::ui::Text* shown = hud->LevelDescptionT.get()) shown->text.reserve(LevelDescription.size());
  gameManager->levelManager = this;
  // The counters come first: SetObjectiveList sizes its list from ObjectiveCount, and GetObjective
  // uses CurrentObjectiveCount as the index to load.
  CurrentObjectiveCount = 0;
  ObjectiveCompleted = 0;
  ObjectiveCount = objectiveManager->getObjectivesCount();
  SetObjectiveList();
  SetPlayerStartState();
  GetObjective();
  if (UseLevelStartCutscene) {
    // Only the intro's handle is kept, because EndCutscene has to stop that routine when the
    // player skips.
    crtn = start_routine(StartCutscene(LevelStartCutSceneTime));
  } else {
    start_routine(StartLevel());
  }
  // Comes after GetObjective, which loads the ObjectiveTimer shown here.
  ResetTimer();
}

void LevelManager::SetObjectiveList() {
  AllDescriptions.assign(static_cast<std::size_t>(ObjectiveCount), std::string());
  for (int i = 0; i < ObjectiveCount; ++i) {
    AllDescriptions[static_cast<std::size_t>(i)] = objectiveManager->getObjectiveDescription(i);
    des.push_back(AllDescriptions[static_cast<std::size_t>(i)]);
  }
  hudPopupManager->setObjectiveList(des, 0);
}

void LevelManager::SetPlayerStartState() {
  // Any other start state leaves the player's place, PlayerCurrentState and the minimap as the
  // scene set them.
  if (PlayerStartState != PlayerState::onFoot) return;
  if (MovePlayerToTransform) {
    const eng::Transform& at = *PlayerInitialPosition;
    Player->transform().set_position_and_rotation(at.position(), at.rotation());
  }
  PlayerCurrentState = PlayerState::onFoot;
  MinimapNavigation& minimap = eng::require<MinimapNavigation>(hudPopupManager->Minimap);
  minimap.PlayerCamera = PlayerCamera->get_component_in_children<Camera>(true);
  minimap.PlayerTransform = &PlayerCamera->transform();
}

// Loads the objective at CurrentObjectiveCount and then steps the count, so it runs one ahead:
// after the first call objective 0 is current and the count is 1. The count must be below
// ObjectiveCount on entry.
void LevelManager::GetObjective() {
  ObjectiveName = objectiveManager->getObjectiveName(CurrentObjectiveCount);
  ObjectiveTimer = objectiveManager->getObjectiveTime(CurrentObjectiveCount);
  CurrentObjectiveCount += 1;
}

// Writes the time without padding: 125 s gives minute 2 and Seconds 5, shown as "2 : 5". Minutes
// wrap at 60. format_to_n cuts the text at the buffer's size, and `end` marks what was written, so
// no terminator is needed.
void LevelManager::ResetTimer() {
  const int whole = static_cast<int>(ObjectiveTimer);
  minute = (static_cast<int>(ObjectiveTimer / 60.0f)) % 60;
  Seconds = whole % 60;
  auto end = fmt::format_to_n(time_buffer_, sizeof time_buffer_ - 1, "{} : {}", minute, Seconds).out;
  hudPopupManager->TimeText->text.assign(time_buffer_, end);
}

void LevelManager::ShowTimer() {
  // " 0" + minutes + " : " (or " : 0" under ten seconds) + seconds, e.g. " 02 : 05".
  auto end = fmt::format_to_n(time_buffer_, sizeof time_buffer_ - 1, " 0{}{}{}", minute, Seconds < 10 ? " : 0" : " : ",
                              Seconds)
                 .out;
  // The label is assigned only when its text differs, so in a running countdown it changes about
  // once a second, not every frame.
  std::string& shown = hudPopupManager->TimeText->text;
  const std::size_t n = static_cast<std::size_t>(end - time_buffer_);
  if (shown.size() != n || shown.compare(0, n, time_buffer_, n) != 0) shown.assign(time_buffer_, n);
}

void LevelManager::update() {
  // Looked up again each frame until found, since playeraforanim may get its object or animator
  // after the start.
  if (!PlayerAnimator) {
    if (eng::GameObject* source = playeraforanim.get()) PlayerAnimator = source->get_component<Animator>();
  }
  if (!UseTimer) return;
  ObjectiveTimer -= delta_time();
  minute = (static_cast<int>(ObjectiveTimer / 60.0f)) % 60;
  Seconds = static_cast<int>(ObjectiveTimer) % 60;
  ShowTimer();
  if (ObjectiveTimer <= 0.0f) {
    // Cleared before the failure is reported, so the next frame returns early and the level fails
    // only once.
    UseTimer = false;
    TaskFailed(ObjectiveCompleted);
  }
}

// Takes a pointer to the member that holds the clip, so callers name a sound without touching the
// manager. The type is written game::AudioManager because the field AudioManager hides it inside
// this class.
void LevelManager::PlaySound(eng::Ref<AudioClip> game::AudioManager::*clip) {
  game::AudioManager& am = *AudioManager;
  am.PlaySound(am.*clip);
}

void LevelManager::TaskCompleted(std::string TaskName) {
  if (TaskName != ObjectiveName) {
    // Only the current objective counts; a misspelt name or one done out of
    // order would otherwise be lost without a trace.
    eng::Log::warning("LevelManager.TaskCompleted(\"{}\") ignored: the current objective is \"{}\"", TaskName,
                      ObjectiveName);
    return;
  }
  // Every objective is done: the level is won, later reports count for nothing.
  if (ObjectiveCompleted >= ObjectiveCount) return;
  // After the last objective its name stays current, as GetObjective is not called again; the test
  // above is what keeps a repeated report from winning twice. With three objectives, the first two
  // reports load the next one and the third wins.
  ObjectiveCompleted += 1;
  if (ObjectiveCompleted == ObjectiveCount) {
    UseTimer = false;
    EventCamera->set_active(true);
    PlayerCamera->set_active(false);
    VehiclesCamera->set_active(false);
    gameManager->onSuccess();
    PlaySound(&game::AudioManager::Win);
  } else {
    GetObjective();
    eng::ui::Dropdown& list = *hudPopupManager->ObjectiveList;
    list.set_value(list.value() + 1);
    PlaySound(&game::AudioManager::TaskSound);
  }
}

// Fails the level from outside the timer. The timer is stopped first so that update cannot fail it
// again.
void LevelManager::Failed() {
  UseTimer = false;
  TaskFailed(ObjectiveCompleted);
  PlaySound(&game::AudioManager::Lose);
}

// Both callers here pass ObjectiveCompleted, the index of the objective in progress, which takes
// back the step ahead made by GetObjective. Failing the second objective sets the count from 2 to
// 1.
void LevelManager::TaskFailed(int FailedTaskNumber) {
  CurrentObjectiveCount = FailedTaskNumber;
  gameManager->onFail();
}

eng::Routine LevelManager::StartCutscene(float time) {
  cutscene_running_ = true;
  HUD_PopupManager& hud = *hudPopupManager;
  // A camera without the intro component is simply not skippable.
  LevelStartCutscene* shot = LevelStartCutsceneCamera->get_component<LevelStartCutscene>();
  if (shot && shot->IsSkipAble) {
    eng::ui::Button& skip = *hud.CutSceneSkip;
    skip.game_object().set_active(true);
    // Zero means no listener yet; the test keeps a second run from adding another.
    if (skip_listener_ == 0) {
      skip_listener_ = skip.onClick.add_listener(*this, [this] { EndCutscene(); }, "skip button");
    }
  }
  const std::string& own_name = game_object().name;
  if (own_name == "LEVEL-1" || own_name == "LEVEL-3")
    for (auto& c : character) c->set_active(false);
  eng::Log::info("inCutscene");
  hud.onHideHUD();
  PlayerCamera->set_active(false);
  VehiclesCamera->set_active(false);
  Player->set_active(false);
  hud.StartOKButton->game_object().set_active(false);
  LevelStartCutsceneCamera->set_active(true);
  co_await eng::wait_seconds(time);
  // The HUD is reached through the reference again, not through `hud`, because it may have changed
  // during the wait.
  hudPopupManager->fader->fade_in(1.0f);
  co_await eng::wait_seconds(0.5f);
  EndCutscene();
}

void LevelManager::EndCutscene() {
  // The intro ends once: a skip pressed again, or after the intro ran out,
  // does not start the level a second time.
  if (!cutscene_running_) return;
  // Cleared before anything else happens, so a further call returns at the test above.
  cutscene_running_ = false;
  if (PlayerCurrentState == PlayerState::onFoot) {
    PlayerCamera->set_active(true);
    Player->set_active(true);
  } else if (PlayerCurrentState == PlayerState::onRide) {
    VehiclesCamera->set_active(true);
  }
  const std::string& own_name = game_object().name;
  if (own_name == "LEVEL-1") {
    // LEVEL-1 brings back only its first two characters, though the intro hid all of them; the
    // list needs at least two entries.
    eng::entry(character, 0)->set_active(true);
    eng::entry(character, 1)->set_active(true);
  } else if (own_name == "LEVEL-3") {
    for (auto& c : character) c->set_active(true);
  }
  PlaySound(&game::AudioManager::Click);
  // After a skip, StartCutscene is still waiting; left running, it would fade the screen again in
  // the middle of the level.
  stop_routine(crtn);
  LevelStartCutsceneCamera->set_active(false);
  hudPopupManager->fader->fade_in(1.0f);
  start_routine(StartLevel());
}

// The screen fades out after 1 s, and 0.01 s later the panel opens and typing starts. LDTime
// counts from that moment, so it has to cover the typing delay as well as the text. When it is
// over, the panel gives way to the OK button.
eng::Routine LevelManager::StartLevel() {
  co_await eng::wait_seconds(1.0f);
  hudPopupManager->fader->fade_out(1.0f);
  co_await eng::wait_seconds(0.01f);
  start_routine(ShowText());
  HUD_PopupManager& hud = *hudPopupManager;
  hud.LD->set_active(true);
  hud.LevelDescptionT->game_object().set_active(true);
  hud.PopCanvas->set_enabled(true);
  co_await eng::wait_seconds(static_cast<float>(LDTime));
  HUD_PopupManager& later = *hudPopupManager;
  later.StartOKButton->game_object().set_active(true);
  later.LD->set_active(false);
  later.LevelDescptionT->game_object().set_active(false);
}

eng::Routine LevelManager::ShowText() {
  co_await eng::wait_seconds(kTypingDelay);
  // One more character every kTypingStep seconds, counted from the start of
  // the typing rather than from the frame the last one came in: a frame that
  // comes late shows every character due by then, so the text is whole after
  // the same time at any frame rate (a wait per character would run late by
  // up to a frame each time).
  const double from = world().time().time;
  const std::size_t length = utf8_length(LevelDescription);
  std::size_t shown = 0;
  for (bool first = true;; first = false) {
    // The number of characters due comes from elapsed time: with a step of 0.1 s, a frame 0.35 s
    // in gives 3.5, so three are shown. The small addition turns 2.99999 into 3.
    const double steps = (world().time().time - from) / kTypingStep + 1e-4;  // a hair for float time
    const std::size_t due = std::min(length, static_cast<std::size_t>(steps));
    // The first pass writes even when nothing is due yet, which clears the text left on the label.
    // An empty description therefore clears it and ends at once.
    if (first || due != shown) {
      shown = due;
      currentText.assign(LevelDescription, 0, utf8_prefix(LevelDescription, shown));
      hudPopupManager->LevelDescptionT->text = currentText;
    }
    if (shown == length) break;
    co_await eng::next_frame();
  }
}

// The strings are the names by which scenes and bound calls reach these members. check_reports in
// the level checks compares an op's name with "TaskCompleted", so renaming that op here would make
// it miss such calls.
void LevelManager::reflect(eng::Reflector<LevelManager>& r) {
  using L = LevelManager;
  r.field<&L::LevelName>("LevelName")
      .field<&L::LevelNumber>("LevelNumber")
      .field<&L::LevelDescription>("LevelDescription")
      .field<&L::LDTime>("LDTime")
      .field<&L::gameManager>("gameManager")
      .field<&L::objectiveManager>("objectiveManager")
      .field<&L::hudPopupManager>("hudPopupManager")
      .field<&L::cutsceneManager>("cutsceneManager")
      .field<&L::dialogueManager>("dialogueManager")
      .field<&L::AudioManager>("AudioManager")
      .field<&L::character>("character")
      .field<&L::Player>("Player")
      .field<&L::PlayerStartState>("PlayerStartState")
      .field<&L::PlayerCurrentState>("PlayerCurrentState")
      .field<&L::MovePlayerToTransform>("MovePlayerToTransform")
      .field<&L::PlayerInitialPosition>("PlayerInitialPosition")
      .field<&L::MoveVehicleToTransform>("MoveVehicleToTransform")
      .field<&L::VehicleInitialPosition>("VehicleInitialPosition")
      .field<&L::PlayerAnimator>("PlayerAnimator")
      .field<&L::PlayerCamera>("PlayerCamera")
      .field<&L::VehiclesCamera>("VehiclesCamera")
      .field<&L::EventCamera>("EventCamera")
      .field<&L::LevelStartCutsceneCamera>("LevelStartCutsceneCamera")
      .field<&L::MotionCapturingCamera>("MotionCapturingCamera")
      .field<&L::LevelStartCutSceneTime>("LevelStartCutSceneTime")
      .field<&L::UseLevelStartCutscene>("UseLevelStartCutscene")
      .field<&L::UseTimer>("UseTimer")
      .field<&L::isTimeTrial>("isTimeTrial")
      .field<&L::minute>("minute")
      .field<&L::Seconds>("Seconds")
      .field<&L::ObjectiveCount>("ObjectiveCount")
      .field<&L::CurrentObjectiveCount>("CurrentObjectiveCount")
      .field<&L::ObjectiveCompleted>("ObjectiveCompleted")
      .field<&L::ObjectiveTimer>("ObjectiveTimer")
      .field<&L::ObjectiveName>("ObjectiveName")
      .field<&L::AllDescriptions>("AllDescriptions")
      .field<&L::des>("des")
      .field<&L::playeraforanim>("playeraforanim")
      .field<&L::currentText>("currentText")
      .op<&L::TaskCompleted>("TaskCompleted")
      .op<&L::Failed>("Failed")
      .op<&L::TaskFailed>("TaskFailed")
      .op<&L::ResumeCheckPoint>("ResumeCheckPoint")
      .op<&L::SetPlayerState>("SetPlayerState")
      .op<&L::EndCutscene>("EndCutscene");
}

}  // namespace game
