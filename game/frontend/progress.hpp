// Saved progress: the preference-store keys of the game, and the level
// progress operations of the level-selection screen class `levelmanager`.
//
// Every key lives in the engine's preference store (eng::PlayerPrefs::current()).
// A key never written reads as the store's default (0, 0.0 or ""); no key is
// ever deleted by the game.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"

#include <vector>

namespace game {

namespace keys {
// Highest unlocked level number (levels 1..openlevel may be chosen).
inline constexpr const char* openlevel = "openlevel";
// The selected level number: the level that the level scene builds.
inline constexpr const char* key = "key";
// The coin balance.
inline constexpr const char* Coins = "Coins";
// The chosen outfit set (0 is the free set), and whether sets 1..5 were bought (0 or 1).
inline constexpr const char* Set = "Set";
inline constexpr const char* isset1sold = "isset1sold";
inline constexpr const char* isset2sold = "isset2sold";
inline constexpr const char* isset3sold = "isset3sold";
inline constexpr const char* isset4sold = "isset4sold";
inline constexpr const char* isset5sold = "isset5sold";
// The chosen character: 0 the boy, 1 the girl.
inline constexpr const char* character = "char";
// The chosen difficulty: 2 easy, 3 medium, 4 difficult.
inline constexpr const char* clowns = "clowns";
// The last uniform button pressed (0..2).
inline constexpr const char* uniform = "uniform";
// Spending money of the shopping activity.
inline constexpr const char* MoneyAmount = "MoneyAmount";
// The player's name (a string).
inline constexpr const char* Name = "Name";
// Language of the picture-labelling screens (a string).
inline constexpr const char* Language = "Language";
// Index of a top texture chosen with developer keys.
inline constexpr const char* newTop = "newTop";
}  // namespace keys

// Scene names the level flow loads.
namespace scenes {
inline constexpr const char* Menu = "Menu";
inline constexpr const char* levelselecion = "levelselecion";
inline constexpr const char* characterselection = "characterselection";
}  // namespace scenes

// The game's levels, numbered from 1; there is none after the last.
inline constexpr int kLevelCount = 12;

// The level-selection screen. Its screen part (icons, lock pictures) comes
// with the front end; the static progress operations here need no instance
// and are used by the level scene too.
class levelmanager : public eng::Behaviour {
 public:
  // The selected level number ("key"); 0 when it was never stored.
  static int GetLevel();
  // Raises "openlevel" to `levelNo` when it is lower; otherwise nothing.
  static void UpdateLevel(int levelNo);
  // When level `selectedLevel` is unlocked ("openlevel" >= it): stores it as
  // the selected level and asks `world`'s scene manager for the scene
  // "characterselection". A locked level changes nothing and loads nothing.
  static void setLevel(eng::World& world, int selectedLevel);

  // --- The screen (level_select.cpp) ---
  int level = 1;                                 // the selected level, read when the screen starts
  std::vector<eng::Ref<eng::Sprite>> levelIcons;  // unlocked picture of each level, index 0 is level 1
  eng::Ref<eng::GameObject> container;           // its children are the level buttons, in level order
  std::vector<eng::Ref<eng::Sprite>> lockImage;   // locked picture of each level, same index
  static eng::Ref<levelmanager> instance;        // declared, never set

  // First run: unlocks level 1; shows each icon unlocked or locked.
  void start() override;
  // The back key goes to the menu.
  void update() override;
  // The level icons' handlers: setLevel(n) as above; setupLevel(n) stores an
  // unlocked level and goes to the loading screen after 0.5 s.
  void setLevel(int selectedLevel) { setLevel(world(), selectedLevel); }
  void setupLevel(int selectedLevel);

  static void reflect(eng::Reflector<levelmanager>& r);

 private:
  eng::Routine go_to_loading();
};

}  // namespace game
