#pragma once

namespace game {

// Registers the checkpoint chain, its companions, the dialogue boxes and the
// doors with the class registry.
void register_checkpoint_classes();

}  // namespace game
