#include "game/registry.hpp"

#include "engine/scene/assets.hpp"
#include "engine/ui/ui.hpp"
#include "game/frontend/frontend.hpp"

namespace game {

void register_all_classes() {
  // Engine modules.
  eng::register_scene_classes();
  eng::ui::register_ui_classes();

  // The game's own classes, one line each (no static self-registration).
  register_frontend_classes();
}

}  // namespace game
