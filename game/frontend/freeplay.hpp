// The free-play map ("select_map"): a small town of stations. A station plays
// one activity on its own to its win or loss, pays its coins on a win,
// unlocks no level and brings the map back. Adding a station is scene data:
// a `FreePlayStation` naming its activity (a subtree of the map scene or a
// template) and its coins, and a button calling its `Play` (docs/FREEPLAY.md).
//
// The activity ends the way it ends a level, by calling `onSuccess` or
// `onFail` on the game manager (or `Failed` on the level manager). The map's
// managers are `FreePlayGameManager` and `FreePlayLevelManager`: the level
// flow's managers with the level left out, so "openlevel" and "key" are never
// written (nor read) here.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/scene/assets.hpp"
#include "engine/ui/graphic.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/level_manager.hpp"

#include <string>
#include <vector>

namespace game {

class FreePlayMap;

// One station of the map.
class FreePlayStation : public eng::Behaviour {
 public:
  std::string title;                                // named in the result line
  eng::Ref<eng::GameObject> activity;               // an inactive subtree of the map scene, or
  eng::Ref<eng::Template> activityTemplate;         // a template built under the map's activity root
  int coins = 0;                                    // paid on a win
  bool usesStick = false;                           // played with the map's movement stick

  // Button: plays the station on the scene's map (nothing while another
  // station plays).
  void Play();
  static void reflect(eng::Reflector<FreePlayStation>& r);
};

// The map itself, on the manager object tagged "GameManager" beside its
// `FreePlayGameManager`.
class FreePlayMap : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> town;          // the map shown while no station plays (camera, canvas)
  eng::Ref<eng::Transform> activityRoot;   // where station templates are built
  eng::Ref<eng::GameObject> resultPanel;   // shown with the outcome
  eng::Ref<eng::ui::Text> resultText;
  eng::Ref<eng::ui::Text> coinsText;       // the balance, on the map
  float returnTime = 2.0f;                 // real seconds the outcome stays up before the map is back
  // The map's movement stick (the object with its Joystick): on only while a
  // station that is played with it plays, so no other station shows it.
  eng::Ref<eng::GameObject> stick;

  void start() override;
  void update() override;
  // Button: back to the main menu (also the back key while no station plays).
  void home();

  void play(FreePlayStation& station);
  // The station that plays now (null on the map).
  FreePlayStation* playing() const { return playing_.get(); }
  // The outcome of the station that plays, taken once: pays the coins of a
  // win, shows the result and brings the map back after `returnTime`.
  void outcome(bool won);

  static void reflect(eng::Reflector<FreePlayMap>& r);

 private:
  void show_coins();
  eng::Routine back_to_map();

  eng::Ref<FreePlayStation> playing_;
  bool reported_ = false;
};

// The map's stations panel, a page at a time: `pages` are the panel's pages
// (each a group of station buttons), one shown at a time, turned with the
// previous and next buttons, which show only where there is a page to go to.
class StationPages : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> pages;
  eng::Ref<eng::GameObject> previous;  // the button back a page
  eng::Ref<eng::GameObject> next;      // the button on a page
  eng::Ref<eng::ui::Text> pageText;    // "Page 1 / 2"
  int page = 0;                        // the page shown, from 0

  void start() override;
  // Buttons: a page back, a page on (nothing past the first or the last).
  void Previous();
  void Next();
  void show(int index);

  static void reflect(eng::Reflector<StationPages>& r);
};

// The game manager of the map: a station's outcome ends the station, and the
// buttons that would unlock or select a level bring the map back instead.
class FreePlayGameManager : public GameManager {
 public:
  using reflect_base = GameManager;
  void start() override;
  void onSuccess() override;
  void onFail() override;
  void onbarrelFail() override;
  void onNextLevel() override;
  void onVideoSkip() override;

 private:
  void end_station(bool won);
};

// The level manager of the map: no level number, no objectives, no clock.
// It is there for the activities that ask it for the player's state or
// report `Failed`.
class FreePlayLevelManager : public LevelManager {
 public:
  using reflect_base = LevelManager;
  bool runsObjectives() const override { return false; }
  void start() override;
};

}  // namespace game
