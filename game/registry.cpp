#include "game/registry.hpp"

#include "engine/platform/runtime.hpp"
#include "game/checkpoints/companions_register.hpp"
#include "game/checkpoints/register.hpp"
#include "game/frontend/frontend.hpp"
#include "game/level/register.hpp"
#include "game/player/register.hpp"

namespace game {

void register_all_classes() {
  // Every engine module (scenes, UI, render, animation, audio, physics,
  // the third-person controller and the platform stand-ins).
  eng::register_engine_classes();

  // The game's own classes, one line each (no static self-registration).
  register_frontend_classes();
  register_level_classes();
  register_checkpoint_classes();
  register_player_classes();
  register_companion_classes();
}

}  // namespace game
