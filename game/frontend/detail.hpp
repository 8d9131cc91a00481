// Small helpers shared by the front-end behaviours: scene loads, the
// preference store, time scale and checked access to designer arrays.
#pragma once

#include "engine/core/world.hpp"
#include "engine/prefs/prefs.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace game::frontend_detail {

// Loads a scene by name at the end of this frame. A world without a scene
// manager (a bare test world) writes a warning and loads nothing.
void load_scene(eng::World& world, std::string_view name);
void load_scene(eng::World& world, int build_index);

inline eng::PlayerPrefs& prefs() { return eng::PlayerPrefs::current(); }

inline void set_time_scale(eng::World& world, float scale) { world.time().time_scale = scale; }

// Entry `index` of a designer array. A missing entry ends the current step
// with an error naming the field, the entry and the array's size.
template <typename T>
T& entry(std::vector<T>& items, long long index, const char* field) {
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    throw std::out_of_range(fmt::format("{} has no entry {} (it has {})", field, index, items.size()));
  return items[static_cast<std::size_t>(index)];
}

// Shows or hides a designer reference; an empty one ends the step.
template <typename R>
void show(const R& ref, bool on) {
  ref->set_active(on);
}

}  // namespace game::frontend_detail
