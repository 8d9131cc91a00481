// Navigation checks over a scene that is not running (built on inactive
// objects, as `mission check` builds it): walkers that stand off the mesh, and
// goals, patrol points and targets that lie off it or cannot be reached from
// where their walker starts.
#pragma once

#include "engine/core/world.hpp"

#include <string>
#include <vector>

namespace game {

struct NavFinding {
  const eng::Component* component;  // the walker's behaviour
  std::string field;                // "goal", "points[2]"; empty for the walker itself
  std::string message;
};

// Looks at everything below `roots` (active or not); each surface is baked once.
std::vector<NavFinding> check_navigation(const std::vector<eng::GameObject*>& roots);

// Adds these checks to the scene checks (`mission check`), each finding a
// fault at the walker's field. Adding them again does nothing.
void register_nav_checks();

}  // namespace game
