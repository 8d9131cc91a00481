#pragma once

namespace game {

// Registers the on-foot movers and volumes, the vehicle components and the
// camera behaviours with the class registry (the on-screen stick is
// registered with the level-flow classes).
void register_player_classes();

}  // namespace game
