#pragma once

namespace game {

// Registers the checkpoint companions, dialogue boxes and doors (and the
// horror level's inventory, which the locked door reaches) with the class
// registry.
void register_companion_classes();

}  // namespace game
