// Selectors inside the level scene that switch on the content of the
// selected level ("key"): the level root and the house.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <vector>

namespace game {

// Shows the root of the selected level when it wakes.
class lvl : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> lvls;  // one root per level; index 0 is level 1
  bool UseMyKey = false;                        // use `key` instead of the stored level
  int key = 0;                                  // 1-based

  void awake() override;

  // Whether level `level` (1-based) has content: a root that holds a level manager (active or
  // not). Read from the scene, so a level file added to it counts at once.
  bool has_content(int level) const;
  // The lvl selector of a loaded level scene, or null.
  static const lvl* of(const eng::World& world);

  static void reflect(eng::Reflector<lvl>& r);
};

// Shows the house of the selected level's group: levels 1-4, 5-8 and 9-12.
class changehouse : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> houses;  // at least three

  void start() override;

  static void reflect(eng::Reflector<changehouse>& r);
};

}  // namespace game
