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
#include "game/level/level_checks.hpp"

#include <iterator>
#include <utility>
#include <vector>

// Car chases, fights and the cannon.
#include "game/action/cannon.hpp"
#include "game/action/car_chase.hpp"
#include "game/action/chase_movers.hpp"
#include "game/action/fight.hpp"

// The levels' story moments.
#include "game/action/story.hpp"

namespace game {

namespace {

// The item chain's objectives are fixed names: a pick reports its own when
// the level gives the inventory that pick's button, the drop when it gives
// the drop button.
std::vector<ObjectiveReport> inventory_reports(const eng::Component& c) {
  const auto& inv = static_cast<const inventory&>(c);
  std::vector<ObjectiveReport> out;
  const std::pair<const eng::Ref<eng::GameObject>&, const char*> picks[] = {
      {inv.pickkey1btn, "pickkey1btn"},      {inv.spearpickbtn, "spearpickbtn"},
      {inv.axepickbutn, "axepickbutn"},      {inv.firstaidpickbtnn, "firstaidpickbtnn"},
      {inv.fusepickbtn, "fusepickbtn"},      {inv.bloodbowlpikbtn, "bloodbowlpikbtn"},
      {inv.blooddropbtn, "blooddropbtn"}};
  const char* names[] = {"1", "3", "5", "7", "9", "11", "12"};
  for (std::size_t i = 0; i < std::size(picks); ++i)
    if (picks[i].first) out.push_back({names[i], picks[i].second});
  return out;
}

std::vector<ObjectiveReport> first_aid_reports(const eng::Component&) { return {{"8", "firstaidaction"}}; }
std::vector<ObjectiveReport> last_step_reports(const eng::Component&) { return {{"13", "lastbtn"}}; }

}  // namespace

void register_action_classes() {
  eng::Registry& r = eng::Registry::global();
  // The horror level's item chain.
  set_objective_reports(r.add<inventory>(), &inventory_reports);
  r.add<bloodbowldrop>();
  set_objective_reports(r.add<firstaidgive>(), &first_aid_reports);
  r.add<fuseplce>();
  set_objective_reports(r.add<lastmission>(), &last_step_reports);
  r.add<morguelockeddoor>();
  r.add<morduedoor>();
  r.add<MainDoor>();
  r.add<TorchBeam>();  // the torch's light on the screen, dimming with its battery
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

  // The levels' story moments (the environment swap, changeenv, is the player list's).
  r.add<birthdayblast>();
  r.add<spider>();
  r.add<giftopeninmg>();
  r.add<jailbrak>();
  r.add<steal>();
  r.add<help>();
  r.add<selfie>();
  r.add<homecoming>();
  r.add<Lvl3scr>();
  r.add<trap>();
  r.add<Lvl4scr>();
  r.add<Transponder>();
  r.add<HorroaudioTimer>();
  r.add<alertcap>();
  r.add<RaceDestination>();
  r.add<lvfaburn>();
  r.add<thiefdetector>();
  r.add<Lvl6scr>();
  r.add<truckload>();
  r.add<ballcol>();
  r.add<ballroll>();
  r.add<bannafall>();
  r.add<keypick>();
  r.add<DeActivator>();
  r.add<aioff>();
  r.add<setoff>();
  r.add<slip>();
  r.add<stop_kids>();
  r.add<ballmove>();
  r.add<Kap>();
  r.add<firealarm>();
  r.add<scream>();
  r.add<policealarm>();
  r.add<footstepsinitiate>();
  r.add<levelthingsworking>();
  r.add<ff>();
  r.add<ff1>();
  r.add<fw>();
}

}  // namespace game
