// Seeded random numbers with the usual engine conventions.
#pragma once

#include "engine/core/math.hpp"

#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  explicit Random(std::uint64_t seed = 12345) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // Integer in [min, max); returns min when max <= min.
  int range(int min, int max);
  // Float in [min, max] (either order).
  float range(float min, float max);
  // Float in [0, 1].
  float value() { return range(0.0f, 1.0f); }
  Vec3 inside_unit_sphere();
  Vec2 inside_unit_circle();

 private:
  std::mt19937_64 gen_;
};

}  // namespace eng
