/*
 * Adds the components of the player headers to the one global class registry, type by type, in
 * four groups: on foot, vehicles, path followers and cameras. The list is written out by hand, so
 * a new component needs its own line before this function adds it.
 */
#include "game/player/register.hpp"

#include "game/player/cameras.hpp"
#include "game/player/joystick.hpp"
#include "game/player/on_foot.hpp"
#include "game/player/on_foot_volumes.hpp"
#include "game/player/path_followers.hpp"
#include "game/player/vehicle.hpp"
#include "game/player/vehicle_props.hpp"

namespace game {

void register_player_classes() {
  eng::Registry& r = eng::Registry::global();
  // On foot.
  r.add<Joystick>();
  r.add<Player>();
  r.add<CharacterMove>();
  r.add<CharacterSimpleMove>();
  r.add<RollerBladeScript>();
  r.add<Jump>();
  r.add<playerStart>();
  r.add<playerStop>();
  r.add<crouch>();
  r.add<uncrouch>();
  r.add<swimming>();
  r.add<swimoffcnt>();
  r.add<spawnpoint>();
  r.add<changeposition>();
  r.add<Playerposition>();
  // Vehicles.
  r.add<VehicleController>();
  r.add<VehiclePedal>();
  r.add<VehicleBoarding>();
  r.add<driver>();
  r.add<ride>();
  r.add<cardooropen>();
  r.add<controlsoff>();
  // The shared bases of the vehicle header, ControlHider, DragVolume and ParkingBar, have
  // protected constructors and cannot be created on their own. Just the final classes built on
  // them are added, here and further down.
  r.add<controloff>();
  r.add<offcontroll>();
  r.add<vcontroloff>();
  r.add<ControlsShift>();
  r.add<rigi>();
  r.add<rigizero>();
  r.add<cardrag>();
  r.add<carstop>();
  r.add<parkingsystem>();
  r.add<parkingsys2>();
  r.add<lifeactivator>();
  r.add<doorbtnoff>();
  r.add<changeenv>();
  r.add<WheelRotation>();
  r.add<CarLights>();
  r.add<tyrebrust>();
  r.add<elevator>();
  // Path followers and navigation walkers.
  r.add<waypoincontainer>();
  r.add<followpath>();
  r.add<NM_MoveToDes>();
  r.add<startNavmesh>();
  r.add<navmesh>();
  r.add<NavigateToTarget>();
  r.add<NavMeshCharacter>();
  r.add<SampleNavMesh>();
  // Cameras.
  r.add<CameraFollow>();
  r.add<CameraLag>();
  r.add<camerarotation>();
  r.add<rotatecamera>();
  r.add<RotateWithMouse>();
  r.add<test_mera_ch>();
  r.add<LookAtCamera>();
  r.add<LookAtPlayer>();
  r.add<Lookat>();
}

}  // namespace game
