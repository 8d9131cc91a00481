// The phone services the front end uses (advertisements, the store page,
// sharing, the screen and quitting), in one place over the platform module.
#pragma once

#include "engine/core/world.hpp"

namespace game::frontend_platform {

// Interstitial advertisements at the default placement.
void load_interstitial(eng::World& world);
void show_interstitial(eng::World& world);
// Opens the game's store page (the platform's deployment setting) in the system browser.
void open_store_page(eng::World& world);
// The system share sheet with the subject line and the store-page address.
void share_game(eng::World& world);
// Screen orientation landscape-left.
void set_landscape_left(eng::World& world);
// Full screen at the display's resolution <-> a 1280 x 720 window.
void toggle_full_screen(eng::World& world);
// Quits the application.
void quit(eng::World& world);

}  // namespace game::frontend_platform
