// Every class the game knows by name, registered in one explicit list.
#pragma once

namespace game {

// Registers every engine module's classes and every game class with the
// class registry. Call once at start-up, before any scene is loaded; calling
// again changes nothing.
void register_all_classes();

}  // namespace game
