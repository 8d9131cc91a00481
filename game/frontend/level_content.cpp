/*
 * Switches on the scene content that belongs to a level: lvl enables one root from its list, and
 * changehouse one house for each group of four levels. Levels count from 1 and the lists from 0,
 * hence the subtractions.
 */
#include "game/frontend/level_content.hpp"

#include "game/frontend/detail.hpp"
#include "game/frontend/progress.hpp"
#include "game/level/level_manager.hpp"

namespace game {


void lvl::awake() {
  if (UseMyKey) {
    // key counts from 1 like a level number, so key 3 picks lvls[2], whatever level is selected.
    eng::entry(lvls, key - 1)->set_active(true);
    return;
  }
  eng::GameObject& root = *eng::entry(lvls, levelmanager::GetLevel() - 1);
  eng::Log::info("{}", root.name);
  root.set_active(true);
}

bool lvl::has_content(int level) const {
  // The test for less than 1 comes before the cast, because a negative level would turn into a
  // huge unsigned number.
  if (level < 1 || static_cast<std::size_t>(level) > lvls.size()) return false;
  const eng::GameObject* root = lvls[static_cast<std::size_t>(level - 1)].get();
  return root && root->get_component_in_children<LevelManager>(true) != nullptr;
}

const lvl* lvl::of(const eng::World& world) { return world.find_object_of_type<lvl>(true); }

void lvl::reflect(eng::Reflector<lvl>& r) {
  r.field<&lvl::lvls>("lvls").field<&lvl::UseMyKey>("UseMyKey").field<&lvl::key>("key");
}

void changehouse::start() {
  const int level = levelmanager::GetLevel();
  // -1 stands for no house: level 7 gives house 1, while level 13 switches nothing on.
  int house = -1;
  if (level >= 1 && level <= 4) house = 0;
  else if (level >= 5 && level <= 8) house = 1;
  else if (level >= 9 && level <= 12) house = 2;  // level 11 too: it is one of the third group
  if (house >= 0) eng::entry(houses, house)->set_active(true);
}

void changehouse::reflect(eng::Reflector<changehouse>& r) { r.field<&changehouse::houses>("houses"); }

}  // namespace game
