// The scene's sun: a directional light along its object's forward axis. The
// window front end lights and shadows the world with the last made enabled
// one (a level's own light over its scene's; without one a default sun);
// headless it is scene data only.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {

class Light final : public Behaviour {
 public:
  // Designer fields.
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.65f;  // 0: no darkening in the shadow, 1: only the sky light is left
  float shadowDistance = 40.0f;  // the shadowed area around what the camera looks at, in metres

  // The direction the light travels (the object's forward axis).
  Vec3 direction() const;
  // The enabled light made last, or null.
  static Light* sun(const World& world);

  static void reflect(Reflector<Light>& r);
};

}  // namespace eng
