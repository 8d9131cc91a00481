// The HUD of a level: the HUD layer (timer, coins, objective list, minimap),
// the on-foot control layer (stick, pause and action buttons), the one-line
// message, the popup layer and the screen fader; and the objective popup
// that keeps the objective list open.
#pragma once

#include "game/level/audio_manager.hpp"
#include "game/level/engine_links.hpp"

#include <string>
#include <vector>

namespace game {

class HUD_PopupManager : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> controlss;  // carries the movement stick (Joystick)
  eng::Ref<eng::GameObject> controlrig;
  eng::Ref<eng::ui::Canvas> HUD;
  eng::Ref<eng::ui::Canvas> PlayerControls;
  eng::Ref<eng::GameObject> Minimap;  // carries the minimap navigation component
  eng::Ref<eng::ui::Text> ScoreText;
  eng::Ref<eng::ui::Text> TimeText;  // its parent object is the timer panel
  eng::Ref<eng::ui::Text> CoinsText;
  eng::Ref<eng::ui::Text> SpecialMessage;
  eng::Ref<eng::ui::Button> PauseButton;
  eng::Ref<eng::ui::Button> SitInCar;
  eng::Ref<eng::ui::Button> GetOutOfCar;
  eng::Ref<eng::ui::Button> ActionButton;
  eng::Ref<eng::ui::Canvas> PopCanvas;
  eng::Ref<eng::GameObject> PausePopup;
  eng::Ref<eng::GameObject> LevelBarrelFail;
  eng::Ref<eng::GameObject> LevelUpPopup;
  eng::Ref<eng::GameObject> LevelFailPopup;
  eng::Ref<eng::GameObject> RateUsPopup;
  eng::Ref<eng::ui::Button> StartOKButton;
  eng::Ref<eng::ui::Text> LevelDescptionT;
  eng::Ref<eng::GameObject> LD;  // the description panel
  eng::Ref<eng::Template> faderPrefab;
  eng::Ref<eng::ui::ScreenFader> fader;
  eng::Ref<game::AudioManager> AM;
  eng::Ref<eng::ui::Dropdown> ObjectiveList;
  std::vector<std::string> ml;
  eng::Ref<eng::ui::Button> CutSceneSkip;

  static eng::Ref<HUD_PopupManager> Instance;

  void onHideHUD();
  void onShowHUD();
  void onhideControl();
  void onshowcontrol();
  // Shows the message and hides it after `time` seconds of game time.
  void ShowMessage(std::string Message, float time);
  // Shows the message without changing its visibility or scheduling a hide.
  void ShowMessage(std::string Message);
  void HideMessage();
  void setObjectiveList(const std::vector<std::string>& l, int Val);

  void start() override;
  static void reflect(eng::Reflector<HUD_PopupManager>& r);

 private:
  bool on_foot() const;
  void simulate_mouse_with_touches();
};

// On an objective popup: keeps the objective list open while the popup is up.
class ControlObjectives : public eng::Behaviour {
 public:
  eng::Ref<eng::ui::Dropdown> ObjectiveList;
  std::vector<eng::ui::OptionData> objectivesList;
  eng::ui::OptionData objectives;
  eng::Ref<eng::Sprite> sp;  // the list items' background

  void closeObjectivePopUp();

  void start() override;
  void update() override;
  static void reflect(eng::Reflector<ControlObjectives>& r);
};

}  // namespace game
