/*
 * Checks the rules that find walkers whose start, goals or patrol points cannot be used on a
 * scene's navigation mesh. The fixture builds a small inactive scene, and each test adds walkers
 * and points, then compares the findings as lines of text. The last test goes through the scene
 * check instead: once the navigation rules are registered, a scene file with a bad point must give
 * a fault at that field, and the project's own scenes must give none.
 */
#include "game/player/nav_checks.hpp"

#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/check.hpp"
#include "game/action/watchers.hpp"
#include "game/player/path_followers.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using eng::Vec3;

namespace {

// A scene as the check builds it, on inactive objects: a floor cut in two by
// a wall, a pen nobody can enter, and walkers on one side.
class NavChecks : public test::WorldFixture {
 protected:
  // The root is made inactive before anything is put under it. The plane covers -15 to 15 on x and
  // z, and the wall spans its full width from z 4.5 to 5.5, so no path leads round it.
  NavChecks() {
    scene = make("Scene");
    scene->set_active(false);
    eng::GameObject* ground = under("Ground");
    auto* plane = ground->add_component<eng::MeshCollider>();
    plane->source = eng::MeshSource::Plane;
    plane->size = {30, 0, 30};
    ground->add_component<eng::NavMeshSurface>();
    box("Wall", {0, 1, 5}, {30, 2, 1});  // z > 5.5 is cut off
  }
  // Objects go under the scene root because the check is given only that root.
  eng::GameObject* under(const std::string& name) { return make(name, scene); }
  void box(const std::string& name, const Vec3& at, const Vec3& size) {
    eng::GameObject* o = under(name);
    o->transform().set_position(at);
    o->add_component<eng::BoxCollider>()->size = size;
  }
  eng::Ref<eng::Transform> point(const std::string& name, const Vec3& at) {
    eng::GameObject* o = under(name);
    o->transform().set_position(at);
    return &o->transform();
  }
  // Adds the agent along with the walker component; a component without an agent is not treated as
  // a walker, as a later test shows.
  template <typename W>
  W* walker(const std::string& name, const Vec3& at) {
    eng::GameObject* o = under(name);
    o->transform().set_position(at);
    o->add_component<eng::NavMeshAgent>();
    return o->add_component<W>();
  }
  // Turns each finding into "object.field: message", leaving out the field when the finding is
  // about the walker itself.
  std::vector<std::string> findings() {
    std::vector<std::string> lines;
    for (const game::NavFinding& f : game::check_navigation({scene}))
      lines.push_back(f.component->game_object().name + (f.field.empty() ? "" : "." + f.field) + ": " + f.message);
    return lines;
  }
  eng::GameObject* scene = nullptr;
};

TEST_F(NavChecks, GoalsPointsAndTargetsOffTheMeshOrOutOfReachAreFound) {
  auto* teacher = walker<game::teachercaught>("Teacher", {0, 0, 0});
  // Desk is on the walker's side and gives no finding. Yard lies on the floor but behind the wall,
  // so it is unreachable and not off the mesh. Roof is above the wall, whose top is at y 2.
  teacher->points = {point("Desk", {5, 0, 0}), point("Yard", {0, 0, 10}), point("Roof", {0, 2.5f, 5})};
  walker<game::NM_MoveToDes>("Kid", {-5, 0, -5})->goal = point("Gate", {-10, 0, -10});
  // The floor ends at x 15, so a goal at x 40 has no mesh near it.
  walker<game::navmesh>("Bus", {5, 0, -5})->desti = point("Far", {40, 0, 0});
  // The walker itself stands outside the floor. That gives one finding about its start and none
  // about its target.
  auto* dog = walker<game::NavigateToTarget>("Dog", {40, 0, 40});
  dog->targets = {point("Bone", {0, 0, -5})};
  const std::vector<std::string> want = {
      "Teacher.points[1]: 'Yard' cannot be reached from where 'Teacher' starts",
      "Teacher.points[2]: 'Roof' is off the navigation mesh (nothing walkable within 0.5 m)",
      "Bus.desti: 'Far' is off the navigation mesh (nothing walkable within 0.5 m)",
      "Dog: 'Dog' stands off the navigation mesh (nothing walkable within 2 m)",
  };
  // Compares the whole list, so order matters and an extra finding, such as one for the Kid's
  // reachable goal, fails too.
  EXPECT_EQ(findings(), want);
}

TEST_F(NavChecks, WalkersWithoutAnAgentOrASceneWithoutASurface) {
  eng::GameObject* loose = under("Loose");
  loose->add_component<game::NM_MoveToDes>()->goal = point("Nowhere", {100, 0, 0});  // no agent: not a walker
  EXPECT_TRUE(findings().empty());
  for (eng::GameObject* o : world.objects())
    if (auto* s = o->get_component<eng::NavMeshSurface>()) world.destroy(s);
  // Lets the destruction of the surface take effect before the scene is checked again.
  frames(1);
  walker<game::NM_Patrol>("Guard", {0, 0, 0})->points = {point("Post", {1, 0, 1})};
  EXPECT_EQ(findings(), std::vector<std::string>{"Guard: 'Guard' walks on a navigation mesh, but the scene has no "
                                                 "NavMeshSurface"});
}

// Through `mission check`: a finding is a fault located at the walker's field,
// and the shipped scenes have none.
TEST(NavSceneChecks, FindingsAreFaultsAtTheFieldAndTheShippedScenesHaveNone) {
  // Paths start from the source folder, so this test does not depend on the working directory.
  const std::filesystem::path source = MISSION_SOURCE_DIR;
  game::register_all_classes();
  game::register_nav_checks();
  game::register_nav_checks();  // once is enough
  const std::filesystem::path file = source / "tests" / "player" / "data" / "nav_check.scene.json";
  eng::CheckResult bad = eng::check_scene_paths({file});
  // Exactly one fault also shows that the second registration did not make the rules run twice.
  ASSERT_EQ(bad.report.faults.size(), 1u) << bad.report.to_string();
  const std::string fault = bad.report.faults[0].to_string();
  // The fault has to name the line in the scene file as well as the field, so changing the layout
  // of that data file means updating the 7 here.
  EXPECT_NE(fault.find("nav_check.scene.json:7:"), std::string::npos) << fault;
  EXPECT_NE(fault.find("fields.points[1]"), std::string::npos) << fault;
  EXPECT_NE(fault.find("'Pond' is off the navigation mesh"), std::string::npos) << fault;

  eng::CheckResult shipped = eng::check_scene_paths({source / "scenes"});
  // Compared as text, so a failure prints the faults themselves.
  EXPECT_EQ(shipped.report.to_string(), "");
}

}  // namespace
