// Shows or hides a designer object; an empty reference ends the step (the
// engine logs the missing reference).
#pragma once

#include "engine/core/world.hpp"

namespace game::activity {

inline void show(const eng::Ref<eng::GameObject>& object, bool on) { object->set_active(on); }

}  // namespace game::activity
