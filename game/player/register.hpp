#pragma once

namespace game {

// Registers the on-screen stick, the on-foot movers and volumes, the vehicle
// components, the path followers and navigation walkers, and the camera
// behaviours with the class registry.
void register_player_classes();

}  // namespace game
