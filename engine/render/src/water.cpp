#include "engine/render/water.hpp"

#include "engine/render/renderer.hpp"

#include <cmath>

namespace eng {

void WaterWaves::start() {
  strips_.clear();
  rest_.clear();
  for (Transform* child : transform().children()) {
    strips_.emplace_back(child);
    rest_.push_back(child->local_position());
  }
}

void WaterWaves::update() {
  const float t = static_cast<float>(world().time().time);
  const float k = wavelength > 0.0f ? 2.0f * math::kPi / wavelength : 0.0f;
  for (std::size_t i = 0; i < strips_.size(); ++i) {
    Transform* strip = strips_[i].get();
    if (!strip) continue;
    const Vec3& rest = rest_[i];
    const float phase = k * (rest.z - speed * t);
    strip->set_local_position(Vec3(rest.x, rest.y + amplitude * std::sin(phase), rest.z));
  }
  if (auto* renderer = get_component<Renderer>())
    if (Material* m = renderer->material()) m->mainTextureOffset = drift * t;
}

void WaterWaves::reflect(Reflector<WaterWaves>& r) {
  r.field<&WaterWaves::amplitude>("amplitude")
      .field<&WaterWaves::wavelength>("wavelength")
      .field<&WaterWaves::speed>("speed")
      .field<&WaterWaves::drift>("drift");
}

}  // namespace eng
