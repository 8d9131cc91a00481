#include "game/action/register.hpp"

#include "engine/reflect/reflect.hpp"
#include "game/action/clouds.hpp"
#include "game/action/dance_game.hpp"
#include "game/action/effects.hpp"
#include "game/action/inventory.hpp"
#include "game/action/item_chain.hpp"
#include "game/action/skate.hpp"
#include "game/action/surf.hpp"
#include "game/action/watchers.hpp"

// Car chases, fights and the cannon.
#include "game/action/cannon.hpp"
#include "game/action/car_chase.hpp"
#include "game/action/chase_movers.hpp"
#include "game/action/fight.hpp"

namespace game {

void register_action_classes() {
  eng::Registry& r = eng::Registry::global();
  // The horror level's item chain.
  r.add<inventory>();
  r.add<bloodbowldrop>();
  r.add<firstaidgive>();
  r.add<fuseplce>();
  r.add<lastmission>();
  r.add<morguelockeddoor>();
  r.add<morduedoor>();
  r.add<MainDoor>();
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
  // Scene effects and ambience.
  r.add<SoundPlayer>();
  r.add<AudioPlayer>();
  r.add<Cloth>();
  r.add<Collisions>();
  r.add<CollisionStay>();
  r.add<rotate>();
  r.add<rotation>();
  r.add<revolveingg>();
  r.add<balon>();
  r.add<broomparticles>();
  r.add<destroyeffect>();
  r.add<Bullet>();
  r.add<BulletsDamage>();
  r.add<ParticleSystemAutoDestroy>();
  r.add<AnimationPlayer>();
  r.add<play_anim_on_ui_button>();
  r.add<fadein>();
  r.add<fadeout>();
  r.add<changeskybox>();
  r.add<lvl1scr>();
  r.add<FadeSkybox>();
  r.add<cameraefectlvl1>();
  r.add<gogles>();
  r.add<radiuschanger>();
  r.add<radiusoutdoor>();
  r.add<cloud_behav>();
  r.add<cloud_self>();

  // Car chases and vehicle combat.
  r.add<carchasesystem3>();
  r.add<chasecarforenemy>();
  r.add<carchasehealth>();
  r.add<carhealthcom>();
  r.add<carchase>();
  r.add<catchplayer>();
  r.add<collisionchase>();
  r.add<CHARCHASEactive>();
  // What drives the chases' cars and walks a fight's enemy.
  r.add<ChaseDriver>();
  r.add<StraightWalker>();
  // Hand-to-hand fighting and health.
  r.add<fight>();
  r.add<playerhealth>();
  r.add<enemyattack>();
  r.add<raytest>();
  r.add<kneehurt>();
  // The cannon.
  r.add<canonactivation>();
  r.add<cannoncontrols>();
  r.add<canonfire>();
  r.add<cannonmovement>();
}

}  // namespace game
