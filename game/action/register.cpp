#include "game/action/register.hpp"

#include "engine/reflect/reflect.hpp"
#include "game/action/dance_game.hpp"
#include "game/action/inventory.hpp"
#include "game/action/skate.hpp"
#include "game/action/surf.hpp"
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
  // The surfing run.
  r.add<CheckPointsTriggerd>();
  r.add<finishpoint>();
  r.add<coinslevelfinifh>();
  r.add<CoinScript>();
  r.add<BarrelScript>();
  r.add<destruction>();
  r.add<SurferMovement>();
  // Skateboarding.
  r.add<skatecontrollsactivator>();
  r.add<skatecontrols>();
  r.add<skateleft>();
  r.add<skateright>();
  r.add<skatemove>();
  r.add<skatejump>();
  r.add<skatefail>();
  r.add<collectibles>();
}

}  // namespace game
