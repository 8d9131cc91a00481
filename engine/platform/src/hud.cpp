/*
 * Holds the small presentation helpers: the radar test, the drunk camera's wobble, and the splash
 * screen with the scene loading it relies on. The wobble is computed on demand from world time, so
 * nothing has to be updated per frame.
 */
#include "engine/platform/camera_effects.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/platform/splash.hpp"

#include <cmath>

#if __has_include("engine/scene/scene_manager.hpp")
#include "engine/scene/scene_manager.hpp"
#define MISSION_PLATFORM_HAS_SCENE_MANAGER 1
#endif

namespace eng {

// --- Minimap ----------------------------------------------------------------------

bool MinimapNavigation::on_radar(const Vec3& point) const {
  const Transform* p = PlayerTransform.get();
  if (!p) return false;
  const Vec3 d = point - p->position();
  // Height is ignored and the edge counts as inside: an offset of (30, 80, 40) gives 50, which is
  // on a radar of radius 50.
  return std::sqrt(d.x * d.x + d.z * d.z) <= radarRadius;
}

void MinimapNavigation::reflect(Reflector<MinimapNavigation>& r) {
  r.field<&MinimapNavigation::PlayerCamera>("PlayerCamera")
      .field<&MinimapNavigation::PlayerTransform>("PlayerTransform")
      .field<&MinimapNavigation::radarRadius>("radarRadius")
      .field<&MinimapNavigation::minimapZoom>("minimapZoom");
}

// --- Camera effects -----------------------------------------------------------------

void CameraEffects::set_drunk(bool on) {
  // Switching on again while already on keeps the start time, so the wobble does not jump.
  if (on && !drunk_) since_ = world_.time().time;
  drunk_ = on;
}

float CameraEffects::wobble_roll() const {
  if (!drunk_) return 0.0f;
  const double t = world_.time().time - since_;
  // Starts level and swings up to 6 degrees each way at strength 1, about 3.7 seconds per cycle.
  return static_cast<float>(6.0 * strength * std::sin(t * 1.7));
}

float CameraEffects::wobble_sway() const {
  if (!drunk_) return 0.0f;
  const double t = world_.time().time - since_;
  // The slower rate and the phase of 1 keep the sway out of step with the roll; it starts at about
  // 0.126 units, not at zero.
  return static_cast<float>(0.15 * strength * std::sin(t * 0.9 + 1.0));
}

// --- Splash screen and scene loading ----------------------------------------------------

bool load_scene_by_name(World& world, std::string_view name) {
  // A SceneLoader's answer is final: when it refuses, the scene manager is not tried.
  if (auto* loader = world.service<SceneLoader>()) return loader->load_scene(name);
#ifdef MISSION_PLATFORM_HAS_SCENE_MANAGER
  if (auto* sm = world.service<SceneManager>()) return sm->load_scene(name);
#endif
  Log::warning("cannot load scene \"{}\": the world has no scene loader", name);
  return false;
}

void SplashScreen::start() { start_routine(show()); }

Routine SplashScreen::show() {
  co_await wait_realtime(duration);
  // Stays false when the load is refused; there is no second attempt.
  loaded_ = load_scene_by_name(world(), nextScene);
}

void SplashScreen::reflect(Reflector<SplashScreen>& r) {
  r.field<&SplashScreen::nextScene>("nextScene").field<&SplashScreen::duration>("duration");
}

}  // namespace eng
