/*
 * Switches the canvases, buttons and message line of a level on behalf of the level code. The HUD
 * and the on-foot controls are separate canvases: hiding turns both off, while showing brings the
 * controls back only for a player on foot. That state is read through the `GameManager` on the
 * same object, which must already know its level manager. A second behaviour holds the objective
 * dropdown open.
 */
#include "game/level/hud_popup_manager.hpp"

#include "engine/scene/instantiate.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/joystick.hpp"

namespace game {

eng::Ref<HUD_PopupManager> HUD_PopupManager::Instance;

void HUD_PopupManager::start() {
  Instance = this;
  onHideHUD();
  // A fader already in the world is reused, so `faderPrefab` is needed only when there is none.
  if (auto* found = world().find_object_of_type<eng::ui::ScreenFader>()) {
    fader = found;
  } else {
    eng::GameObject* copy = eng::instantiate(world(), *faderPrefab);
    fader = copy ? copy->get_component_in_children<eng::ui::ScreenFader>() : nullptr;
  }
  // A fader must exist by now, so the prefab has to carry a `ScreenFader` in its hierarchy.
  fader->fade_out(1.0f);
}

bool HUD_PopupManager::on_foot() const {
  // The player state lives with the level manager that the game manager on
  // this object references.
  return eng::require<GameManager>(game_object()).levelManager->PlayerCurrentState == PlayerState::onFoot;
}

void HUD_PopupManager::simulate_mouse_with_touches() {
  if (eng::Input* input = world().service<eng::Input>()) input->controls().set_simulate_mouse_with_touches(true);
}

void HUD_PopupManager::onHideHUD() {
  HUD->set_enabled(false);
  PlayerControls->set_enabled(false);
}

void HUD_PopupManager::onShowHUD() {
  HUD->set_enabled(true);
  // When the player is not on foot, the controls canvas is left as it is, not turned off.
  if (on_foot()) PlayerControls->set_enabled(true);
}

void HUD_PopupManager::onhideControl() {
  PauseButton->game_object().set_active(false);
  PlayerControls->set_enabled(false);
  Joystick& stick = eng::require<Joystick>(controlss);
  // Set before `abc` is called, and it stays true until `onshowcontrol` clears it.
  stick.domove = true;
  stick.abc();
  PlayerControls->set_enabled(false);
  simulate_mouse_with_touches();
}

void HUD_PopupManager::onshowcontrol() {
  // Off foot nothing changes: a pause button hidden by `onhideControl` stays hidden and `domove`
  // keeps its value.
  if (!on_foot()) return;
  PauseButton->game_object().set_active(true);
  PlayerControls->set_enabled(true);
  PlayerControls->set_enabled(true);
  simulate_mouse_with_touches();
  eng::require<Joystick>(controlss).domove = false;
  // The calls above enable the canvas component; this activates its object, which matters if the
  // object itself was switched off.
  PlayerControls->game_object().set_active(true);
}

void HUD_PopupManager::ShowMessage(std::string Message, float time) {
  SpecialMessage->text = std::move(Message);
  SpecialMessage->game_object().set_active(true);
  // The hide is requested by name, so the string has to stay in step with the name registered in
  // `reflect`.
  eng::invoke_by_name(*this, "HideMessage", time);
}

void HUD_PopupManager::ShowMessage(std::string Message) { SpecialMessage->text = std::move(Message); }

void HUD_PopupManager::HideMessage() { SpecialMessage->game_object().set_active(false); }

void HUD_PopupManager::setObjectiveList(const std::vector<std::string>& l, int Val) {
  eng::ui::Dropdown& list = *ObjectiveList;
  list.clear_options();
  list.add_options(l);
  // `Val` picks an entry of the new list, so it is set once the options are in place.
  list.set_value(Val);
}

void HUD_PopupManager::reflect(eng::Reflector<HUD_PopupManager>& r) {
  using H = HUD_PopupManager;
  r.field<&H::controlss>("controlss")
      .field<&H::controlrig>("controlrig")
      .field<&H::HUD>("HUD")
      .field<&H::PlayerControls>("PlayerControls")
      .field<&H::Minimap>("Minimap")
      .field<&H::ScoreText>("ScoreText")
      .field<&H::TimeText>("TimeText")
      .field<&H::CoinsText>("CoinsText")
      .field<&H::SpecialMessage>("SpecialMessage")
      .field<&H::PauseButton>("PauseButton")
      .field<&H::SitInCar>("SitInCar")
      .field<&H::GetOutOfCar>("GetOutOfCar")
      .field<&H::ActionButton>("ActionButton")
      .field<&H::PopCanvas>("PopCanvas")
      .field<&H::PausePopup>("PausePopup")
      .field<&H::LevelBarrelFail>("LevelBarrelFail")
      .field<&H::LevelUpPopup>("LevelUpPopup")
      .field<&H::LevelFailPopup>("LevelFailPopup")
      .field<&H::RateUsPopup>("RateUsPopup")
      .field<&H::StartOKButton>("StartOKButton")
      .field<&H::LevelDescptionT>("LevelDescptionT")
      .field<&H::LD>("LD")
      .field<&H::faderPrefab>("faderPrefab")
      .field<&H::fader>("fader")
      .field<&H::AM>("AM")
      .field<&H::ObjectiveList>("ObjectiveList")
      .field<&H::ml>("ml")
      .field<&H::CutSceneSkip>("CutSceneSkip")
      .op<&H::onHideHUD>("onHideHUD")
      .op<&H::onShowHUD>("onShowHUD")
      .op<&H::onhideControl>("onhideControl")
      .op<&H::onshowcontrol>("onshowcontrol")
      .op<static_cast<void (H::*)(std::string)>(&H::ShowMessage)>("ShowMessage")
      .op<&H::HideMessage>("HideMessage");
}

// --- Objective popup ----------------------------------------------------------------------

void ControlObjectives::start() {
  eng::ui::Dropdown& list = *ObjectiveList;
  // The item background is reached from the label: it is the first child of the label's parent. If
  // the parent, the child or its image is missing, the sprite is left alone and the list still
  // opens.
  eng::Transform* label_parent = list.itemText->transform().parent();
  if (label_parent) {
    if (eng::Transform* first = label_parent->child(0))
      if (auto* img = first->game_object().get_component<eng::ui::Image>()) img->sprite = sp;
  }
  list.show();
}

// Shown again on each update, so a list that closes after a pick reopens on the next one.
// `closeObjectivePopUp` ends this by deactivating the object.
void ControlObjectives::update() { ObjectiveList->show(); }

void ControlObjectives::closeObjectivePopUp() { game_object().set_active(false); }

void ControlObjectives::reflect(eng::Reflector<ControlObjectives>& r) {
  r.field<&ControlObjectives::ObjectiveList>("ObjectiveList")
      .field<&ControlObjectives::objectivesList>("objectivesList")
      .field<&ControlObjectives::objectives>("objectives")
      .field<&ControlObjectives::sp>("sp")
      .op<&ControlObjectives::closeObjectivePopUp>("closeObjectivePopUp");
}

}  // namespace game
