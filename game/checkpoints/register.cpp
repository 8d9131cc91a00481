#include "game/checkpoints/companions_register.hpp"

#include "game/action/inventory.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/checkpoints/doors.hpp"

namespace game {

void register_companion_classes() {
  eng::Registry& r = eng::Registry::global();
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
  r.add<newdialogue>();
  r.add<typewriter>();
  r.add<talktrigger>();
  r.add<scriptext>();
  r.add<GarageDoorController>();
  r.add<dooropentrig>();
  r.add<dooropening>();
  r.add<doorclose>();
  r.add<doorclosetrig>();
  r.add<lockeddoor>();
  r.add<doorbreakcrowbarr>();
  // Until the action subsystem has its own list.
  r.add<inventory>();
}

}  // namespace game
