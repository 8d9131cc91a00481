// Saved progress: the preference-store keys of the game, and the level
// progress operations of the level-selection screen class `levelmanager`.
//
// Every key lives in the engine's preference store (eng::PlayerPrefs::current()).
// A key never written reads as the store's default (0, 0.0 or ""); no key is
// ever deleted by the game.
#pragma once

#include "engine/core/world.hpp"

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
};

}  // namespace game
