#include "game/activities/register.hpp"

#include "engine/reflect/reflect.hpp"

namespace game {

void register_activity_classes() {
  [[maybe_unused]] eng::Registry& r = eng::Registry::global();
  // One line per activity class, as the other subsystems list theirs.
}

}  // namespace game
