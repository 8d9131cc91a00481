#pragma once

namespace game {

// Registers the action sequences (chases, fights, runs, story triggers, the
// patrolling watchers, the horror level's item chain...) with the class registry.
void register_action_classes();

}  // namespace game
