/*
 * Adds the minimap and splash behaviours to the global class registry.
 */
#include "engine/platform/platform.hpp"

namespace eng {

void register_platform_classes() {
  Registry& reg = Registry::global();
  reg.add<MinimapNavigation>();
  reg.add<SplashScreen>();
}

}  // namespace eng
