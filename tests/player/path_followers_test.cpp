#include "game/player/path_followers.hpp"

#include "engine/anim/rig.hpp"
#include "engine/input/source.hpp"
#include "engine/scene/assets.hpp"
#include "engine/render/camera.hpp"
#include "game/action/watchers.hpp"
#include "tests/support/nav_level.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using eng::Vec3;

namespace {

// --- The waypoint rider ----------------------------------------------------------------

class Rider : public test::NavLevelFixture {
 protected:
  // A loop of `points` (tagged "Waypoint"), a speed slider and a rider at `at`.
  game::followpath* rider(std::initializer_list<Vec3> points, const Vec3& at, float speed) {
    eng::GameObject* loop = make("Loop");
    loop->set_tag("Waypoint");
    auto* c = loop->add_component<game::waypoincontainer>();
    int i = 0;
    for (const Vec3& p : points) c->waypoints.push_back(point("P" + std::to_string(i++), p));
    slider = make("Speed")->add_component<eng::ui::Slider>();
    slider->set_max_value(10.0f);
    slider->set_value(speed);
    eng::GameObject* boat = make("Boat");
    boat->transform().set_position(at);
    auto* f = boat->add_component<game::followpath>();
    f->boatspeed = slider;
    f->rotationspeed = 2.0f;
    return f;
  }
  eng::ui::Slider* slider = nullptr;
};

TEST_F(Rider, RunsTheClosedLoopAtTheSliderSpeed) {
  start_level();
  game::followpath* f = rider({{0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, {0, 0, 0}, 4.0f);
  seconds(0.5f);
  EXPECT_EQ(f->speed, 4.0f);
  EXPECT_NEAR(f->transform().position().z, 2.0f, 0.1f);
  // Round the loop: after the last point comes the first.
  play_until([&] { return f->current == 2; }, 10.0f);
  play_until([&] { return f->current == 0; }, 10.0f);
  EXPECT_TRUE(eng::math::approximately(f->transform().position(), {4, 0, 0}));
  play_until([&] { return f->current == 1; }, 10.0f);
  EXPECT_TRUE(eng::math::approximately(f->transform().position(), {0, 0, 4}));
}

TEST_F(Rider, ALoopOfOnePointIsReachedAndKept) {
  start_level();
  game::followpath* f = rider({{0, 0, 3}}, {0, 0, 0}, 5.0f);
  seconds(2.0f);
  EXPECT_TRUE(eng::math::approximately(f->transform().position(), {0, 0, 3}));
  EXPECT_EQ(f->current, 0);
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(Rider, WithTheSliderAtZeroItStaysButTurnsTowardsItsPoint) {
  start_level();
  game::followpath* f = rider({{5, 0, 0}}, {0, 0, 0}, 0.0f);  // the point is to its right
  seconds(3.0f);
  EXPECT_EQ(f->transform().position(), Vec3(0, 0, 0));
  EXPECT_NEAR(f->transform().forward().x, 1.0f, 0.01f);
}

TEST_F(Rider, WithoutAWaypointObjectItFailsItsStepAndStaysStill) {
  start_level();
  game::followpath* f = rider({{5, 0, 0}}, {0, 0, 0}, 3.0f);
  world.find("Loop")->set_tag("Untagged");
  seconds(1.0f);
  EXPECT_EQ(f->transform().position(), Vec3(0, 0, 0));
  EXPECT_GT(world.errors_reported(), 0u);
}

TEST_F(Rider, GivenAnotherLoopItRidesThatOne) {
  start_level();
  game::followpath* f = rider({{0, 0, 4}}, {0, 0, 0}, 4.0f);
  seconds(0.5f);
  EXPECT_NEAR(f->transform().position().z, 2.0f, 0.1f);
  eng::GameObject* other = make("OtherLoop");
  auto* c = other->add_component<game::waypoincontainer>();
  c->waypoints.push_back(point("Q0", {-4, 0, 2}));
  f->waypointcontainer = other;
  seconds(2.0f);
  EXPECT_TRUE(eng::math::approximately(f->transform().position(), {-4, 0, 2}));
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(Rider, TheStartButtonEnablesThePlayersRider) {
  game::followpath* f = nullptr;
  start_level([&] {
    f = obj("Player")->add_component<game::followpath>();
    f->set_enabled(false);
  });
  EXPECT_TRUE(f->enabled());
}

// --- Walkers on the mesh ------------------------------------------------------------------

class Walkers : public test::NavLevelFixture {};

TEST_F(Walkers, TheStartButtonSetsTheWalkerToItsGoalAndThePatrolOnItsRound) {
  eng::GameObject* w = nullptr;
  eng::GameObject* guard = nullptr;
  load_level([&] {
    floor();
    w = walker("Walker", {-5, 0, 0});
    auto* to = w->add_component<game::NM_MoveToDes>();
    to->goal = point("Goal", {5, 0, 0});
    to->set_enabled(false);
    w->add_component<game::startNavmesh>();
    guard = walker("Guard", {0, 0, -12});  // well away from the walker's way
    auto* round = guard->add_component<game::NM_Patrol>();
    round->points = {point("Post", {0, 0, -17})};
    round->set_enabled(false);
    guard->add_component<game::startNavmesh>();
  });
  play_until([&] { return active("StartOKButton"); });
  seconds(5.0f);
  EXPECT_LT(distance(w, {-5, 0, 0}), 0.01f);  // both wait for the button
  EXPECT_LT(distance(guard, {0, 0, -12}), 0.01f);
  press("StartOKButton");
  seconds(1.0f);
  EXPECT_TRUE(guard->get_component<game::NM_Patrol>()->enabled());
  auto* to = w->get_component<game::NM_MoveToDes>();
  EXPECT_TRUE(to->enabled());
  // The walk blend follows the agent's velocity as the walker sees it: ahead.
  EXPECT_GT(to->agent->velocity().x, 1.0f);
  EXPECT_NEAR(w->get_component<eng::Animator>()->get_float("y"), to->agent->velocity().x, 0.05f);
  EXPECT_NEAR(w->get_component<eng::Animator>()->get_float("x"), 0.0f, 0.05f);
  play_until([&] { return distance(w, {5, 0, 0}) < 0.1f; }, 10.0f);
  // The guard's first leg: 4 s at its start, then the walk to its post.
  play_until([&] { return distance(guard, {0, 0, -17}) < 0.1f; }, 10.0f);
}

// A person walking any way across the world plays the walk: its agent's
// velocity reaches the blend as the walker sees it (ahead of it), so the
// legs swing forward and back, not aside (a strafe) nor not at all (idle).
TEST_F(Walkers, AFigurePlaysItsWalkWhicheverWayItHeads) {
  static eng::AssetLibrary* shipped = [] {
    auto* lib = new eng::AssetLibrary;  // kept for the process: the figures' parts point into it
    eng::SceneReport report;
    EXPECT_TRUE(lib->load_file(std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "characters.assets.json", report))
        << report.to_string();
    return lib;
  }();
  start_level();
  floor();
  struct Way {
    const char* name;
    Vec3 dir, centre;
  };
  const Way ways[] = {{"+x", {1, 0, 0}, {-10, 0, -10}}, {"-x", {-1, 0, 0}, {10, 0, -10}},
                      {"+z", {0, 0, 1}, {-10, 0, 10}}, {"-z", {0, 0, -1}, {10, 0, 10}}};
  std::vector<eng::GameObject*> people;
  for (const Way& w : ways) {
    eng::GameObject* o = walker(std::string("Walker") + w.name, w.centre - w.dir * 5.0f);
    o->get_component<eng::Animator>()->set_controller(shipped->get<eng::AnimatorController>("PersonMoves"));
    eng::GameObject* model = make(std::string("Model") + w.name);
    model->set_active(false);  // dressed before it wakes
    model->transform().set_parent(&o->transform(), false);
    model->add_component<eng::Rig>()->model = shipped->get<eng::Template>("BoyFigure");
    model->set_active(true);
    o->add_component<game::NM_MoveToDes>()->goal = point(std::string("Goal") + w.name, w.centre + w.dir * 5.0f);
    people.push_back(o);
  }
  seconds(1.0f);
  // The knee's place from the hip, along the walker's forward, over a second.
  std::vector<float> lo(people.size(), 1e9f), hi(people.size(), -1e9f);
  for (int f = 0; f < 60; ++f) {
    frames(1);
    world.prepare_draw();  // the figures posed, as the window does before it draws
    for (std::size_t i = 0; i < people.size(); ++i) {
      const eng::Transform& t = people[i]->transform();
      const eng::Transform* hip = t.find("Model" + std::string(ways[i].name) + "/BoyFigure/Hips/HipL");
      const eng::Transform* knee = t.find("Model" + std::string(ways[i].name) + "/BoyFigure/Hips/HipL/KneeL");
      ASSERT_TRUE(hip && knee);
      const float ahead = t.inverse_transform_direction(knee->position() - hip->position()).z;
      lo[i] = std::min(lo[i], ahead);
      hi[i] = std::max(hi[i], ahead);
    }
  }
  for (std::size_t i = 0; i < people.size(); ++i) {
    SCOPED_TRACE(ways[i].name);
    const eng::Animator& a = *people[i]->get_component<eng::Animator>();
    EXPECT_GT(a.get_float("y"), 1.0f) << "ahead";
    EXPECT_NEAR(a.get_float("x"), 0.0f, 0.3f) << "not aside";
    EXPECT_GT(hi[i] - lo[i], 0.15f) << "the leg swings forward and back";
  }
}

TEST_F(Walkers, NavmeshWalksToItsDestinationAtItsSpeed) {
  start_level();
  floor();
  eng::GameObject* w = walker("Walker", {0, 0, -5});
  auto* n = w->add_component<game::navmesh>();
  n->desti = point("Desti", {0, 0, 5});
  n->speed = 2.0f;
  seconds(1.0f);
  EXPECT_EQ(n->_navMeshAgent->speed, 2.0f);
  EXPECT_NEAR(n->_navMeshAgent->velocity().z, 2.0f, 0.1f);
  play_until([&] { return distance(w, {0, 0, 5}) < 0.1f; }, 10.0f);
}

TEST_F(Walkers, AFollowerKeepsAfterItsTarget) {
  start_level();
  floor();
  eng::GameObject* w = walker("Dog", {0, 0, 0});
  auto* s = w->add_component<game::SampleNavMesh>();
  s->Target = point("Owner", {3, 0, 0});
  play_until([&] { return distance(w, {3, 0, 0}) < 0.1f; }, 5.0f);
  s->Target->set_position({3, 0, 6});
  play_until([&] { return distance(w, {3, 0, 6}) < 0.1f; }, 5.0f);
  // A target on the move (a walking player, 1.5 m/s): the follower keeps up,
  // re-planning every frame.
  float worst = 0.0f;
  for (int i = 0; i < 300; ++i) {
    const Vec3 at(3.0f - 1.5f * static_cast<float>(i) / 60.0f, 0.0f, 6.0f);
    s->Target->set_position(at);
    frames(1);
    if (i > 60) worst = std::max(worst, distance(w, at));
  }
  EXPECT_LT(worst, 1.5f);
}

TEST_F(Walkers, ATapSendsTheCharacterToThePointUnderIt) {
  auto& live = input->add_source<eng::LiveInputSource>();
  start_level();
  floor();
  eng::GameObject* cam = make("TopCamera");
  cam->set_tag("MainCamera");
  cam->transform().set_position({0, 20, 0});
  cam->transform().set_rotation(eng::math::look_rotation({0, -1, 0}, {0, 0, 1}));
  auto* camera = cam->add_component<eng::Camera>();
  eng::GameObject* w = walker("Hero", {0, 0, 0});
  w->add_component<game::NavMeshCharacter>();
  frames(1);
  const Vec3 s = camera->world_to_screen_point({4, 0, -3});
  live.pointer_move(s.x, s.y);
  live.pointer_down(0, s.x, s.y);
  frames(1);
  live.pointer_up(0, s.x, s.y);
  EXPECT_LT(eng::math::distance(w->get_component<eng::NavMeshAgent>()->destination(), {4, 0, -3}), 0.05f);
  play_until([&] { return distance(w, {4, 0, -3}) < 0.1f; }, 5.0f);
}

// --- Wanderers --------------------------------------------------------------------------------

class Wanderers : public test::NavLevelFixture {
 protected:
  game::NavigateToTarget* wanderer(std::initializer_list<Vec3> targets, const Vec3& at = {0, 0, 0}) {
    eng::GameObject* w = walker("Wanderer", at);
    w->set_active(false);  // wakes with its targets set
    auto* n = w->add_component<game::NavigateToTarget>();
    int i = 0;
    for (const Vec3& p : targets) {
      eng::Transform* t = point("T" + std::to_string(i++), p);
      t->set_parent(&w->transform());  // designers keep them under the wanderer
      n->targets.push_back(t);
    }
    w->set_active(true);
    return n;
  }
};

TEST_F(Wanderers, WithOneTargetItAlwaysHeadsThere) {
  start_level();
  floor();
  auto* n = wanderer({{6, 0, 0}});
  frames(1);
  eng::NavMeshAgent& agent = *n->game_object().get_component<eng::NavMeshAgent>();
  EXPECT_EQ(agent.destination(), Vec3(6, 0, 0));
  EXPECT_EQ(n->targets[0]->parent(), nullptr);  // detached when it started
  // Every check afterwards (every frame once the first second is over) picks it again.
  for (int i = 0; i < 300; ++i) {
    frames(1);
    ASSERT_EQ(agent.destination(), Vec3(6, 0, 0));
  }
  EXPECT_EQ(n->testInterval, 0.0f);
  EXPECT_LT(distance(&n->game_object(), {6, 0, 0}), 0.1f);
}

TEST_F(Wanderers, FiveUnitsFromItsGoalTheCheckLeavesTheDestination) {
  start_level();
  floor();
  // Ten targets spread over the floor: a fresh pick would almost never be the
  // same; the wanderer keeps its first one while it is still on its way.
  game::NavigateToTarget* n = nullptr;
  n = wanderer({{15, 0, 0}, {-15, 0, 0}, {0, 0, 15}, {0, 0, -15}, {10, 0, 10},
                {-10, 0, 10}, {10, 0, -10}, {-10, 0, -10}, {5, 0, 12}, {-5, 0, -12}});
  frames(1);
  eng::NavMeshAgent& agent = *n->game_object().get_component<eng::NavMeshAgent>();
  const Vec3 first = agent.destination();
  // Walk until 5 units are left, then let checks fire for a second.
  play_until([&] { return agent.remaining_distance() <= 5.0f; }, 10.0f);
  agent.set_is_stopped(true);
  EXPECT_NEAR(agent.remaining_distance(), 5.0f, 0.1f);
  seconds(1.5f);
  EXPECT_EQ(agent.destination(), first);
  // Let go, it arrives and picks again.
  agent.set_is_stopped(false);
  play_until([&] { return agent.destination() != first; }, 10.0f);
}

TEST_F(Wanderers, APauseAtTheGoalWaitsBeforeTheNextPick) {
  start_level();
  floor();
  auto* n = wanderer({{2, 0, 0}});
  n->pauseAtDestinationDuration = 2.0f;
  seconds(1.1f);  // the first check fires after a second: a pause starts
  EXPECT_TRUE(n->isPaused);
  const float paused = static_cast<float>(play_until([&] { return !n->isPaused; }, 5.0f));
  EXPECT_NEAR(paused, 2.0f, 0.1f);
  EXPECT_EQ(n->pauseElapsed, 0.0f);
  // From now on the check fires in every frame with time: the next pause follows at once.
  frames(2);
  EXPECT_TRUE(n->isPaused);
}

TEST_F(Wanderers, RotationFixTurnsTheModelAndTakesTurningFromTheAgent) {
  start_level();
  floor();
  auto* n = wanderer({{0, 0, 6}});
  n->rotationFix = true;
  frames(1);
  // Faces the target (+z), then a quarter turn about up: +x.
  EXPECT_NEAR(n->transform().forward().x, 1.0f, 1e-3f);
  EXPECT_FALSE(n->game_object().get_component<eng::NavMeshAgent>()->updateRotation);
  seconds(1.0f);
  EXPECT_NEAR(n->transform().forward().x, 1.0f, 1e-3f);  // walks along +z sideways
}

TEST_F(Wanderers, WithoutAFirstTargetItSwitchesItselfOff) {
  start_level();
  floor();
  eng::GameObject* w = walker("Wanderer", {0, 0, 0});
  w->set_active(false);
  auto* n = w->add_component<game::NavigateToTarget>();
  n->targets.resize(2);
  n->targets[1] = point("T", {3, 0, 0});
  w->set_active(true);
  EXPECT_FALSE(n->enabled());
  seconds(1.0f);
  EXPECT_EQ(w->transform().position(), Vec3(0, 0, 0));
}

}  // namespace
