// Writes the game's HUD icons as 128 x 128 RGBA PNG files into the folder
// given: a coin, pause, the stick's knob and the ring behind it, and the action
// buttons (action, jump, sprint, get in and out of a vehicle, brake), and
// the garage remote and the radio's disc. Each icon is a few shapes
// measured by their signed distance, so edges are smooth at any size the HUD
// draws them. White icons are tinted by the image that shows them; the coin
// and the knob carry their own colours. Run by the build.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr int kSize = 128;

struct Rgba {
  float r, g, b, a;
};

// Distance functions in icon units: the icon spans -1..1 both ways, y up.
using Shape = std::function<float(float x, float y)>;

float circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float box(float x, float y, float cx, float cy, float hw, float hh, float round) {
  const float dx = std::abs(x - cx) - hw + round, dy = std::abs(y - cy) - hh + round;
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - round;
}

// A stroke from (ax, ay) to (bx, by) of half width w.
float segment(float x, float y, float ax, float ay, float bx, float by, float w) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - w;
}

// A convex polygon given counter-clockwise.
float polygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
  float d = -1e9f;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto [ax, ay] = p[i];
    const auto [bx, by] = p[(i + 1) % p.size()];
    const float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
    d = std::max(d, ((x - ax) * ey - (y - ay) * ex) / len);  // outward normal for counter-clockwise
  }
  return d;
}

float unite(float a, float b) { return std::min(a, b); }
float cut(float a, float b) { return std::max(a, -b); }

class Icon {
 public:
  Icon() : px_(static_cast<std::size_t>(kSize) * kSize, Rgba{0, 0, 0, 0}) {}

  // Paints `colour` where the shape is (smoothed over one pixel), over what is there.
  void paint(const Shape& shape, Rgba colour) {
    paint_with(shape, [&](float, float) { return colour; });
  }
  void paint_with(const Shape& shape, const std::function<Rgba(float, float)>& colour) {
    const float unit = 2.0f / kSize;  // one pixel in icon units
    for (int j = 0; j < kSize; ++j)
      for (int i = 0; i < kSize; ++i) {
        const float x = (static_cast<float>(i) + 0.5f) * unit - 1.0f, y = 1.0f - (static_cast<float>(j) + 0.5f) * unit;
        const float cover = std::clamp(0.5f - shape(x, y) / unit, 0.0f, 1.0f);
        if (cover <= 0.0f) continue;
        Rgba c = colour(x, y);
        c.a *= cover;
        Rgba& d = px_[static_cast<std::size_t>(j) * kSize + static_cast<std::size_t>(i)];
        const float a = c.a + d.a * (1.0f - c.a);
        if (a <= 0.0f) continue;
        d.r = (c.r * c.a + d.r * d.a * (1.0f - c.a)) / a;
        d.g = (c.g * c.a + d.g * d.a * (1.0f - c.a)) / a;
        d.b = (c.b * c.a + d.b * d.a * (1.0f - c.a)) / a;
        d.a = a;
      }
  }

  bool write(const std::filesystem::path& file) const {
    std::vector<unsigned char> out(px_.size() * 4);
    auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (std::size_t k = 0; k < px_.size(); ++k) {
      out[k * 4 + 0] = byte(px_[k].r);
      out[k * 4 + 1] = byte(px_[k].g);
      out[k * 4 + 2] = byte(px_[k].b);
      out[k * 4 + 3] = byte(px_[k].a);
    }
    return stbi_write_png(file.c_str(), kSize, kSize, 4, out.data(), kSize * 4) != 0;
  }

 private:
  std::vector<Rgba> px_;
};

constexpr Rgba kWhite{1, 1, 1, 1};

Icon coin() {
  Icon i;
  i.paint([](float x, float y) { return circle(x, y, 0, 0, 0.92f); }, {0.72f, 0.45f, 0.05f, 1});
  i.paint_with([](float x, float y) { return circle(x, y, 0, 0, 0.8f); },
               [](float x, float y) {
                 const float light = std::clamp(0.75f + 0.3f * (y - x) * 0.5f, 0.0f, 1.0f);
                 return Rgba{1.0f * light + 0.1f, 0.8f * light, 0.2f * light, 1};
               });
  // A five-pointed star stamped in the middle.
  i.paint(
      [](float x, float y) {
        float d = 1e9f;
        for (int k = 0; k < 5; ++k) {
          const float a = 1.5707963f + static_cast<float>(k) * 1.2566371f;
          const float l = a - 0.6283185f, r = a + 0.6283185f;
          d = unite(d, polygon(x, y, {{0.0f, 0.0f}, {0.22f * std::cos(l), 0.22f * std::sin(l)}, {0.5f * std::cos(a), 0.5f * std::sin(a)},
                                      {0.22f * std::cos(r), 0.22f * std::sin(r)}}));
        }
        return d;
      },
      {0.78f, 0.5f, 0.08f, 1});
  i.paint([](float x, float y) { return segment(x, y, -0.42f, 0.5f, -0.2f, 0.66f, 0.05f); }, {1, 1, 0.85f, 0.8f});
  return i;
}

Icon pause() {
  Icon i;
  i.paint([](float x, float y) { return unite(box(x, y, -0.3f, 0, 0.17f, 0.62f, 0.1f), box(x, y, 0.3f, 0, 0.17f, 0.62f, 0.1f)); }, kWhite);
  return i;
}

Icon knob() {
  Icon i;
  i.paint([](float x, float y) { return circle(x, y, 0, 0, 0.96f); }, {0.25f, 0.27f, 0.32f, 0.9f});
  i.paint_with([](float x, float y) { return circle(x, y, 0, 0, 0.84f); },
               [](float x, float y) {
                 const float d = std::hypot(x + 0.3f, y - 0.3f);
                 const float light = std::clamp(1.05f - 0.45f * d, 0.45f, 1.0f);
                 return Rgba{0.93f * light, 0.94f * light, 0.97f * light, 1};
               });
  // Grip rings.
  i.paint([](float x, float y) { return std::abs(circle(x, y, 0, 0, 0.42f)) - 0.04f; }, {0.6f, 0.62f, 0.68f, 0.8f});
  return i;
}

Icon ring() {
  // The stick's pad: a faint disc inside a rim, a guide circle half way out
  // and a small arrow head towards each of the four ways the knob moves.
  Icon i;
  i.paint([](float x, float y) { return circle(x, y, 0, 0, 0.92f); }, {1, 1, 1, 0.3f});
  i.paint([](float x, float y) { return std::abs(circle(x, y, 0, 0, 0.5f)) - 0.018f; }, {1, 1, 1, 0.55f});
  i.paint([](float x, float y) { return std::abs(circle(x, y, 0, 0, 0.885f)) - 0.055f; }, kWhite);
  for (int k = 0; k < 4; ++k) {
    const float a = static_cast<float>(k) * 1.5707963f, ux = std::cos(a), uy = std::sin(a);
    i.paint(
        [ux, uy](float x, float y) {
          const float tip = 0.78f, base = 0.64f, half = 0.1f;
          return polygon(x, y, {{ux * base + uy * half, uy * base - ux * half}, {ux * tip, uy * tip},
                                {ux * base - uy * half, uy * base + ux * half}});
        },
        kWhite);
  }
  return i;
}

Icon remote() {
  // A key-fob remote: a rounded body with a big button, a small one and a
  // signal of two arcs above it.
  Icon i;
  i.paint([](float x, float y) { return box(x, y, 0, -0.25f, 0.36f, 0.62f, 0.22f); }, kWhite);
  i.paint([](float x, float y) { return circle(x, y, 0, -0.05f, 0.17f); }, {0.35f, 0.35f, 0.4f, 1});
  i.paint([](float x, float y) { return circle(x, y, 0, -0.5f, 0.09f); }, {0.35f, 0.35f, 0.4f, 1});
  for (float r : {0.55f, 0.78f})
    i.paint([r](float x, float y) { return std::max(std::abs(circle(x, y, 0, 0.2f, r)) - 0.05f, 0.32f - (y - 0.2f)); }, kWhite);
  return i;
}

Icon disc() {
  // A music disc with its label and hole (it turns while the radio plays).
  Icon i;
  i.paint([](float x, float y) { return cut(circle(x, y, 0, 0, 0.92f), circle(x, y, 0, 0, 0.1f)); }, kWhite);
  i.paint([](float x, float y) { return cut(circle(x, y, 0, 0, 0.36f), circle(x, y, 0, 0, 0.1f)); }, {0.35f, 0.35f, 0.4f, 1});
  i.paint([](float x, float y) { return std::max(std::abs(circle(x, y, 0, 0, 0.66f)) - 0.025f, -x - y); }, {0.6f, 0.6f, 0.65f, 1});
  return i;
}

Icon action() {
  // A tap: a dot with a ring around it.
  Icon i;
  i.paint([](float x, float y) { return circle(x, y, 0, 0, 0.3f); }, kWhite);
  i.paint([](float x, float y) { return std::abs(circle(x, y, 0, 0, 0.68f)) - 0.09f; }, kWhite);
  return i;
}

Icon jump() {
  // An arrow up over the ground.
  Icon i;
  i.paint([](float x, float y) { return polygon(x, y, {{-0.55f, 0.05f}, {0.55f, 0.05f}, {0.0f, 0.75f}}); }, kWhite);
  i.paint([](float x, float y) { return box(x, y, 0, -0.25f, 0.18f, 0.32f, 0.04f); }, kWhite);
  i.paint([](float x, float y) { return box(x, y, 0, -0.78f, 0.7f, 0.07f, 0.07f); }, kWhite);
  return i;
}

Icon sprint() {
  // Two chevrons to the right.
  Icon i;
  for (float off : {-0.35f, 0.25f})
    i.paint(
        [off](float x, float y) {
          return unite(segment(x, y, off - 0.2f, 0.55f, off + 0.3f, 0.0f, 0.13f), segment(x, y, off + 0.3f, 0.0f, off - 0.2f, -0.55f, 0.13f));
        },
        kWhite);
  return i;
}

// A small car seen from the side, in the lower part of the icon.
float car(float x, float y, float cx) {
  const float body = box(x, y, cx, -0.35f, 0.62f, 0.17f, 0.1f);
  const float cabin = polygon(x, y, {{cx - 0.4f, -0.2f}, {cx + 0.4f, -0.2f}, {cx + 0.22f, 0.12f}, {cx - 0.25f, 0.12f}});
  const float window = polygon(x, y, {{cx - 0.28f, -0.16f}, {cx + 0.29f, -0.16f}, {cx + 0.17f, 0.05f}, {cx - 0.19f, 0.05f}});
  const float wheels = unite(circle(x, y, cx - 0.36f, -0.55f, 0.16f), circle(x, y, cx + 0.36f, -0.55f, 0.16f));
  return unite(cut(unite(body, cabin), window), wheels);
}

// An arrow from (ax, ay) to (bx, by).
float arrow(float x, float y, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy), ux = dx / len, uy = dy / len;
  const float hx = bx - ux * 0.28f, hy = by - uy * 0.28f;
  const float head = polygon(x, y, {{hx - uy * 0.24f, hy + ux * 0.24f}, {hx + uy * 0.24f, hy - ux * 0.24f}, {bx, by}});
  return unite(segment(x, y, ax, ay, hx, hy, 0.08f), head);
}

Icon get_in() {
  Icon i;
  i.paint([](float x, float y) { return unite(car(x, y, 0.25f), arrow(x, y, -0.85f, 0.75f, -0.1f, 0.25f)); }, kWhite);
  return i;
}

Icon get_out() {
  Icon i;
  i.paint([](float x, float y) { return unite(car(x, y, -0.25f), arrow(x, y, 0.1f, 0.25f, 0.85f, 0.75f)); }, kWhite);
  return i;
}

Icon brake() {
  // A pedal: a rounded plate with grooves, on its arm.
  Icon i;
  i.paint(
      [](float x, float y) {
        const float plate = box(x, y, 0, 0.1f, 0.45f, 0.6f, 0.18f);
        float grooves = 1e9f;
        for (float gy : {0.4f, 0.1f, -0.2f}) grooves = unite(grooves, box(x, y, 0, gy, 0.3f, 0.05f, 0.05f));
        return unite(cut(plate, grooves), segment(x, y, 0, -0.5f, 0, -0.9f, 0.1f));
      },
      kWhite);
  return i;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::pair<const char*, Icon (*)()> icons[] = {
      {"coin", coin},     {"pause", pause},   {"knob", knob},       {"ring", ring}, {"action", action},
      {"jump", jump},     {"sprint", sprint}, {"get_in", get_in}, {"get_out", get_out}, {"brake", brake},
      {"remote", remote}, {"disc", disc},
  };
  for (const auto& [name, make] : icons) {
    const std::filesystem::path file = dir / (std::string(name) + ".png");
    if (!make().write(file)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
