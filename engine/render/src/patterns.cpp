#include "engine/render/patterns.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// 0..1 from the lattice point (x, y) wrapped to `px` x `py` cells.
float lattice(int x, int y, int px, int py, std::uint32_t seed) {
  const auto wrap = [](int v, int period) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
  return static_cast<float>(hash(wrap(x, px), wrap(y, py), seed) & 0xffffu) / 65535.0f;
}
float lattice(int x, int y, int period, std::uint32_t seed) { return lattice(x, y, period, period, seed); }

// Smooth value noise, tileable over `px` x `py` lattice cells across the image.
float noise(float u, float v, int px, int py, std::uint32_t seed) {
  const float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  fx = fx * fx * (3.0f - 2.0f * fx);
  fy = fy * fy * (3.0f - 2.0f * fy);
  const float a = lattice(x0, y0, px, py, seed), b = lattice(x0 + 1, y0, px, py, seed);
  const float c = lattice(x0, y0 + 1, px, py, seed), d = lattice(x0 + 1, y0 + 1, px, py, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
float noise(float u, float v, int period, std::uint32_t seed) { return noise(u, v, period, period, seed); }

// A few octaves of noise, 0..1.
float fractal(float u, float v, int period, std::uint32_t seed, int octaves = 4) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise(u, v, period << o, seed + static_cast<std::uint32_t>(o));
    norm += amp;
    amp *= 0.5f;
  }
  return sum / norm;
}

struct Rgb {
  float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// The patterns are near white on average so that a material's colour keeps its
// hue: they carry the surface's grain, the colour comes from the material.
Rgb grass(float u, float v) {
  const float blades = noise(u, v, 64, 11), patches = fractal(u, v, 4, 12);
  const float t = 0.55f * blades + 0.45f * patches;
  return mix(Rgb{0.72f, 0.8f, 0.62f}, Rgb{1.1f, 1.12f, 0.95f}, t);
}

Rgb road(float u, float v) {
  const float grit = noise(u, v, 128, 21), stains = fractal(u, v, 4, 22);
  float g = 0.78f + 0.22f * grit - 0.12f * stains;
  // A dashed centre line along v.
  if (std::fabs(u - 0.5f) < 0.012f && std::fmod(v * 4.0f + 0.25f, 1.0f) < 0.5f) g = 1.6f;
  return {g, g, g * 1.02f};
}

Rgb pavement(float u, float v) {
  const float grit = noise(u, v, 64, 31);
  // The joints sit inside the image, not on its edge, so that the edge runs through a slab.
  const float x = std::fmod(u * 4.0f + 0.5f, 1.0f), y = std::fmod(v * 4.0f + 0.5f, 1.0f);
  const bool joint = x < 0.03f || y < 0.03f;
  const float g = joint ? 0.6f : 0.88f + 0.14f * grit;
  return {g, g, g};
}

Rgb brick(float u, float v) {
  const int rows = 8, cols = 4;
  const float y = v * rows + 0.5f;
  const int row = static_cast<int>(y);
  const float x = u * cols + (row % 2 ? 0.75f : 0.25f);
  const int col = static_cast<int>(x);
  const float fx = x - static_cast<float>(col), fy = y - static_cast<float>(row);
  if (fx < 0.04f || fy < 0.08f) return {1.18f, 1.15f, 1.1f};  // mortar
  const float shade = 0.64f + 0.24f * lattice(col % cols, row % rows, 64, 41) + 0.08f * noise(u, v, 64, 42);
  return {shade * 1.05f, shade * 0.95f, shade * 0.9f};
}

Rgb wood(float u, float v) {
  const float wobble = fractal(u, v, 2, 51, 3);
  const float rings = std::sin((u * 10.0f + wobble * 3.0f) * 6.2831853f) * 0.5f + 0.5f;
  const float fibre = noise(u, v, 128, 52);
  // Planks across v.
  const float plank = std::fmod(v * 4.0f + 0.5f, 1.0f);
  const float seam = plank < 0.03f ? 0.6f : 1.0f;
  const float g = (0.8f + 0.2f * rings + 0.08f * fibre) * seam;
  return {g * 1.05f, g, g * 0.92f};
}

Rgb water(float u, float v) {
  const float swell = fractal(u, v, 4, 61, 3), ripple = noise(u, v, 32, 62);
  const float t = 0.6f * swell + 0.4f * ripple;
  Rgb c = mix(Rgb{0.78f, 0.88f, 0.96f}, Rgb{1.05f, 1.08f, 1.1f}, t);
  if (ripple > 0.86f) c = mix(c, Rgb{1.4f, 1.4f, 1.4f}, (ripple - 0.86f) * 7.0f);  // glints
  return c;
}

Rgb tiles(float u, float v) {
  const float x = std::fmod(u * 8.0f + 0.5f, 1.0f), y = std::fmod(v * 8.0f + 0.5f, 1.0f);
  if (x < 0.05f || y < 0.05f) return {0.7f, 0.7f, 0.7f};
  const int cell = (static_cast<int>(u * 8.0f + 0.5f) % 8) + (static_cast<int>(v * 8.0f + 0.5f) % 8);
  const float g = (cell % 2 ? 1.0f : 0.9f) + 0.04f * noise(u, v, 64, 71);
  return {g, g, g};
}

Rgb metal(float u, float v) {
  const float brush = noise(u, v, 4, 128, 81);  // streaks along u
  const float g = 0.85f + 0.2f * brush;
  return {g, g, g * 1.03f};
}

Rgb fabric(float u, float v) {
  const float weave = (std::sin(u * 6.2831853f * 16.0f) * std::sin(v * 6.2831853f * 16.0f)) * 0.5f + 0.5f;
  const float g = 0.88f + 0.12f * weave + 0.05f * noise(u, v, 32, 91);
  return {g, g, g};
}

struct Pattern {
  std::string_view name;
  Rgb (*fn)(float, float);
};

constexpr Pattern kPatterns[] = {{"grass", grass}, {"road", road},   {"pavement", pavement},
                                 {"brick", brick}, {"wood", wood},   {"water", water},
                                 {"tiles", tiles}, {"metal", metal}, {"fabric", fabric}};

unsigned char byte(float v) { return static_cast<unsigned char>(std::clamp(v * 0.85f, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

const std::vector<std::string_view>& pattern_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const Pattern& p : kPatterns) n.push_back(p.name);
    return n;
  }();
  return names;
}

bool make_pattern(std::string_view name, int size, std::vector<unsigned char>& rgba) {
  const Pattern* found = nullptr;
  for (const Pattern& p : kPatterns)
    if (p.name == name) found = &p;
  if (!found || size < 16 || (size & (size - 1)) != 0) return false;
  rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  const float inv = 1.0f / static_cast<float>(size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Rgb c = found->fn((static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv);
      unsigned char* px = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
      px[0] = byte(c.r);
      px[1] = byte(c.g);
      px[2] = byte(c.b);
      px[3] = 255;
    }
  return true;
}

}  // namespace eng
