// Designer fields of the navigation components.
#include "engine/nav/nav.hpp"

namespace eng {

// The string is a literal separate from the member pointer, so renaming a member leaves its
// registered name as it was, and changing the string changes the name without touching the member.
void NavMeshSurface::reflect(Reflector<NavMeshSurface>& r) {
  r.field<&NavMeshSurface::agentRadius>("agentRadius")
      .field<&NavMeshSurface::agentHeight>("agentHeight")
      .field<&NavMeshSurface::agentClimb>("agentClimb")
      .field<&NavMeshSurface::agentSlope>("agentSlope")
      .field<&NavMeshSurface::cellSize>("cellSize")
      .field<&NavMeshSurface::cellHeight>("cellHeight")
      .field<&NavMeshSurface::collectObjects>("collectObjects");
}

void NavMeshModifier::reflect(Reflector<NavMeshModifier>& r) {
  r.field<&NavMeshModifier::ignoreFromBuild>("ignoreFromBuild").field<&NavMeshModifier::walkable>("walkable");
}

// Only members chained here reach the reflector; a new one stays out until it gets its own call.
void NavMeshAgent::reflect(Reflector<NavMeshAgent>& r) {
  r.field<&NavMeshAgent::speed>("speed")
      .field<&NavMeshAgent::angularSpeed>("angularSpeed")
      .field<&NavMeshAgent::acceleration>("acceleration")
      .field<&NavMeshAgent::stoppingDistance>("stoppingDistance")
      .field<&NavMeshAgent::radius>("radius")
      .field<&NavMeshAgent::height>("height")
      .field<&NavMeshAgent::baseOffset>("baseOffset")
      .field<&NavMeshAgent::updateRotation>("updateRotation")
      .field<&NavMeshAgent::obstacleAvoidance>("obstacleAvoidance");
}

// Nothing here runs this by itself: call it before looking these classes up in the registry, which
// is global rather than per world.
void register_nav_classes() {
  Registry& r = Registry::global();
  r.add<NavMeshSurface>();
  r.add<NavMeshModifier>();
  r.add<NavMeshAgent>();
}

}  // namespace eng
