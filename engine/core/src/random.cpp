#include "engine/core/random.hpp"

namespace eng {

int Random::range(int min, int max) {
  if (max <= min) return min;
  // By hand rather than with a standard distribution, whose draws differ
  // between standard libraries: rejection keeps every value equally likely.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t x = gen_();
  while (x >= limit) x = gen_();
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(x % span));
}

float Random::range(float min, float max) {
  if (max < min) std::swap(min, max);
  if (max == min) return min;
  // Closed interval: draw in [0, 1] inclusive.
  std::uint64_t bits = gen_() >> 40;  // 24 bits
  float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
  return min + (max - min) * t;
}

Vec3 Random::inside_unit_sphere() {
  for (;;) {
    Vec3 v{range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f)};
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}

Vec2 Random::inside_unit_circle() {
  for (;;) {
    Vec2 v{range(-1.f, 1.f), range(-1.f, 1.f)};
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}

}  // namespace eng
