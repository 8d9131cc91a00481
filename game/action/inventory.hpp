// The horror level's inventory: the torch, the inventory panels and the item
// chain. For now it holds what the locked door needs of it: the static
// instance it sets when it starts, and the spear lying in the world, which
// the door reveals as the next item of the chain.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

namespace game {

class inventory : public eng::Behaviour {
 public:
  static eng::Ref<inventory> instamce;  // the level's inventory, once it has started

  eng::Ref<eng::GameObject> spear;  // the spear lying in the world

  void start() override;
  static void reflect(eng::Reflector<inventory>& r);
};

}  // namespace game
