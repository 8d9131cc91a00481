// The user-interface module: include this for everything.
#pragma once

#include "engine/ui/events.hpp"
#include "engine/ui/fader.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/keyboard.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"

namespace eng::ui {

// Registers every user-interface class with the class registry (the
// executable calls it once at start-up, before loading scenes).
void register_ui_classes();

}  // namespace eng::ui
