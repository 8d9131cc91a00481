// A water surface's looks: swells that run across it and a drifting texture.
// It moves only what it draws, its child objects (the swell strips) and its
// own material's texture offset; the surface's collider, on its own object,
// stays where it is, so what rides on the water rides on a flat surface.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <vector>

namespace eng {

class WaterWaves final : public Behaviour {
 public:
  // Designer fields, in the surface's own (local) units: a scaled surface
  // scales its swells with it.
  float amplitude = 0.15f;   // up and down
  float wavelength = 12.0f;  // between crests, along the local z axis
  float speed = 3.0f;        // the crests run this far a second
  Vec2 drift{0.02f, 0.05f};  // texture widths a second

  void start() override;
  void update() override;
  static void reflect(Reflector<WaterWaves>& r);

 private:
  std::vector<Ref<Transform>> strips_;  // the children, resolved once
  std::vector<Vec3> rest_;              // their local positions at the start
};

}  // namespace eng
