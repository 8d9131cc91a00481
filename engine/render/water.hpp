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
  // Designer fields.
  float amplitude = 0.15f;   // metres up and down
  float wavelength = 12.0f;  // metres between crests, along the local z axis
  float speed = 3.0f;        // metres a second the crests run
  Vec2 drift{0.02f, 0.05f};  // texture widths a second

  void start() override;
  void update() override;
  static void reflect(Reflector<WaterWaves>& r);

 private:
  std::vector<Ref<Transform>> strips_;  // the children, resolved once
  std::vector<Vec3> rest_;              // their local positions at the start
};

}  // namespace eng
