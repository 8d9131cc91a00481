// The stand-ins for the phone's platform packages: ads, share and URL,
// screen settings, minimap, camera effects, splash screen.
#pragma once

#include "engine/platform/ads.hpp"
#include "engine/platform/camera_effects.hpp"
#include "engine/platform/minimap.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/share.hpp"
#include "engine/platform/splash.hpp"

namespace eng {

// Registers MinimapNavigation and SplashScreen. Idempotent.
void register_platform_classes();

}  // namespace eng
