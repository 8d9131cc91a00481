#include "engine/core/random.hpp"

namespace eng {

int Random::range(int min, int max) {
  if (max <= min) return min;
  // Lemire's multiply-and-reject on the generator's top 32 bits. The standard
  // library's distributions map the same bits to different numbers from one
  // library to the next; this mapping is ours, so a seed replays everywhere.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  auto draw = [&] { return (gen_() >> 32) * span; };
  std::uint64_t m = draw();
  if (static_cast<std::uint32_t>(m) < span) {
    const std::uint32_t threshold = (0u - span) % span;  // 2^32 mod span
    while (static_cast<std::uint32_t>(m) < threshold) m = draw();
  }
  return static_cast<int>(min + static_cast<std::int64_t>(m >> 32));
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
