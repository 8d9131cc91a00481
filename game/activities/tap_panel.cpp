/*
 * Copies the tap panel template and gathers references to its camera, bar and button, stopping
 * with an exception when the copy or a part is missing, so a returned TapPanel has all its parts.
 */
#include "game/activities/tap_panel.hpp"

#include "engine/scene/instantiate.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace game {

namespace {
template <typename T>
T& part(eng::GameObject& root, const char* path) {
  // The path starts at the copied root, so other copies are not searched.
  eng::Transform* t = root.transform().find(path);
  if (!t) throw std::runtime_error(fmt::format("the tap panel '{}' has no '{}'", root.path(), path));
  return eng::require<T>(t->game_object());
}
}  // namespace

TapPanel make_tap_panel(eng::World& world, const eng::Template& panel, eng::Transform* parent) {
  eng::GameObject* root = eng::instantiate(world, panel, parent);
  if (!root) throw std::runtime_error("the tap panel template could not be copied");
  TapPanel p;
  p.root = root;
  p.camera = &part<eng::Camera>(*root, "Camera");
  p.bar = &part<eng::ui::Image>(*root, "Canvas/Bar");
  p.button = &part<eng::ui::Button>(*root, "Canvas/TapButton");
  return p;
}

}  // namespace game
