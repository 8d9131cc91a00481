// Many colliders coming or going at once: a scene cleared or built, part of
// a world destroyed at the end of a frame. They must find and end the same
// pairs as colliders taken one at a time.
#include "engine/physics/physics.hpp"
#include "tests/support/fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using eng::Vec3;

namespace {

// Writes each event its object hears into a log that outlives the objects.
struct EventLog : eng::Behaviour {
  std::vector<std::string>* out = nullptr;
  void note(const char* what, const eng::GameObject& other) {
    out->push_back(game_object().name + " " + what + " " + other.name);
  }
  void on_trigger_enter(eng::Collider& c) override { note("enter", c.game_object()); }
  void on_trigger_exit(eng::Collider& c) override { note("exit", c.game_object()); }
  void on_collision_enter(const eng::Collision& c) override { note("hit", *c.game_object); }
  void on_collision_exit(const eng::Collision& c) override { note("unhit", *c.game_object); }
};

// Where a behaviour woken in a load finds the ground under it.
struct GroundProbe : eng::Behaviour {
  std::string found;
  void awake() override {
    eng::RaycastHit hit;
    if (world().service<eng::PhysicsWorld>()->raycast(transform().position(), {0, -1, 0}, 50.0f, eng::kAllLayers, hit))
      found = hit.collider->game_object().name;
  }
};

// A world of its own, with a site: ground, and n trigger volumes each with a
// post standing in it, and a ball resting on the ground inside the first.
struct Site {
  std::vector<std::string> log;  // outlives the world, whose end ends the pairs too
  eng::World world;
  eng::PhysicsWorld& physics = world.add_service<eng::PhysicsWorld>(world);

  Site() { world.set_frame_duration(0.02f); }

  eng::GameObject* object(const std::string& name, eng::GameObject* root, Vec3 at) {
    eng::GameObject* o = world.create_object(name, root ? &root->transform() : nullptr);
    o->transform().set_position(at);
    o->add_component<EventLog>()->out = &log;
    return o;
  }

  // Under `root` when given; `prefix` names the objects; rows at z.
  void build(int n, eng::GameObject* root = nullptr, const std::string& prefix = "", float z = 0.0f) {
    eng::GameObject* ground = object(prefix + "ground", root, {0, -0.5f, z});
    ground->add_component<eng::BoxCollider>()->size = {400, 1, 400};
    for (int i = 0; i < n; ++i) {
      // Clear of the ground, which would meet the volumes too.
      const Vec3 at(static_cast<float>(i % 30) * 6.0f, 1.5f, z + static_cast<float>(i / 30) * 6.0f);
      eng::GameObject* v = object(prefix + "v" + std::to_string(i), root, at);
      auto* box = v->add_component<eng::BoxCollider>();
      box->size = {2, 2, 2};
      box->is_trigger = true;
      eng::GameObject* p = object(prefix + "p" + std::to_string(i), root, at + Vec3(0.5f, 0.5f, 0));
      p->add_component<eng::BoxCollider>()->size = {0.5f, 1, 0.5f};
    }
    eng::GameObject* ball = object(prefix + "ball", root, {-0.5f, 0.49f, z});
    ball->add_component<eng::SphereCollider>()->radius = 0.5f;
    ball->add_component<eng::Rigidbody>();
  }

  void build_loaded(int n) {
    eng::World::Batch load(world);
    build(n);
  }
};

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct SizeCase {
  int volumes;
  const char* what;
};
std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.what; }

// A few colliders go into the broad phase one by one; many as one tree.
const SizeCase kSizes[] = {{10, "a few"}, {150, "many"}};

class BulkSizes : public test::WorldFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(BulkSizes, ALoadFindsOnItsFirstStepWhatObjectsMadeOneByOneFind) {
  const int n = GetParam().volumes;
  Site one_by_one, loaded;
  one_by_one.build(n);
  loaded.build_loaded(n);
  one_by_one.world.step_frames(1);
  loaded.world.step_frames(1);
  // Every volume with its post, the ball in the first volume, and on the ground.
  EXPECT_EQ(loaded.physics.stats().trigger_pairs, static_cast<std::size_t>(n + 1));
  EXPECT_EQ(loaded.physics.stats().collision_pairs, 1u);
  EXPECT_EQ(loaded.log, one_by_one.log);
  EXPECT_EQ(loaded.log.size(), static_cast<std::size_t>(2 * (n + 1) + 2));
}

TEST_P(BulkSizes, ClearedWhilePairsOverlapTheyEndWithTheExitsOfObjectsDestroyedOneByOne) {
  const int n = GetParam().volumes;
  Site cleared, one_by_one;
  for (Site* s : {&cleared, &one_by_one}) {
    s->build_loaded(n);
    s->world.step_frames(2);
    s->log.clear();
  }
  cleared.world.clear_objects();
  // One object at a time, in the same order, a frame each.
  std::vector<eng::GameObject*> roots(one_by_one.world.objects().begin(), one_by_one.world.objects().end());
  for (eng::GameObject* o : roots) {
    one_by_one.world.destroy(o);
    one_by_one.world.step_frames(1);
  }
  EXPECT_EQ(cleared.log, one_by_one.log);
  EXPECT_EQ(cleared.log.size(), static_cast<std::size_t>(n + 2));  // one exit per pair: the other side is gone
  cleared.world.step_frames(1);
  EXPECT_EQ(cleared.physics.stats().colliders, 0u);
  EXPECT_EQ(cleared.physics.stats().trigger_pairs, 0u);
  EXPECT_EQ(cleared.physics.stats().collision_pairs, 0u);
  EXPECT_EQ(cleared.world.errors_reported(), 0u);
}

TEST_P(BulkSizes, AReloadFindsEveryPairOnItsFirstStep) {
  const int n = GetParam().volumes;
  Site s;
  s.build_loaded(n);
  s.world.step_frames(1);
  const std::vector<std::string> first_load = s.log;
  s.world.step_frames(2);
  for (int reload = 0; reload < 2; ++reload) {
    SCOPED_TRACE(reload);
    s.world.clear_objects();
    s.log.clear();
    s.build_loaded(n);
    s.world.step_frames(1);
    EXPECT_EQ(sorted(s.log), sorted(first_load));
    EXPECT_EQ(s.physics.stats().trigger_pairs, static_cast<std::size_t>(n + 1));
    EXPECT_EQ(s.physics.stats().colliders, static_cast<std::size_t>(2 * n + 2));
  }
  // The reloaded site works as a fresh one: a post taken out of its volume leaves it.
  eng::GameObject* post = s.world.find("p0");
  ASSERT_NE(post, nullptr);
  s.log.clear();
  post->transform().set_position({0.5f, 2.0f, 300.0f});
  s.world.step_frames(1);
  EXPECT_EQ(sorted(s.log), (std::vector<std::string>{"p0 exit v0", "v0 exit p0"}));
}

TEST_P(BulkSizes, ALoadBesideAnEarlierOneFindsThePairsAcrossThem) {
  // The volumes come in one load and have stood for a while; their posts
  // come in a second one.
  const int n = GetParam().volumes;
  Site s;
  std::vector<Vec3> spots;
  {
    eng::World::Batch load(s.world);
    for (int i = 0; i < n; ++i) {
      spots.emplace_back(static_cast<float>(i % 30) * 6.0f, 1.5f, static_cast<float>(i / 30) * 6.0f);
      auto* box = s.object("v" + std::to_string(i), nullptr, spots.back())->add_component<eng::BoxCollider>();
      box->size = {2, 2, 2};
      box->is_trigger = true;
    }
  }
  s.world.step_frames(3);
  EXPECT_EQ(s.physics.stats().trigger_pairs, 0u);
  {
    eng::World::Batch load(s.world);
    for (int i = 0; i < n; ++i)
      s.object("p" + std::to_string(i), nullptr, spots[static_cast<std::size_t>(i)] + Vec3(0.5f, 0.5f, 0))
          ->add_component<eng::BoxCollider>()
          ->size = {0.5f, 1, 0.5f};
  }
  s.world.step_frames(1);
  EXPECT_EQ(s.physics.stats().trigger_pairs, static_cast<std::size_t>(n));
  EXPECT_EQ(s.log.size(), static_cast<std::size_t>(2 * n));
}

INSTANTIATE_TEST_SUITE_P(Physics, BulkSizes, ::testing::ValuesIn(kSizes));

TEST(BulkTest, PartOfAWorldDestroyedTogetherLeavesTheRestsPairsAndBoxesInPlace) {
  // Enough going (two thirds of the colliders) that the broad phase's tree is
  // built again from what is left, and few enough (a sixth) that it is not.
  for (const int going : {100, 10}) {
    SCOPED_TRACE(going);
    Site s;
    eng::GameObject* a = s.world.create_object("a");
    eng::GameObject* b = s.world.create_object("b");
    {
      eng::World::Batch load(s.world);
      s.build(going, a, "a", 0.0f);
      s.build(50, b, "b", 1000.0f);
      // One of a's objects stands in one of b's volumes.
      s.object("avisitor", a, {0.5f, 2.2f, 999.3f})->add_component<eng::BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    }
    s.world.step_frames(2);
    EXPECT_EQ(s.physics.stats().trigger_pairs, static_cast<std::size_t>((going + 1) + 51 + 1));
    s.log.clear();
    s.world.destroy(a);
    s.world.step_frames(1);
    // a's objects are switched off together: only b's volume is there to hear.
    EXPECT_EQ(s.log, std::vector<std::string>{"bv0 exit avisitor"});
    s.world.step_frames(2);
    EXPECT_EQ(s.physics.stats().trigger_pairs, 51u);
    EXPECT_EQ(s.physics.stats().collision_pairs, 1u);
    EXPECT_EQ(s.physics.stats().colliders, 102u);
    // b's boxes are where they were: found by rays, and a post leaving its volume ends its pair.
    eng::RaycastHit hit;
    ASSERT_TRUE(s.physics.raycast({30.5f, 5, 1000}, {0, -1, 0}, 10.0f, eng::kDefaultRaycastLayers, hit));
    EXPECT_EQ(hit.collider->game_object().name, "bp5");
    EXPECT_FALSE(s.physics.raycast({30.5f, 5, 0}, {0, -1, 0}, 10.0f, eng::kDefaultRaycastLayers, hit));
    s.log.clear();
    s.world.find("b/bp7")->transform().set_position({42.5f, 2.0f, 980.0f});
    s.world.step_frames(1);
    EXPECT_EQ(sorted(s.log), (std::vector<std::string>{"bp7 exit bv7", "bv7 exit bp7"}));
    EXPECT_EQ(s.world.errors_reported(), 0u);
  }
}

TEST(BulkTest, AGroundTakenFromUnderManyBallsEndsEachContactAndTheyLandOnTheNext) {
  // Each way a collider leaves: switched off, and destroyed at the end of a frame.
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "switched off");
    Site s;
    constexpr int kBalls = 100;
    eng::GameObject* upper = s.object("upper", nullptr, {0, -0.5f, 0});
    upper->add_component<eng::BoxCollider>()->size = {100, 1, 100};
    s.object("lower", nullptr, {0, -5.5f, 0})->add_component<eng::BoxCollider>()->size = {100, 1, 100};
    for (int i = 0; i < kBalls; ++i) {
      eng::GameObject* b = s.object("b" + std::to_string(i), nullptr,
                                    {static_cast<float>(i % 10) * 2.0f, 0.49f, static_cast<float>(i / 10) * 2.0f});
      b->add_component<eng::SphereCollider>()->radius = 0.5f;
      b->add_component<eng::Rigidbody>();
    }
    s.world.step_frames(3);
    auto count = [&](const std::string& what) {
      return std::count_if(s.log.begin(), s.log.end(), [&](const std::string& l) {
        return l[0] == 'b' && l.substr(l.find(' ') + 1) == what;
      });
    };
    EXPECT_EQ(count("hit upper"), kBalls);
    if (destroy) s.world.destroy(upper);
    else upper->get_component<eng::Collider>()->set_enabled(false);
    s.world.step_frames(1);
    EXPECT_EQ(count("unhit upper"), kBalls);
    s.world.step_frames(60);
    EXPECT_EQ(count("hit lower"), kBalls);
    EXPECT_EQ(s.physics.stats().collision_pairs, static_cast<std::size_t>(kBalls));
    EXPECT_EQ(s.world.errors_reported(), 0u);
  }
}

TEST(BulkTest, ABehaviourWokenInALoadFindsTheCollidersWokenBeforeIt) {
  // Before it in the load: many colliders (put in as one tree) and the ground
  // it stands over; after it: a box on top, not yet woken when it looks.
  Site s;
  {
    eng::World::Batch load(s.world);
    s.build(100);
    eng::GameObject* probe = s.world.create_object("probe");
    probe->transform().set_position({150, 2, 50});
    probe->add_component<GroundProbe>();
    eng::GameObject* roof = s.world.create_object("roof");
    roof->transform().set_position({150, 1, 50});
    roof->add_component<eng::BoxCollider>()->size = {1, 0.2f, 1};
  }
  EXPECT_EQ(s.world.find("probe")->get_component<GroundProbe>()->found, "ground");
  s.world.step_frames(1);
  EXPECT_EQ(s.physics.stats().trigger_pairs, 101u);
  eng::RaycastHit hit;
  ASSERT_TRUE(s.physics.raycast({150, 2, 50}, {0, -1, 0}, 50.0f, eng::kAllLayers, hit));
  EXPECT_EQ(hit.collider->game_object().name, "roof");
}

TEST(BulkTest, AColliderGivenABodyOfItsOwnNoLongerReportsToTheBodyItRodeOn) {
  Site s;
  eng::GameObject* cart = s.object("cart", nullptr, {0, 1, 0});
  auto* carried = cart->add_component<eng::Rigidbody>();
  carried->is_kinematic = true;
  eng::GameObject* crate = s.object("crate", cart, {0, 1, 0});
  crate->add_component<eng::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  s.world.step_frames(1);
  EXPECT_EQ(crate->get_component<eng::Collider>()->attached_rigidbody(), carried);
  auto* own = crate->add_component<eng::Rigidbody>();
  own->is_kinematic = true;
  EXPECT_EQ(crate->get_component<eng::Collider>()->attached_rigidbody(), own);
  eng::GameObject* volume = s.object("volume", nullptr, {0, 1, 0});
  auto* box = volume->add_component<eng::BoxCollider>();
  box->size = {2, 2, 2};
  box->is_trigger = true;
  s.world.step_frames(1);
  EXPECT_EQ(s.log, (std::vector<std::string>{"crate enter volume", "volume enter crate"}));
}

}  // namespace
