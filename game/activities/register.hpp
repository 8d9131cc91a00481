#pragma once

namespace game {

// Registers the activity mini-games (tap bars, keypads, forms, scanners...)
// with the class registry.
void register_activity_classes();

}  // namespace game
