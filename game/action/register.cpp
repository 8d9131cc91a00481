#include "game/action/register.hpp"

#include "engine/reflect/reflect.hpp"
#include "game/action/dance_game.hpp"
#include "game/action/inventory.hpp"
#include "game/action/watchers.hpp"

namespace game {

void register_action_classes() {
  eng::Registry& r = eng::Registry::global();
  // The horror level's item chain.
  r.add<inventory>();
  // Patrolling watchers.
  r.add<NM_Patrol>();
  r.add<teachercaught>();
  r.add<teachercaught11>();
  // The dance game.
  r.add<Lvl7scr>();
}

}  // namespace game
