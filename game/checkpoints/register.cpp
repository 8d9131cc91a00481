/*
 * Adds the checkpoint classes to the engine's global class registry in one call, one add per
 * concrete class.
 */
#include "game/checkpoints/register.hpp"

#include "game/checkpoints/checkpoint_system.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/checkpoints/doors.hpp"
#include "game/checkpoints/portrait.hpp"

namespace game {

void register_checkpoint_classes() {
  // Held by reference, so the additions go to the shared registry and not to a copy.
  eng::Registry& r = eng::Registry::global();
  // The chain.
  r.add<MapMarker>();
  r.add<CheckPointSystem>();
  // Companions.
  r.add<ArrowPointer>();
  r.add<directionarrow>();
  r.add<arrowscript>();
  r.add<checkpointsScript>();
  r.add<objtask>();
  r.add<asiignmentpointtrig>();
  r.add<goalcompl>();
  r.add<failtrig>();
  r.add<ObjectiveComplete>();
  r.add<SimpleCheckpoint>();
  // Dialogue boxes.
  r.add<newdialogue>();
  r.add<typewriter>();
  r.add<talktrigger>();
  r.add<scriptext>();
  // The speakers' pictures in the dialogue box.
  r.add<PortraitLayer>();
  // Doors, gates and switches.
  r.add<GarageDoorController>();
  r.add<dooropentrig>();
  r.add<dooropening>();
  // DoorButtonBase is not added itself; only the two classes derived from it, doorclose and
  // lockeddoor, are.
  r.add<doorclose>();
  r.add<doorclosetrig>();
  r.add<lockeddoor>();
  r.add<doorbreakcrowbarr>();
}

}  // namespace game
