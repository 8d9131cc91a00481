// The front end: menu, level selection and loading, character and outfit
// choice, name entry, logins, settings, sharing and exit (docs/FRONTEND.md).
#pragma once

namespace game {

// Registers every front-end class with the class registry (register_all_classes calls it).
void register_frontend_classes();

}  // namespace game
