// Small helpers shared by the player, vehicle and camera behaviours: telling
// the on-foot player from the player's vehicle, animator parameter ids
// resolved once, the world's input, and the walk blend of walking figures.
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

// Feeds a walk blend with `velocity` as the walker sees it: `x` its part to
// the walker's right, `y` its part ahead, so a figure walking any way across
// the world plays the walk (a world x and z would play a strafe or stand).
inline void feed_walk_blend(eng::Animator& anim, const eng::Transform& walker, const eng::Vec3& velocity,
                            const eng::AnimParam& x, const eng::AnimParam& y) {
  const eng::Vec3 own = walker.inverse_transform_direction(velocity);
  anim.set_float(x, own.x);
  anim.set_float(y, own.z);
}

}  // namespace game::player_detail
