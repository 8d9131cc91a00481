// The render module: the world's render settings (the scene's sky material,
// the ambient colour, the screen size cameras project to) and the registration
// of the render classes.
#pragma once

#include "engine/core/world.hpp"
#include "engine/render/assets.hpp"

namespace eng {

// Added by whoever owns the world: world.add_service<RenderSettings>().
// Without it cameras project to 1280 x 720 and there is no sky.
class RenderSettings final : public Service {
 public:
  Ref<Material> skybox;          // the scene's sky material (the scene manager replaces it per scene)
  Color ambient_light{0.2f, 0.2f, 0.2f, 1.0f};
  bool fog = false;
  Color fog_color{0.5f, 0.5f, 0.5f, 1.0f};

  // The colour the sky clears to: the sky material's colour, blended towards
  // its kSkyFadeColor colour by its kSkyFadeRate float when it has that colour.
  Color sky_color() const;

  int screen_width() const { return screen_w_; }
  int screen_height() const { return screen_h_; }
  // The platform's screen settings keep this in step with the resolution.
  void set_screen_size(int width, int height);

 private:
  int screen_w_ = 1280;
  int screen_h_ = 720;
  // Where the sky's fade properties sit, looked up again only when the sky
  // material or its property lists change.
  mutable const Material* fade_sky_ = nullptr;
  mutable std::size_t fade_floats_ = 0, fade_colors_ = 0;
  mutable int fade_rate_at_ = -1, fade_color_at_ = -1;
};

// A fading sky: a sky material with these properties is drawn as its colour
// blended towards the fade colour by the fade rate (0..1).
inline constexpr const char* kSkyFadeRate = "_FadeRate";
inline constexpr const char* kSkyFadeColor = "_FadeColor";

inline constexpr int kDefaultScreenWidth = 1280;
inline constexpr int kDefaultScreenHeight = 720;

// The scene's sky as scene data: a component whose `material` becomes the sky
// material of the world's render settings when it wakes.
class SceneSky final : public Behaviour {
 public:
  Ref<Material> material;
  void awake() override;
  static void reflect(Reflector<SceneSky>& r);
};

// Registers Camera, Renderer (and its mesh variants), ParticleSystem,
// SceneSky, WaterWaves, Light and the assets Texture, Sprite, Material. Idempotent.
void register_render_classes();

}  // namespace eng
