// What `mission check` lists for the shipped build list: the game classes that
// no shipped scene uses. There are none.
#include "engine/scene/check.hpp"
#include "game/registry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShippedClasses, EveryGameClassIsUsedByAScene) {
  game::register_all_classes();
  ASSERT_GT(game::game_classes().size(), 100u);
  for (const eng::ClassInfo* c : game::game_classes())
    EXPECT_EQ(eng::Registry::global().find(c->name), c) << "not a registered class: " << c->name;
  // Tests run in the project folder.
  eng::CheckResult r = eng::check_scene_paths({"scenes/build_list.json"});
  ASSERT_EQ(r.build_lists.size(), 1u);
  EXPECT_GT(r.build_lists[0].classes.count("LevelManager"), 0u);
  std::vector<std::string> unused;
  for (const eng::ClassInfo* c : eng::unused_classes(game::game_classes(), r.build_lists[0].classes))
    unused.push_back(c->name);
  EXPECT_TRUE(unused.empty()) << "registered, used by no shipped scene: " << testing::PrintToString(unused);
  // The shared bases are skipped: registered, but not classes a scene may place.
  const eng::ClassInfo* route = eng::Registry::global().find("PatrolRoute");
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->create, nullptr);
}

}  // namespace
