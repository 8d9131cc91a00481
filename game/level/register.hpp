#pragma once

namespace game {

// Registers the level-flow classes with the class registry.
void register_level_classes();

}  // namespace game
