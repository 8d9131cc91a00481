#include "game/registry.hpp"

#include "engine/platform/runtime.hpp"
#include "game/action/register.hpp"
#include "game/activities/register.hpp"
#include "game/checkpoints/register.hpp"
#include "game/frontend/frontend.hpp"
#include "game/level/register.hpp"
#include "game/player/register.hpp"

namespace game {

namespace {
std::vector<const eng::ClassInfo*>& registered_by_the_game() {
  static std::vector<const eng::ClassInfo*> classes;
  return classes;
}
}  // namespace

const std::vector<const eng::ClassInfo*>& game_classes() { return registered_by_the_game(); }

void register_all_classes() {
  // Every engine module (scenes, UI, render, animation, audio, physics, navigation,
  // the third-person controller and the platform stand-ins).
  eng::register_engine_classes();
  const std::vector<const eng::ClassInfo*>& all = eng::Registry::global().classes();
  static const std::size_t engine_classes = all.size();

  // The game's own classes: one list per subsystem folder, one line per class
  // in each (no static self-registration).
  register_frontend_classes();
  register_level_classes();
  register_checkpoint_classes();
  register_player_classes();
  register_activity_classes();
  register_action_classes();
  registered_by_the_game().assign(all.begin() + static_cast<std::ptrdiff_t>(engine_classes), all.end());
}

}  // namespace game
