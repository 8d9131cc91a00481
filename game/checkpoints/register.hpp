#pragma once

namespace game {

// Registers the checkpoint classes with the class registry.
void register_checkpoint_classes();

}  // namespace game
