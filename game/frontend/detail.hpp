// Small helpers shared by the front-end behaviours: scene loads, the
// preference store and the time scale.
#pragma once

#include "engine/core/world.hpp"
#include "engine/prefs/prefs.hpp"

#include <string_view>

namespace game::frontend_detail {

// Loads a scene by name at the end of this frame. A world without a scene
// manager (a bare test world) writes a warning and loads nothing.
void load_scene(eng::World& world, std::string_view name);
void load_scene(eng::World& world, int build_index);

inline eng::PlayerPrefs& prefs() { return eng::PlayerPrefs::current(); }

inline void set_time_scale(eng::World& world, float scale) { world.time().time_scale = scale; }

}  // namespace game::frontend_detail
