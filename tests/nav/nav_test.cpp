#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using eng::Vec3;

namespace {

class NavTest : public test::WorldFixture {
 protected:
  NavTest() {
    world.add_service<eng::PhysicsWorld>(world);
    nav = &world.add_service<eng::NavMeshSystem>(world);
  }

  // A square floor of `size` metres around the origin (a plane collider).
  eng::GameObject* floor(float size = 20.0f) {
    eng::GameObject* o = make("Floor");
    auto* c = o->add_component<eng::MeshCollider>();
    c->source = eng::MeshSource::Plane;
    c->size = {size, 0.0f, size};
    return o;
  }
  eng::GameObject* wall(const Vec3& center, const Vec3& size, const std::string& name = "Wall") {
    eng::GameObject* o = make(name);
    o->transform().set_position(center);
    o->add_component<eng::BoxCollider>()->size = size;
    return o;
  }
  eng::NavMeshSurface* surface() { return make_with<eng::NavMeshSurface>("Level"); }
  eng::NavMeshAgent* agent(const std::string& name, const Vec3& at) {
    eng::GameObject* o = make(name);
    o->transform().set_position(at);
    return o->add_component<eng::NavMeshAgent>();
  }
  // Steps frames until `done` holds or `max_seconds` have passed; the seconds taken.
  float run_until(const std::function<bool()>& done, float max_seconds, const std::function<void()>& each = {}) {
    float t = 0.0f;
    while (t < max_seconds && !done()) {
      world.step();
      t += world.frame_duration();
      if (each) each();
    }
    return t;
  }

  static bool arrived(const eng::NavMeshAgent* a) { return !a->path_pending() && !a->has_path(); }

  eng::NavMeshSystem* nav = nullptr;
};

TEST_F(NavTest, BakesFloorAtItsHeightAndLeavesObstaclesOut) {
  floor()->transform().set_position({0, 1.5f, 0});
  wall({0, 2.5f, 0}, {4, 2, 4});
  eng::NavMeshSurface* s = surface();
  frames(1);
  ASSERT_TRUE(s->is_baked());
  EXPECT_GT(s->polygon_count(), 0u);
  Vec3 hit;
  // Points on the floor come back at the floor's own height, not a cell above it.
  ASSERT_TRUE(nav->sample_position({5, 1.5f, 5}, 0.5f, hit));
  EXPECT_NEAR(hit.y, 1.5f, 0.06f);
  EXPECT_NEAR(hit.x, 5.0f, 1e-3f);
  // The top of the wall is walkable but unreachable; its inside and the floor
  // right next to it (closer than the agent radius) are not on the mesh.
  EXPECT_FALSE(nav->sample_position({0, 1.5f, 2.2f}, 0.1f, hit));
  EXPECT_FALSE(nav->sample_position({0, 1.5f, 0}, 0.5f, hit));
  // The floor's edge is eroded by the agent radius.
  EXPECT_FALSE(nav->sample_position({9.8f, 1.5f, 0}, 0.1f, hit));
}

TEST_F(NavTest, TriggersRigidBodiesAndRenderersWithoutAModifierAreNotGeometry) {
  floor();
  wall({3, 0.5f, 3}, {2, 1, 2}, "Volume")->get_component<eng::BoxCollider>()->is_trigger = true;
  wall({-3, 0.5f, 3}, {2, 1, 2}, "Crate")->add_component<eng::Rigidbody>();
  eng::GameObject* scenery = make("Scenery");
  scenery->transform().set_position({3, 0.5f, -3});
  scenery->transform().set_local_scale({2, 1, 2});
  scenery->add_component<eng::MeshRenderer>();
  eng::GameObject* marked = make("Marked");
  marked->transform().set_position({-3, 0.5f, -3});
  marked->transform().set_local_scale({2, 1, 2});
  marked->add_component<eng::MeshRenderer>();
  marked->add_component<eng::NavMeshModifier>()->walkable = false;
  surface();
  frames(1);
  Vec3 hit;
  EXPECT_TRUE(nav->sample_position({3, 0, 3}, 0.1f, hit));    // trigger: walk through
  EXPECT_TRUE(nav->sample_position({-3, 0, 3}, 0.1f, hit));   // a body moves: not level geometry
  EXPECT_TRUE(nav->sample_position({3, 0, -3}, 0.1f, hit));   // plain scenery
  EXPECT_FALSE(nav->sample_position({-3, 0, -3}, 0.1f, hit));  // marked renderer blocks
  EXPECT_FALSE(nav->sample_position({-3, 1, -3}, 0.1f, hit));  // and nobody walks on top of it
}

TEST_F(NavTest, AgentReachesItsGoalRoundAWall) {
  floor();
  wall({-2, 1, 0}, {16, 2, 1});  // from x -10 to 6: the way round is on the +x side
  surface();
  eng::NavMeshAgent* a = agent("Walker", {0, 0, -6});
  a->speed = 4.0f;
  frames(1);
  ASSERT_TRUE(a->set_destination({0, 0, 6}));
  EXPECT_TRUE(a->path_pending() || a->has_path());
  frames(2);
  EXPECT_GT(a->remaining_distance(), 12.5f);  // longer than the straight line
  float max_x = 0.0f;
  bool through_wall = false;
  const float t = run_until([&] { return arrived(a); }, 20.0f, [&] {
    const Vec3 p = a->transform().position();
    max_x = std::max(max_x, p.x);
    through_wall |= std::fabs(p.z) < 0.5f && p.x < 6.0f;
  });
  const Vec3 p = a->transform().position();
  EXPECT_LT(t, 20.0f);
  EXPECT_NEAR(p.x, 0.0f, 0.1f);
  EXPECT_NEAR(p.z, 6.0f, 0.1f);
  EXPECT_NEAR(p.y, 0.0f, 0.06f);
  EXPECT_GT(max_x, 6.0f);
  EXPECT_FALSE(through_wall);
  EXPECT_LT(eng::math::length(a->velocity()), 1e-3f);
  // Its heading follows the way: last leg back towards -x and +z.
  const Vec3 f = a->transform().forward();
  EXPECT_LT(f.x, 0.0f);
  EXPECT_GE(f.z, -0.1f);
}

TEST_F(NavTest, SpeedStoppingDistanceStopAndRotation) {
  floor();
  surface();
  eng::NavMeshAgent* a = agent("Walker", {0, 0, -5});
  a->speed = 2.0f;
  a->acceleration = 100.0f;
  a->stoppingDistance = 2.0f;
  a->updateRotation = false;
  const eng::Quat start = a->transform().rotation();
  frames(1);
  ASSERT_TRUE(a->set_destination({5, 0, -5}));
  seconds(1.0f);
  // At 2 m/s: about 2 m in the first second.
  EXPECT_NEAR(a->transform().position().x, 2.0f, 0.3f);
  EXPECT_NEAR(eng::math::length(a->velocity()), 2.0f, 0.1f);
  a->set_is_stopped(true);
  const Vec3 held = a->transform().position();
  seconds(1.0f);
  EXPECT_LT(eng::math::distance(a->transform().position(), held), 0.05f);
  a->set_is_stopped(false);
  run_until([&] { return arrived(a); }, 10.0f);
  // It stops as soon as it is within the stopping distance, without turning.
  EXPECT_NEAR(a->transform().position().x, 3.0f, 0.25f);
  EXPECT_NEAR(a->remaining_distance(), 2.0f, 0.25f);
  EXPECT_LT(eng::math::angle(a->transform().rotation(), start), 0.01f);
  // Sent to the same point again and again (a follower does so every frame),
  // it stays where it stopped rather than creeping up to the point.
  const Vec3 stopped = a->transform().position();
  for (int i = 0; i < 300; ++i) {
    EXPECT_TRUE(a->set_destination({5, 0, -5}));
    frames(1);
  }
  EXPECT_LT(eng::math::distance(a->transform().position(), stopped), 0.02f);
  EXPECT_FALSE(a->has_path());
  // Put back by code while it is asked every frame: it walks to the point again.
  a->transform().set_position({0, 0, -5});
  for (int i = 0; i < 300; ++i) {
    EXPECT_TRUE(a->set_destination({5, 0, -5}));
    frames(1);
  }
  EXPECT_NEAR(a->transform().position().x, 3.0f, 0.25f);
  // Asked with a smaller stopping distance: it goes closer.
  a->stoppingDistance = 0.5f;
  for (int i = 0; i < 120; ++i) {
    EXPECT_TRUE(a->set_destination({5, 0, -5}));
    frames(1);
  }
  EXPECT_NEAR(a->transform().position().x, 4.5f, 0.25f);
}

TEST_F(NavTest, AGoalWithinTheStoppingDistanceButBehindAWallIsWalkedTo) {
  floor();
  wall({1, 1, 0}, {0.2f, 2, 6});
  surface();
  eng::NavMeshAgent* a = agent("Walker", {0, 0, 0});
  a->stoppingDistance = 2.5f;
  frames(1);
  ASSERT_TRUE(a->set_destination({2, 0, 0}));  // 2 m away in a straight line, some 7 m round the wall
  run_until([&] { return arrived(a); }, 10.0f);
  EXPECT_GT(eng::math::distance(a->transform().position(), {0, 0, 0}), 2.0f);
  EXPECT_LE(a->remaining_distance(), 2.6f);
}

TEST_F(NavTest, TwoAgentsHeadOnAvoidEachOther) {
  floor();
  surface();
  eng::NavMeshAgent* a = agent("A", {0, 0, -5});
  eng::NavMeshAgent* b = agent("B", {0, 0, 5});
  frames(1);
  ASSERT_TRUE(a->set_destination({0, 0, 5}));
  ASSERT_TRUE(b->set_destination({0, 0, -5}));
  float closest = 100.0f;
  run_until([&] { return arrived(a) && arrived(b); }, 20.0f, [&] {
    closest = std::min(closest, eng::math::distance(a->transform().position(), b->transform().position()));
  });
  EXPECT_GT(closest, 0.9f);  // the radii add to 1 m
  EXPECT_LT(eng::math::distance(a->transform().position(), {0, 0, 5}), 0.2f);
  EXPECT_LT(eng::math::distance(b->transform().position(), {0, 0, -5}), 0.2f);
}

// An agent that has stood alone for a while (left out of the crowd's work)
// is still met: a walker whose way runs through its spot never walks through it.
TEST_F(NavTest, AWalkerKeepsApartFromAnAgentLongAtRest) {
  floor();
  surface();
  eng::NavMeshAgent* still = agent("Still", {0, 0, 0});
  eng::NavMeshAgent* walker = agent("Walker", {0, 0, -9});
  frames(120);  // both at rest, far apart
  ASSERT_TRUE(walker->set_destination({0, 0, 9}));
  float closest = 100.0f;
  run_until([&] { return arrived(walker); }, 30.0f, [&] {
    closest = std::min(closest, eng::math::distance(walker->transform().position(), still->transform().position()));
  });
  EXPECT_GT(closest, 0.8f);  // the radii add to 1 m
  EXPECT_LT(eng::math::distance(walker->transform().position(), {0, 0, 9}), 0.3f);
}

// Two agents standing together (each the other's neighbour, both at rest)
// are still met by a walker whose way runs through them: they make way or it
// goes round, and nobody walks through anybody.
TEST_F(NavTest, AWalkerKeepsApartFromAPairLongAtRest) {
  floor();
  surface();
  eng::NavMeshAgent* left = agent("Left", {-0.6f, 0, 0});
  eng::NavMeshAgent* right = agent("Right", {0.6f, 0, 0});
  eng::NavMeshAgent* walker = agent("Walker", {0, 0, -9});
  frames(120);  // the pair at rest side by side, the walker far off
  const Vec3 left_at = left->transform().position(), right_at = right->transform().position();
  EXPECT_LT(eng::math::distance(left_at, {-0.6f, 0, 0}), 0.05f);
  EXPECT_LT(eng::math::distance(right_at, {0.6f, 0, 0}), 0.05f);
  ASSERT_TRUE(walker->set_destination({0, 0, 9}));
  float closest = 100.0f;
  run_until([&] { return arrived(walker); }, 30.0f, [&] {
    const Vec3 w = walker->transform().position();
    closest = std::min({closest, eng::math::distance(w, left->transform().position()),
                        eng::math::distance(w, right->transform().position())});
  });
  EXPECT_GT(closest, 0.8f);  // the radii add to 1 m
  EXPECT_LT(eng::math::distance(walker->transform().position(), {0, 0, 9}), 0.3f);
  EXPECT_GT(eng::math::distance(left->transform().position(), right->transform().position()), 0.95f);
}

TEST_F(NavTest, AgentOffTheMeshIsSnappedOrCannotMoveWithOneWarningEach) {
  floor();
  surface();
  eng::NavMeshAgent* near = agent("Near", {10.5f, 0, 0});  // just off the floor's eroded edge
  eng::NavMeshAgent* far = agent("Far", {40, 0, 0});
  frames(1);
  EXPECT_TRUE(near->is_on_nav_mesh());
  EXPECT_NEAR(near->transform().position().x, 9.5f, 0.3f);
  EXPECT_FALSE(far->is_on_nav_mesh());
  EXPECT_FALSE(far->set_destination({0, 0, 0}));
  EXPECT_TRUE(near->set_destination({0, 0, 0}));
  frames(120);
  EXPECT_EQ(far->transform().position(), Vec3(40, 0, 0));
  EXPECT_LT(near->transform().position().x, 9.0f);
  EXPECT_EQ(log.count_containing("'Near' was"), 1u);
  EXPECT_EQ(log.count_containing("placed on the nearest polygon"), 1u);
  EXPECT_EQ(log.count_containing("'Far' is not on a navigation mesh"), 1u);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 2u);
  // Moved onto the mesh by code, the stuck one can walk.
  EXPECT_TRUE(far->warp({2, 0, 2}));
  EXPECT_TRUE(far->set_destination({-2, 0, 2}));
  seconds(3.0f);
  EXPECT_LT(far->transform().position().x, 0.0f);
}

TEST_F(NavTest, MovedByCodeTheAgentFollowsAndKeepsToTheMesh) {
  floor();
  wall({0, 1, 3}, {4, 2, 2});
  surface();
  eng::NavMeshAgent* a = agent("Walker", {0, 0, 0});
  frames(1);
  // A short push into the wall slides up to it and no further.
  a->transform().set_position({0, 0, 3});
  frames(1);
  EXPECT_LT(a->transform().position().z, 1.6f);
  // A long move places it afresh; it walks on from there.
  a->transform().set_position({-8, 0, -8});
  frames(1);
  EXPECT_LT(eng::math::distance(a->transform().position(), {-8, 0, -8}), 0.05f);
  ASSERT_TRUE(a->set_destination({-8, 0, -4}));
  seconds(3.0f);
  EXPECT_LT(eng::math::distance(a->transform().position(), {-8, 0, -4}), 0.2f);
}

// A walker put by code within its stopping distance of its goal stops where
// it was put, not where it was last seen walking.
TEST_F(NavTest, PutByCodeNearItsGoalAWalkerStaysWhereItWasPut) {
  floor();
  surface();
  eng::NavMeshAgent* a = agent("Walker", {-8, 0, 0});
  a->stoppingDistance = 1.0f;
  frames(1);
  ASSERT_TRUE(a->set_destination({8, 0, 0}));
  seconds(1.0f);
  ASSERT_TRUE(a->has_path());
  a->transform().set_position({7.5f, 0, 0});
  frames(6);
  EXPECT_LT(eng::math::distance(a->transform().position(), {7.5f, 0, 0}), 0.05f);
  EXPECT_FALSE(a->has_path());
  EXPECT_NEAR(a->remaining_distance(), 0.5f, 0.05f);
}

TEST_F(NavTest, TriggerVolumesSeeAnAgentWalkIn) {
  struct Volume : eng::Behaviour {
    int entered = 0;
    void on_trigger_enter(eng::Collider& c) override { entered += c.game_object().name == "Walker"; }
  };
  floor();
  eng::GameObject* v = wall({0, 1.6f, 4}, {2, 2, 2}, "Volume");
  v->get_component<eng::BoxCollider>()->is_trigger = true;
  auto* seen = v->add_component<Volume>();
  surface();
  eng::NavMeshAgent* a = agent("Walker", {0, 0, 0});
  a->game_object().add_component<eng::BoxCollider>()->center = {0, 1, 0};
  frames(1);
  ASSERT_TRUE(a->set_destination({0, 0, 8}));
  run_until([&] { return seen->entered > 0; }, 5.0f);
  EXPECT_EQ(seen->entered, 1);
  EXPECT_GT(a->transform().position().z, 2.0f);
}

TEST_F(NavTest, ReloadingTheSameLevelTakesTheCachedBake) {
  const auto level = [&](float wall_x) {
    floor();
    wall({wall_x, 1, 0}, {2, 2, 2});
    return surface();
  };
  eng::NavMeshSurface* s = level(0.0f);
  frames(1);
  EXPECT_FALSE(s->last_build_cached());
  const std::uint64_t first = s->input_hash();
  world.clear_objects();
  s = level(0.0f);
  eng::NavMeshAgent* a = agent("Walker", {-5, 0, 0});
  frames(1);
  EXPECT_TRUE(s->last_build_cached());
  EXPECT_EQ(s->input_hash(), first);
  EXPECT_EQ(nav->stats().bakes, 1u);
  EXPECT_EQ(nav->stats().cache_hits, 1u);
  EXPECT_TRUE(a->set_destination({5, 0, 0}));  // the cached mesh works for agents
  world.clear_objects();
  s = level(3.0f);  // a different level bakes
  frames(1);
  EXPECT_FALSE(s->last_build_cached());
  EXPECT_EQ(nav->stats().bakes, 2u);
}

TEST_F(NavTest, PathsReportWhetherTheGoalIsReachable) {
  floor();
  // A closed pen: its inside is walkable but cannot be reached.
  wall({5, 1, 3}, {6, 2, 0.4f});
  wall({5, 1, 7}, {6, 2, 0.4f});
  wall({2, 1, 5}, {0.4f, 2, 4.4f});
  wall({8, 1, 5}, {0.4f, 2, 4.4f});
  surface();
  frames(1);
  eng::NavMeshPath path;
  ASSERT_TRUE(nav->calculate_path({-5, 0, -5}, {-5, 0, 5}, path));
  EXPECT_EQ(path.status, eng::NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 2u);
  EXPECT_LT(eng::math::distance(path.corners.back(), {-5, 0, 5}), 0.1f);
  ASSERT_TRUE(nav->calculate_path({-5, 0, -5}, {5, 0, 5}, path));
  EXPECT_EQ(path.status, eng::NavPathStatus::Partial);
  // An agent sent into the pen walks to the nearest place it can reach and
  // stops there; what is left of its way is counted to that place, not into
  // the pen (so a patrol sent there goes on to its next point).
  eng::NavMeshAgent* a = agent("Walker", {-5, 0, -5});
  a->stoppingDistance = 0.3f;
  frames(1);
  ASSERT_TRUE(a->set_destination({5, 0, 5}));
  run_until([&] { return arrived(a); }, 15.0f);
  EXPECT_TRUE(arrived(a));
  EXPECT_LT(eng::math::distance(a->transform().position(), path.corners.back()), 0.5f);
  EXPECT_LT(a->remaining_distance(), 0.35f);
}

TEST_F(NavTest, CrowdStepsWithoutAllocating) {
  floor(40.0f);
  surface();
  std::vector<eng::NavMeshAgent*> agents;
  for (int i = 0; i < 20; ++i) agents.push_back(agent("A" + std::to_string(i), {float(i - 10), 0, -15}));
  frames(1);
  for (int i = 0; i < 20; ++i) agents[std::size_t(i)]->set_destination({float(10 - i), 0, 15});
  frames(30);  // paths planned, everything warmed up
  test::AllocationCounter count;
  frames(60);
  EXPECT_EQ(count.count(), 0);
}

// Four walkers cross one another round a wall in the middle, at several
// frame rates. The crowd steps on the world clock, so every walker takes the
// same way at every rate (seen at the same moments it stands at the same
// points), all of them reach their goals, and none comes closer to another
// than their radii allow, between the crowd's steps too.
TEST(NavCrowdSteps, WalkersTakeTheSameWaysAtEveryFrameRateAndKeepApart) {
  const Vec3 starts[] = {{-6, 0, -6}, {6, 0, -6}, {-6, 0, 6}, {6, 0, 6}};
  constexpr float kSampleEvery = 0.5f;  // seconds; a whole number of frames at every rate below
  constexpr int kSamples = 24;
  struct Walk {
    std::vector<Vec3> seen;  // every walker at every sample
    float closest = 100.0f;
    std::vector<Vec3> ends;
  };
  const auto walk = [&](int fps) {
    eng::CaptureSink log;
    eng::ScopedLogSink sink(log);
    eng::World world;
    world.set_frame_duration(1.0f / static_cast<float>(fps));
    world.add_service<eng::PhysicsWorld>(world);
    world.add_service<eng::NavMeshSystem>(world);
    auto* plane = world.create_object("Floor")->add_component<eng::MeshCollider>();
    plane->source = eng::MeshSource::Plane;
    plane->size = {20.0f, 0.0f, 20.0f};
    eng::GameObject* wall = world.create_object("Wall");
    wall->transform().set_position({0, 1, 0});
    wall->add_component<eng::BoxCollider>()->size = {4, 2, 1};
    world.create_object("Level")->add_component<eng::NavMeshSurface>();
    std::vector<eng::NavMeshAgent*> agents;
    for (const Vec3& at : starts) {
      eng::GameObject* o = world.create_object("Walker");
      o->transform().set_position(at);
      agents.push_back(o->add_component<eng::NavMeshAgent>());
    }
    world.step();
    for (std::size_t i = 0; i < agents.size(); ++i) EXPECT_TRUE(agents[i]->set_destination(-starts[i]));
    Walk w;
    const int frames_per_sample = static_cast<int>(std::lround(kSampleEvery * static_cast<float>(fps)));
    for (int s = 0; s < kSamples; ++s) {
      for (int f = 0; f < frames_per_sample - (s == 0 ? 1 : 0); ++f) {
        world.step();
        for (std::size_t i = 0; i < agents.size(); ++i)
          for (std::size_t j = i + 1; j < agents.size(); ++j)
            w.closest = std::min(w.closest, eng::math::distance(agents[i]->transform().position(),
                                                                agents[j]->transform().position()));
      }
      for (const eng::NavMeshAgent* a : agents) w.seen.push_back(a->transform().position());
    }
    for (const eng::NavMeshAgent* a : agents) w.ends.push_back(a->transform().position());
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 0u) << fps << " frames a second";
    return w;
  };
  const Walk reference = walk(60);
  for (int fps : {30, 60, 90, 120, 144}) {
    const Walk w = fps == 60 ? reference : walk(fps);
    EXPECT_GT(w.closest, 0.85f) << fps << " frames a second";  // the radii add to 1 m
    for (std::size_t i = 0; i < w.ends.size(); ++i)
      EXPECT_LT(eng::math::distance(w.ends[i], -starts[i]), 0.2f) << "walker " << i << " at " << fps;
    ASSERT_EQ(w.seen.size(), reference.seen.size());
    float apart = 0.0f;
    for (std::size_t k = 0; k < w.seen.size(); ++k) apart = std::max(apart, eng::math::distance(w.seen[k], reference.seen[k]));
    EXPECT_LT(apart, 1e-3f) << fps << " frames a second";
  }
}

}  // namespace

namespace {

// Scene data as a scene check builds it: every object inactive, the level
// roots off in the data but the one holding the surface.
TEST(NavSnapshot, BakesASceneThatIsNotRunningAsItsLevelWillBe) {
  eng::World world;
  eng::GameObject* holder = world.create_object("Scene");
  holder->set_active(false);  // everything below stays inactive, as in a scratch build
  const auto under = [&](const char* name, eng::GameObject* parent) {
    return world.create_object(name, &parent->transform());
  };
  eng::GameObject* ground = under("Ground", holder);
  auto* plane = ground->add_component<eng::MeshCollider>();
  plane->source = eng::MeshSource::Plane;
  plane->size = {20, 0, 20};
  eng::GameObject* level = under("Level4", holder);
  level->set_active(false);  // switched on when the level is chosen
  auto* surface = level->add_component<eng::NavMeshSurface>();
  eng::GameObject* wall = under("Wall", level);
  wall->transform().set_position({0, 1, 0});
  wall->add_component<eng::BoxCollider>()->size = {20, 2, 1};  // cuts the floor in two
  eng::GameObject* other = under("Level5", holder);
  other->set_active(false);
  eng::GameObject* crate = under("Crate", other);  // another level's: not there
  crate->transform().set_position({5, 0.5f, 5});
  crate->add_component<eng::BoxCollider>();

  eng::NavMeshSnapshot snap(*surface);
  ASSERT_TRUE(snap.baked());
  Vec3 hit;
  EXPECT_TRUE(snap.sample_position({5, 0, 5}, 0.1f, hit));
  EXPECT_NEAR(hit.y, 0.0f, 0.06f);
  eng::NavMeshPath path;
  ASSERT_TRUE(snap.calculate_path({0, 0, -5}, {3, 0, -8}, path));
  EXPECT_EQ(path.status, eng::NavPathStatus::Complete);
  ASSERT_TRUE(snap.calculate_path({0, 0, -5}, {0, 0, 5}, path));
  EXPECT_EQ(path.status, eng::NavPathStatus::Partial);  // the wall's other side
  EXPECT_FALSE(snap.calculate_path({40, 0, 0}, {0, 0, 5}, path));  // not near the mesh
}

}  // namespace
