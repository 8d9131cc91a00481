/*
 * Passes scene loads, by name or by build index, to the world's SceneManager service, and logs a
 * warning when the world has none.
 */
#include "game/frontend/detail.hpp"

#include "engine/scene/scene_manager.hpp"

namespace game::frontend_detail {

void load_scene(eng::World& world, std::string_view name) {
  if (auto* scenes = world.service<eng::SceneManager>()) {
    scenes->load_scene(name);
  } else {
    eng::Log::warning("No scene manager: scene '{}' is not loaded", name);
  }
}

void load_scene(eng::World& world, int build_index) {
  if (auto* scenes = world.service<eng::SceneManager>()) {
    scenes->load_scene(build_index);
  } else {
    eng::Log::warning("No scene manager: the scene with build index {} is not loaded", build_index);
  }
}

}  // namespace game::frontend_detail
