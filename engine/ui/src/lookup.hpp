// Component lookups for the hot paths of the module: an exact class-id
// compare instead of a cast per component. Only for final classes.
#pragma once

#include "engine/core/world.hpp"

#include <type_traits>

namespace eng::ui {

template <typename T>
T* find_exact(const GameObject& object) {
  static_assert(std::is_final_v<T>, "find_exact matches the exact class only");
  const ClassId id = class_id_of<T>();
  for (Component* c : object.components())
    if (c->class_id() == id) return static_cast<T*>(c);
  return nullptr;
}

}  // namespace eng::ui
