/*
 * Reads and changes the stored level progress through static functions, so other scenes can use it
 * without a level-selection screen.
 */
#include "game/frontend/progress.hpp"

#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene_manager.hpp"

namespace game {

int levelmanager::GetLevel() { return eng::PlayerPrefs::current().get_int(keys::key); }

void levelmanager::UpdateLevel(int levelNo) {
  eng::PlayerPrefs& prefs = eng::PlayerPrefs::current();
  // The stored value only rises: with openlevel at 5, finishing level 3 again leaves 5, while 6
  // replaces it.
  if (prefs.get_int(keys::openlevel) < levelNo) prefs.set_int(keys::openlevel, levelNo);
}

void levelmanager::setLevel(eng::World& world, int selectedLevel) {
  eng::PlayerPrefs& prefs = eng::PlayerPrefs::current();
  if (prefs.get_int(keys::openlevel) < selectedLevel) return;
  prefs.set_int(keys::key, selectedLevel);
  // The selection above is stored even when there is no scene manager to load the next scene.
  if (auto* scenes = world.service<eng::SceneManager>()) scenes->load_scene(scenes::characterselection);
}

}  // namespace game
