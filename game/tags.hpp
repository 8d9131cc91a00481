// The tags the game's behaviours compare, each resolved once.
#pragma once

#include "engine/core/object.hpp"

namespace game {

inline const eng::Tag& player_tag() {  // the on-foot player
  static const eng::Tag t("Player");
  return t;
}
inline const eng::Tag& vehicle_tag() {  // the player's vehicle
  static const eng::Tag t("PlayerVehicle");
  return t;
}
inline const eng::Tag& level_manager_tag() {
  static const eng::Tag t("LevelManager");
  return t;
}
inline const eng::Tag& game_manager_tag() {
  static const eng::Tag t("GameManager");
  return t;
}
inline const eng::Tag& checkpoint_tag() {  // the active checkpoint
  static const eng::Tag t("CP");
  return t;
}

}  // namespace game
