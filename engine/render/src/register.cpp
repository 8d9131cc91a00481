#include "engine/render/render.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/water.hpp"

namespace eng {

void RenderSettings::set_screen_size(int width, int height) {
  if (width > 0) screen_w_ = width;
  if (height > 0) screen_h_ = height;
}

Color RenderSettings::sky_color() const {
  if (!skybox) return Color(0.0f, 0.0f, 0.0f, 1.0f);
  const Material& sky = *skybox;
  if (const Color* fade = sky.find_color(kSkyFadeColor)) return math::lerp(sky.color, *fade, sky.get_float(kSkyFadeRate));
  return sky.color;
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
}

}  // namespace eng
