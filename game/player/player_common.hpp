// Small helpers shared by the player, vehicle and camera behaviours: telling
// the on-foot player from the player's vehicle, animator parameter ids
// resolved once, and the world's input.
#pragma once

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "game/tags.hpp"

namespace game::player_detail {

// "Player": the on-foot player. "PlayerVehicle": the root of the player's vehicle.
inline bool is_player(const eng::Collider& other) { return other.game_object().compare_tag(player_tag()); }
inline bool is_vehicle(const eng::Collider& other) { return other.game_object().compare_tag(vehicle_tag()); }

// The world's input service; a world without one ends the current step.
eng::Input& input_of(const eng::Behaviour& b);

}  // namespace game::player_detail
