// A ray in world space: what pointer picking casts from a camera.
#pragma once

#include "engine/core/math.hpp"

namespace eng {

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
