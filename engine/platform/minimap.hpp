// The HUD minimap with its radar: the camera and transform it follows and the
// radar radius (world units around the player that the radar shows).
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/camera.hpp"

namespace eng {

class MinimapNavigation final : public Behaviour {
 public:
  Ref<Camera> PlayerCamera;
  Ref<Transform> PlayerTransform;
  float radarRadius = 50.0f;
  float minimapZoom = 1.0f;

  void set_player(Camera* camera, Transform* player) {
    PlayerCamera = camera;
    PlayerTransform = player;
  }
  float radar_radius() const { return radarRadius; }
  void set_radar_radius(float r) { radarRadius = r < 0.0f ? 0.0f : r; }
  // Whether a world point lies within the radar's radius of the player
  // (measured on the ground plane); false without a player.
  bool on_radar(const Vec3& point) const;

  static void reflect(Reflector<MinimapNavigation>& r);
};

}  // namespace eng
