#include "engine/render/render.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/water.hpp"

namespace eng {

void RenderSettings::set_screen_size(int width, int height) {
  if (width > 0) screen_w_ = width;
  if (height > 0) screen_h_ = height;
}

Color RenderSettings::sky_color() const {
  const Material* sky = skybox.get();
  if (!sky) return Color(0.0f, 0.0f, 0.0f, 1.0f);
  if (sky != fade_sky_ || sky->floats.size() != fade_floats_ || sky->colors.size() != fade_colors_) {
    fade_sky_ = sky;
    fade_floats_ = sky->floats.size();
    fade_colors_ = sky->colors.size();
    fade_rate_at_ = fade_color_at_ = -1;
    for (std::size_t i = 0; i < sky->floats.size(); ++i)
      if (sky->floats[i].name == kSkyFadeRate) fade_rate_at_ = static_cast<int>(i);
    for (std::size_t i = 0; i < sky->colors.size(); ++i)
      if (sky->colors[i].name == kSkyFadeColor) fade_color_at_ = static_cast<int>(i);
  }
  if (fade_color_at_ < 0) return sky->color;
  const float rate = fade_rate_at_ < 0 ? 0.0f : sky->floats[static_cast<std::size_t>(fade_rate_at_)].value;
  return math::lerp(sky->color, sky->colors[static_cast<std::size_t>(fade_color_at_)].value, rate);
}

void SceneSky::awake() {
  if (auto* rs = world().service<RenderSettings>()) rs->skybox = material;
}

void SceneSky::reflect(Reflector<SceneSky>& r) { r.field<&SceneSky::material>("material"); }

void register_render_classes() {
  Registry& reg = Registry::global();
  reg.add_asset<Texture>();
  reg.add_asset<Sprite>();
  reg.add_asset<Material>();
  reg.add<Camera>();
  reg.add<Renderer>();
  reg.add<MeshRenderer>();
  reg.add<SkinnedMeshRenderer>();
  reg.add<SpriteRenderer>();
  reg.add<ParticleSystem>();
  reg.add<SceneSky>();
  reg.add<WaterWaves>();
  reg.add<Light>();
}

}  // namespace eng
