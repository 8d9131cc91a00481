/*
 * Builds a world's set of services in a fixed order and keeps references to them in one more
 * service, which is how a later lookup finds them. It also gathers the class registration of the
 * engine's modules into one call.
 */
#include "engine/platform/runtime.hpp"

#include "engine/anim/anim.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/third_person.hpp"
#include "engine/scene/assets.hpp"
#include "engine/ui/input_pointer.hpp"
#include "engine/ui/ui.hpp"

namespace eng {

namespace {
// The installed services live in a service of their own, so engine_of() finds them.
class EngineServices final : public Service {
 public:
  explicit EngineServices(Engine e) : engine(e) {}
  Engine engine;
};
}  // namespace

Engine& install_engine(World& world, EngineSetup setup) {
  // A second call returns the first installation and leaves the new setup unused.
  if (auto* existing = world.service<EngineServices>()) return existing->engine;
  auto& input = world.add_service<Input>(world, std::move(setup.input));
  auto& events = world.add_service<ui::EventSystem>(world);
  ui::connect_input(events, input);
  auto& physics = world.add_service<PhysicsWorld>(world);
  auto& nav = world.add_service<NavMeshSystem>(world);
  auto& animation = world.add_service<AnimationSystem>(world);
  auto& audio = setup.audio ? world.add_service<Audio>(world, std::move(setup.audio)) : world.add_service<Audio>(world);
  // Has to exist before Screen, whose constructor looks it up to pass on the starting size; in the
  // other order that size would be skipped.
  auto& render = world.add_service<RenderSettings>();
  auto& screen = world.add_service<Screen>(world);
  auto& camera_effects = world.add_service<CameraEffects>(world);
  auto& ads = world.add_service<Ads>(world, std::move(setup.ads));
  auto& urls = world.add_service<UrlOpener>(std::move(setup.launcher));
  auto& activity = world.add_service<Activity>();
  SceneManager* scenes = nullptr;
  // A build list path wins over a list made in code; with neither, the pointer stays null.
  if (!setup.build_list.empty()) {
    scenes = &world.add_service<SceneManager>(world, setup.build_list);
  } else if (setup.scene_list) {
    scenes = &world.add_service<SceneManager>(world, std::move(*setup.scene_list));
  }
  Engine e{input, events, physics, nav, animation, audio, render, screen, camera_effects, ads, urls, activity, scenes};
  // The struct is copied into the world's service, so the returned reference points there and not
  // at the local.
  return world.add_service<EngineServices>(e).engine;
}

Engine* engine_of(World& world) {
  auto* s = world.service<EngineServices>();
  return s ? &s->engine : nullptr;
}

void register_engine_classes() {
  register_scene_classes();
  ui::register_ui_classes();
  register_render_classes();
  register_anim_classes();
  register_audio_classes();
  register_physics_classes();
  register_nav_classes();
  register_third_person_classes();
  register_platform_classes();
}

}  // namespace eng
