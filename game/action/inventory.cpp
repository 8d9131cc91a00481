#include "game/action/inventory.hpp"

namespace game {

eng::Ref<inventory> inventory::instamce;

void inventory::start() { instamce = this; }

void inventory::reflect(eng::Reflector<inventory>& r) { r.field<&inventory::spear>("spear"); }

}  // namespace game
