#include "game/registry.hpp"

#include "engine/anim/anim.hpp"
#include "engine/audio/audio.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "engine/scene/assets.hpp"
#include "engine/ui/ui.hpp"
#include "game/frontend/frontend.hpp"
#include "game/level/register.hpp"

namespace game {

void register_all_classes() {
  // Engine modules.
  eng::register_scene_classes();
  eng::ui::register_ui_classes();
  eng::register_render_classes();
  eng::register_anim_classes();
  eng::register_audio_classes();
  eng::register_platform_classes();

  // The game's own classes, one line each (no static self-registration).
  register_frontend_classes();
  register_level_classes();
}

}  // namespace game
