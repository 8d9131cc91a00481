// The on-foot player's move-behaviour speeds, as checkpoints set them: all 0
// while the action button is offered, and the auto-action speeds when a
// checkpoint runs its action by itself.
#pragma once

#include "engine/core/object.hpp"

namespace game {

inline constexpr float kAutoWalkSpeed = 0.11f;
inline constexpr float kAutoRunSpeed = 0.7f;
inline constexpr float kAutoSprintSpeed = 1.5f;

// Sets the walk, run and sprint speeds of the move behaviour on `player`.
void set_player_move_speeds(eng::GameObject& player, float walk, float run, float sprint);

}  // namespace game
