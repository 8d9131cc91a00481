/*
 * Enters the level flow's component classes in the one global class registry, keyed by their C++
 * types.
 */
#include "game/level/register.hpp"

#include "game/level/audio_manager.hpp"
#include "game/level/feedback.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_cameras.hpp"
#include "game/level/level_components.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/objectives.hpp"

namespace game {

void register_level_classes() {
  eng::Registry& r = eng::Registry::global();
  r.add<ObjectiveManager>();
  r.add<LevelManager>();
  r.add<GameManager>();
  r.add<HUD_PopupManager>();
  r.add<ControlObjectives>();
  // At namespace scope this name means the class. Inside LevelManager a member of the same name
  // hides it, which is why that class writes game::AudioManager.
  r.add<AudioManager>();
  r.add<LevelStartCutscene>();
  r.add<EventCamera>();
  r.add<levelcomp>();
  r.add<LightActivator>();
  r.add<DynamicLightsActivator>();
  r.add<CutSceneManager>();
  r.add<DialogueManager>();
  r.add<Level1>();
  // Feedback bursts and sounds over the level flow.
  r.add<LevelFeedback>();
}

}  // namespace game
