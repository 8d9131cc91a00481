// Every class the game knows by name, registered in one explicit list.
#pragma once

#include "engine/reflect/reflect.hpp"

#include <vector>

namespace game {

// Registers every engine module's classes and every game class with the
// class registry. Call once at start-up, before any scene is loaded; calling
// again changes nothing.
void register_all_classes();

// The classes the game's own lists registered (every class but the engine
// modules'), in the order they were registered; empty before
// register_all_classes. A class registered by a game list of its own before
// register_all_classes first ran counts as the engine's.
const std::vector<const eng::ClassInfo*>& game_classes();

}  // namespace game
