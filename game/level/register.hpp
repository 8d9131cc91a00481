#pragma once

namespace game {

// Registers the level-flow classes and the on-screen stick with the class registry.
void register_level_classes();

}  // namespace game
