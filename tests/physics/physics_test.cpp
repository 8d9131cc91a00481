#include "engine/physics/physics.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

using eng::Vec3;

namespace {

// Fixed steps seen so far, shared by the recorders of one test (the physics
// step runs after the fixed updates, so inside an event this is its number).
int g_step = 0;

struct StepCounter : eng::Behaviour {
  void fixed_update() override { ++g_step; }
};

// Writes down every physics event its object gets.
struct Recorder : eng::Behaviour {
  struct Entry {
    std::string what;
    std::string other;  // the other collider's object
    std::string tag;    // and its tag
    int step;
    eng::Collision collision;
  };
  std::vector<Entry> entries;
  std::function<void(const std::string&, eng::Collider&)> on_event;

  void note(const std::string& what, eng::Collider& c, const eng::Collision* col = nullptr) {
    entries.push_back({what, c.game_object().name, c.game_object().tag().name(), g_step, col ? *col : eng::Collision{}});
    if (on_event) on_event(what, c);
  }
  void on_trigger_enter(eng::Collider& c) override { note("enter", c); }
  void on_trigger_stay(eng::Collider& c) override { note("stay", c); }
  void on_trigger_exit(eng::Collider& c) override { note("exit", c); }
  void on_collision_enter(const eng::Collision& c) override { note("hit", *c.collider, &c); }
  void on_collision_exit(const eng::Collision& c) override { note("unhit", *c.collider, &c); }

  int count(const std::string& what) const {
    int n = 0;
    for (const Entry& e : entries) n += e.what == what;
    return n;
  }
  int first(const std::string& what) const {
    for (const Entry& e : entries)
      if (e.what == what) return e.step;
    return -1;
  }
  int last(const std::string& what) const {
    int s = -1;
    for (const Entry& e : entries)
      if (e.what == what) s = e.step;
    return s;
  }
  std::string sequence() const {
    std::string s;
    for (const Entry& e : entries) {
      if (e.what == "stay") continue;
      if (!s.empty()) s += ' ';
      s += e.what;
    }
    return s;
  }
};

class PhysicsTest : public test::WorldFixture {
 protected:
  PhysicsTest() : physics(world.add_service<eng::PhysicsWorld>(world)) {
    world.set_frame_duration(0.02f);  // one fixed step per frame
    g_step = 0;
    make("clock")->add_component<StepCounter>();
  }

  // A trigger box tagged "CP" with a recorder.
  Recorder* make_volume(const std::string& name, Vec3 pos, Vec3 size) {
    eng::GameObject* o = make(name);
    o->set_tag("CP");
    o->transform().set_position(pos);
    auto* box = o->add_component<eng::BoxCollider>();
    box->size = size;
    box->is_trigger = true;
    return o->add_component<Recorder>();
  }

  eng::GameObject* make_ground(float y = 0.0f) {
    eng::GameObject* g = make("ground");
    g->transform().set_position({0, y - 0.5f, 0});
    g->add_component<eng::BoxCollider>()->size = {200, 1, 200};
    return g;
  }

  eng::PhysicsWorld& physics;
};

// --- Trigger timing --------------------------------------------------------------

// A sphere of radius 0.5 at x = -5.05 moving at 5 m/s (0.1 per step) crosses a
// box trigger whose faces are at x = -1 and x = 1. It touches the near face
// when its centre passes -1.5: after step 36 (x = -1.45; at step 35 it is at
// -1.55). It leaves when its centre passes 1.5: after step 66 (x = 1.55).
constexpr int kEnterStep = 36;
constexpr int kExitStep = 66;

TEST_F(PhysicsTest, BodyCrossingAVolumeEntersStaysAndExitsAtTheStepsItCrossesTheFaces) {
  Recorder* volume = make_volume("checkpoint", {0, 0, 0}, {2, 2, 2});
  eng::GameObject* ball = make("ball");
  ball->set_tag("Player");
  ball->transform().set_position({-5.05f, 0, 0});
  ball->add_component<eng::SphereCollider>()->radius = 0.5f;
  auto* rb = ball->add_component<eng::Rigidbody>();
  rb->use_gravity = false;
  rb->set_velocity({5, 0, 0});
  Recorder* visitor = ball->add_component<Recorder>();

  frames(80);

  for (Recorder* r : {volume, visitor}) {
    SCOPED_TRACE(r->game_object().name);
    EXPECT_EQ(r->sequence(), "enter exit");
    EXPECT_EQ(r->first("enter"), kEnterStep);
    EXPECT_EQ(r->first("stay"), kEnterStep + 1);
    EXPECT_EQ(r->last("stay"), kExitStep - 1);
    EXPECT_EQ(r->count("stay"), kExitStep - kEnterStep - 1);
    EXPECT_EQ(r->first("exit"), kExitStep);
  }
  // Each side sees the other's object and tag.
  EXPECT_EQ(volume->entries.front().other, "ball");
  EXPECT_EQ(volume->entries.front().tag, "Player");
  EXPECT_EQ(visitor->entries.front().other, "checkpoint");
  EXPECT_EQ(visitor->entries.front().tag, "CP");
  EXPECT_NEAR(ball->transform().position().x, -5.05f + 0.1f * 80, 1e-3f);
}

// Objects moved by code enter triggers just as simulated bodies do.
struct CodeMover : eng::Behaviour {
  enum class How { Transform, Kinematic, Controller } how = How::Transform;
  Vec3 per_step{0.1f, 0, 0};
  void fixed_update() override {
    switch (how) {
      case How::Transform: transform().set_position(transform().position() + per_step); break;
      case How::Kinematic: get_component<eng::Rigidbody>()->move_position(transform().position() + per_step); break;
      case How::Controller: get_component<eng::CharacterController>()->move(per_step); break;
    }
  }
};

struct MovedCase {
  const char* name;
  CodeMover::How how;
};
// Shown by its name in test listings and failures (not as its bytes).
inline void PrintTo(const MovedCase& c, std::ostream* os) { *os << c.name; }

class MovedByCode : public PhysicsTest, public ::testing::WithParamInterface<MovedCase> {};

TEST_P(MovedByCode, EntersAndLeavesTriggersAtTheExpectedSteps) {
  Recorder* volume = make_volume("volume", {0, 1, 0}, {2, 4, 2});
  eng::GameObject* mover = make("mover");
  mover->set_tag("Player");
  Recorder* visitor = mover->add_component<Recorder>();
  switch (GetParam().how) {
    case CodeMover::How::Transform:
      mover->transform().set_position({-5.05f, 1, 0});
      mover->add_component<eng::SphereCollider>()->radius = 0.5f;
      break;
    case CodeMover::How::Kinematic: {
      mover->transform().set_position({-5.05f, 1, 0});
      mover->add_component<eng::SphereCollider>()->radius = 0.5f;
      mover->add_component<eng::Rigidbody>()->is_kinematic = true;
      break;
    }
    case CodeMover::How::Controller: {
      mover->transform().set_position({-5.05f, 0, 0});  // capsule from y 0 to 2, radius 0.5
      mover->add_component<eng::CharacterController>();
      break;
    }
  }
  mover->add_component<CodeMover>()->how = GetParam().how;

  frames(80);

  for (Recorder* r : {volume, visitor}) {
    SCOPED_TRACE(r->game_object().name);
    EXPECT_EQ(r->sequence(), "enter exit");
    EXPECT_EQ(r->first("enter"), kEnterStep);
    EXPECT_EQ(r->first("exit"), kExitStep);
    EXPECT_EQ(r->count("stay"), kExitStep - kEnterStep - 1);
  }
  EXPECT_EQ(volume->entries.front().tag, "Player");
  EXPECT_EQ(visitor->entries.front().tag, "CP");
}

INSTANTIATE_TEST_SUITE_P(Physics, MovedByCode,
                         ::testing::Values(MovedCase{"PlainCollider", CodeMover::How::Transform},
                                           MovedCase{"KinematicBody", CodeMover::How::Kinematic},
                                           MovedCase{"CharacterController", CodeMover::How::Controller}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TwoStaticCollidersAndTwoTriggersNeverMakeEvents) {
  // Overlapping from the start and never moved.
  eng::GameObject* a = make("a");
  a->add_component<eng::BoxCollider>();
  Recorder* ra = a->add_component<Recorder>();
  eng::GameObject* b = make("b");
  b->transform().set_position({0.5f, 0, 0});
  b->add_component<eng::BoxCollider>();
  Recorder* rb = b->add_component<Recorder>();
  Recorder* t1 = make_volume("t1", {0, 3, 0}, {2, 2, 2});
  Recorder* t2 = make_volume("t2", {0.5f, 3, 0}, {2, 2, 2});
  frames(5);
  for (Recorder* r : {ra, rb, t1, t2}) EXPECT_TRUE(r->entries.empty()) << r->game_object().name;
  EXPECT_EQ(physics.stats().trigger_pairs, 0u);
  EXPECT_EQ(physics.stats().collision_pairs, 0u);
}

TEST_F(PhysicsTest, StaticTriggerAndStaticColliderOverlappingFromTheStartEnterOnce) {
  Recorder* volume = make_volume("volume", {0, 0, 0}, {2, 2, 2});
  eng::GameObject* post = make("post");
  post->add_component<eng::BoxCollider>();
  frames(10);
  EXPECT_EQ(volume->sequence(), "enter");
  EXPECT_EQ(volume->first("enter"), 1);
  EXPECT_EQ(volume->count("stay"), 9);
  // Neither moves: after the first test the pair reuses its result.
  EXPECT_EQ(physics.stats().trigger_tests, 0u);
}

// --- Leaving volumes without moving ---------------------------------------------------

struct LeaveCase {
  const char* name;
  std::function<void(eng::World&, eng::GameObject& visitor)> leave;
  std::function<void(eng::World&, eng::GameObject& visitor)> come_back;  // null: cannot come back
};
// Shown by its name in test listings and failures (not as its bytes).
inline void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingInside : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

// Disabling or deactivating a collider inside a volume, or destroying it, ends
// its pairs at once: the other side gets its exit then (for destruction, at
// the end of the frame, when the object goes). Coming back enters again at
// the next step.
TEST_P(LeavingInside, EndsThePairWithAnExitOnTheOtherSide) {
  Recorder* volume = make_volume("volume", {0, 0, 0}, {4, 4, 4});
  eng::GameObject* visitor = make("visitor");
  visitor->add_component<eng::SphereCollider>();
  Recorder* own = visitor->add_component<Recorder>();
  frames(3);
  ASSERT_EQ(volume->sequence(), "enter");
  ASSERT_EQ(volume->count("stay"), 2);

  GetParam().leave(world, *visitor);
  EXPECT_EQ(volume->sequence(), "enter exit") << "the exit comes when the collider leaves";
  const int stays = volume->count("stay");
  frames(3);
  EXPECT_EQ(volume->sequence(), "enter exit");
  EXPECT_EQ(volume->count("stay"), stays) << "no stay after the exit";
  EXPECT_EQ(physics.stats().trigger_pairs, 0u);

  if (GetParam().come_back) {
    GetParam().come_back(world, *visitor);
    frames(2);
    EXPECT_EQ(volume->sequence(), "enter exit enter");
    EXPECT_EQ(volume->count("stay"), stays + 1);
    EXPECT_EQ(own->count("enter"), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, LeavingInside,
    ::testing::Values(
        LeaveCase{"DisableCollider",
                  [](eng::World&, eng::GameObject& v) { v.get_component<eng::Collider>()->set_enabled(false); },
                  [](eng::World&, eng::GameObject& v) { v.get_component<eng::Collider>()->set_enabled(true); }},
        LeaveCase{"DeactivateObject", [](eng::World&, eng::GameObject& v) { v.set_active(false); },
                  [](eng::World&, eng::GameObject& v) { v.set_active(true); }},
        LeaveCase{"DestroyObject",
                  [](eng::World& w, eng::GameObject& v) {
                    w.destroy(&v);
                    w.step();
                  },
                  nullptr},
        LeaveCase{"DestroyCollider",
                  [](eng::World& w, eng::GameObject& v) {
                    w.destroy(v.get_component<eng::Collider>());
                    w.step();
                  },
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DeactivatingTheVolumeSendsTheVisitorItsExit) {
  Recorder* volume = make_volume("volume", {0, 0, 0}, {4, 4, 4});
  eng::GameObject* visitor = make("visitor");
  visitor->add_component<eng::SphereCollider>();
  Recorder* own = visitor->add_component<Recorder>();
  frames(2);
  volume->game_object().set_active(false);
  EXPECT_EQ(own->sequence(), "enter exit");
  EXPECT_EQ(volume->sequence(), "enter") << "an inactive object hears nothing";
  volume->game_object().set_active(true);
  frames(1);
  EXPECT_EQ(own->sequence(), "enter exit enter");
  EXPECT_EQ(volume->sequence(), "enter enter");
}

// --- Changes made inside callbacks -----------------------------------------------------

TEST_F(PhysicsTest, CallbacksMayDestroyDeactivateDisableAndMoveWhatTheyTouch) {
  // Four visitors enter one volume in the same step; its callback reacts to
  // each differently, the last by switching the volume off. Every exit must
  // match an enter, and nothing is lost.
  Recorder* volume = make_volume("volume", {0, 0, 0}, {4, 4, 4});
  std::vector<Recorder*> visitors;
  for (const char* name : {"destroy", "deactivate", "move", "disable"}) {
    eng::GameObject* v = make(name);
    v->transform().set_position({0, 10, 0});
    v->add_component<eng::SphereCollider>()->radius = 0.25f;
    visitors.push_back(v->add_component<Recorder>());
  }
  volume->on_event = [&](const std::string& what, eng::Collider& c) {
    if (what != "enter") return;
    eng::GameObject& o = c.game_object();
    if (o.name == "destroy") world.destroy(&o);
    if (o.name == "deactivate") o.set_active(false);
    if (o.name == "disable") {
      c.set_enabled(false);
      volume->get_component<eng::Collider>()->set_enabled(false);  // and its own volume
    }
    if (o.name == "move") o.transform().set_position({50, 0, 0});
  };
  frames(1);
  for (Recorder* v : visitors) v->transform().set_position({0, 0, 0});
  frames(3);

  EXPECT_EQ(volume->count("enter"), 4);
  EXPECT_EQ(volume->count("exit"), 4);
  // The survivors saw a matching pair.
  for (std::size_t i = 1; i < visitors.size(); ++i) {  // the first one is gone
    SCOPED_TRACE(visitors[i]->game_object().name);
    EXPECT_EQ(visitors[i]->count("enter"), visitors[i]->count("exit"));
  }
  EXPECT_EQ(physics.stats().trigger_pairs, 0u);
  EXPECT_EQ(world.errors_reported(), 0u);
}

TEST_F(PhysicsTest, BehavioursComingAndGoingDuringAnOverlapHearWhatFollows) {
  // A pair keeps its list of listeners; behaviours added to either object
  // later (also by a callback) hear the next events, destroyed ones none.
  Recorder* first = make_volume("volume", {0, 0, 0}, {4, 4, 4});
  eng::GameObject& volume = first->game_object();
  eng::GameObject* visitor = make("visitor");
  visitor->add_component<eng::SphereCollider>()->radius = 0.25f;
  frames(2);
  ASSERT_EQ(first->sequence(), "enter");
  Recorder* second = volume.add_component<Recorder>();
  Recorder* added_by_callback = nullptr;
  second->on_event = [&](const std::string& what, eng::Collider&) {
    if (what == "stay" && !added_by_callback) added_by_callback = volume.add_component<Recorder>();
  };
  frames(1);
  EXPECT_EQ(second->count("stay"), 1);
  ASSERT_NE(added_by_callback, nullptr);
  EXPECT_EQ(added_by_callback->count("stay"), 1) << "one added by a callback is called in the same delivery";
  world.destroy(first);
  frames(2);
  EXPECT_EQ(second->count("stay"), 3);
  visitor->transform().set_position({20, 0, 0});
  frames(1);
  EXPECT_EQ(second->sequence(), "exit");
  EXPECT_EQ(added_by_callback->sequence(), "exit");
}

struct Thrower : eng::Behaviour {
  eng::Ref<eng::GameObject> missing;
  void on_trigger_enter(eng::Collider&) override { missing->set_active(false); }
};

TEST_F(PhysicsTest, AMissingReferenceEndsOnlyThatCallback) {
  Recorder* volume = make_volume("volume", {0, 0, 0}, {4, 4, 4});
  volume->game_object().add_component<Thrower>();
  Recorder* after = volume->game_object().add_component<Recorder>();
  make("visitor")->add_component<eng::SphereCollider>();
  frames(2);
  EXPECT_EQ(volume->count("enter"), 1);
  EXPECT_EQ(after->count("enter"), 1) << "behaviours after the failing one still get the event";
  EXPECT_EQ(world.errors_reported(), 1u);
  EXPECT_TRUE(log.contains("on_trigger_enter"));
}

// --- Many fixed pairs ---------------------------------------------------------------------

// A row of volumes, each with a post standing in it, none of them ever moved
// unless a test says so. Stays of one step are written to a shared log.
struct PostRow {
  std::vector<Recorder*> volumes;
  std::vector<eng::GameObject*> posts;
  std::vector<std::pair<int, std::string>> stays;  // (step, volume)
};

class FixedPairs : public PhysicsTest {
 protected:
  PostRow row(int n) {
    PostRow r;
    for (int i = 0; i < n; ++i) {
      const float x = static_cast<float>(i % 20) * 5.0f, z = static_cast<float>(i / 20) * 5.0f;
      r.volumes.push_back(make_volume("v" + std::to_string(i), {x, 0, z}, {2, 2, 2}));
      eng::GameObject* post = make("p" + std::to_string(i));
      post->transform().set_position({x + 0.5f, 0, z});
      post->add_component<eng::BoxCollider>()->size = {0.5f, 3, 0.5f};
      r.posts.push_back(post);
    }
    return r;
  }
  void log_stays(PostRow& r) {
    for (Recorder* v : r.volumes)
      v->on_event = [&r, v](const std::string& what, eng::Collider&) {
        if (what == "stay") r.stays.emplace_back(g_step, v->game_object().name);
      };
  }
  std::vector<std::string> stays_at(const PostRow& r, int step) const {
    std::vector<std::string> out;
    for (const auto& [s, name] : r.stays)
      if (s == step) out.push_back(name);
    return out;
  }
};

TEST_F(FixedPairs, AddedInOneLoadTheyAllEnterAtTheFirstStepAndStayInTheSameOrderEachStep) {
  // Enough of them that the broad phase's trees are rebuilt while they come.
  PostRow r = row(300);
  log_stays(r);
  frames(4);
  for (Recorder* v : r.volumes) {
    SCOPED_TRACE(v->game_object().name);
    EXPECT_EQ(v->sequence(), "enter");
    EXPECT_EQ(v->first("enter"), 1);
    EXPECT_EQ(v->count("stay"), 3);
  }
  EXPECT_EQ(stays_at(r, 2).size(), 300u);
  EXPECT_EQ(stays_at(r, 3), stays_at(r, 2));
  EXPECT_EQ(stays_at(r, 4), stays_at(r, 2));
  EXPECT_EQ(physics.stats().trigger_pairs, 300u);
  EXPECT_EQ(physics.stats().trigger_tests, 0u);  // nothing moved since their first test
}

TEST_F(FixedPairs, ASidePutElsewhereByCodeIsTestedAgainAndLeavesAndComesBack) {
  for (const bool move_volume : {false, true}) {
    SCOPED_TRACE(move_volume ? "volume moved" : "post moved");
    PostRow r = row(3);
    frames(2);
    eng::Transform& moved = move_volume ? r.volumes[1]->transform() : r.posts[1]->transform();
    const Vec3 home = moved.position();
    moved.set_position(home + Vec3(0, 0, 2.5f));  // clear of its partner, and of the others
    frames(1);
    EXPECT_EQ(physics.stats().trigger_pairs, 2u);
    frames(2);
    EXPECT_EQ(physics.stats().trigger_tests, 0u);
    moved.set_position(home);
    frames(1);
    EXPECT_EQ(physics.stats().trigger_tests, 1u);  // the pair found again, and only it
    frames(1);
    EXPECT_EQ(r.volumes[1]->sequence(), "enter exit enter");
    for (int i : {0, 2}) EXPECT_EQ(r.volumes[i]->sequence(), "enter");
    EXPECT_EQ(physics.stats().trigger_pairs, 3u);
    for (eng::GameObject* p : r.posts) world.destroy(p);
    for (Recorder* v : r.volumes) world.destroy(&v->game_object());
    frames(1);
  }
}

TEST_F(FixedPairs, TakenOutMidOverlapTheyEndWithAnExitAndTheRestStay) {
  // At step 3, in the first volume's stay: the third post's collider is
  // switched off (its pair comes later in the same delivery) and the first
  // post's own collider too (the pair being delivered). Between frames the
  // fourth post's object is destroyed.
  PostRow r = row(5);
  log_stays(r);
  r.volumes[0]->on_event = [&](const std::string& what, eng::Collider&) {
    if (what != "stay" || g_step != 3) return;
    r.posts[2]->get_component<eng::Collider>()->set_enabled(false);
    r.posts[0]->get_component<eng::Collider>()->set_enabled(false);
  };
  frames(3);
  world.destroy(r.posts[3]);
  frames(3);
  EXPECT_EQ(r.volumes[0]->sequence(), "enter exit");
  EXPECT_EQ(r.volumes[0]->last("stay"), 3);
  EXPECT_EQ(r.volumes[0]->first("exit"), 3);
  EXPECT_EQ(r.volumes[2]->sequence(), "enter exit");
  EXPECT_EQ(r.volumes[2]->last("stay"), 2);  // ended before its turn came at step 3
  EXPECT_EQ(r.volumes[2]->first("exit"), 3);
  EXPECT_EQ(r.volumes[3]->sequence(), "enter exit");
  EXPECT_LE(r.volumes[3]->last("stay"), 4);
  for (int i : {1, 4}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.volumes[i]->sequence(), "enter");
    EXPECT_EQ(r.volumes[i]->count("stay"), 5);
  }
  EXPECT_EQ(physics.stats().trigger_pairs, 2u);
  EXPECT_EQ(world.errors_reported(), 0u);
  // Switched on again, the posts enter again.
  for (int i : {0, 2}) r.posts[i]->get_component<eng::Collider>()->set_enabled(true);
  frames(1);
  EXPECT_EQ(r.volumes[0]->sequence(), "enter exit enter");
  EXPECT_EQ(r.volumes[2]->sequence(), "enter exit enter");
  EXPECT_EQ(physics.stats().trigger_pairs, 4u);
}

TEST_F(FixedPairs, StayCallbacksThatAddListenersOrEndTheirOwnPairAreHeardInOrder) {
  // Volume 0's recorder adds a second one to its object in its stay at step
  // 3 (heard in the same delivery); volume 1's recorder switches its post
  // off in its stay at step 3: the post hears its exit and no stay after it.
  PostRow r = row(2);
  Recorder* post_ear = r.posts[1]->add_component<Recorder>();
  Recorder* added = nullptr;
  r.volumes[0]->on_event = [&](const std::string& what, eng::Collider&) {
    if (what == "stay" && g_step == 3 && !added) added = r.volumes[0]->game_object().add_component<Recorder>();
  };
  r.volumes[1]->on_event = [&](const std::string& what, eng::Collider&) {
    if (what == "stay" && g_step == 3) r.posts[1]->get_component<eng::Collider>()->set_enabled(false);
  };
  frames(4);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->count("stay"), 2);  // at steps 3 and 4
  EXPECT_EQ(added->first("stay"), 3);
  EXPECT_EQ(r.volumes[0]->count("stay"), 3);
  EXPECT_EQ(r.volumes[1]->sequence(), "enter exit");
  std::vector<std::string> heard;
  for (const Recorder::Entry& e : post_ear->entries) heard.push_back(e.what + " " + std::to_string(e.step));
  EXPECT_EQ(heard, (std::vector<std::string>{"enter 1", "stay 2", "exit 3"}));
}

TEST_F(FixedPairs, TenThousandPairsHearTheirEventsInOrderAndChangesMadeByCallbacksAtOnce) {
  // At step 3, in volume 10's stay: volume 5's recorder (heard already) and
  // volume 20's (still to come) are switched off, volume 30's object gets a
  // second recorder (heard in the same delivery) and post 40's collider is
  // switched off (its exit goes out then, and no stay after it). At step 5
  // every hundredth post has been put elsewhere, and at step 6 back.
  constexpr int kN = 10000;
  PostRow r = row(kN);
  std::vector<std::pair<int, std::string>> heard;  // (step, "what volume")
  Recorder* added = nullptr;
  for (Recorder* v : r.volumes)
    v->on_event = [&heard, v](const std::string& what, eng::Collider&) {
      heard.emplace_back(g_step, what + " " + v->game_object().name);
    };
  r.volumes[10]->on_event = [&](const std::string& what, eng::Collider&) {
    heard.emplace_back(g_step, what + " v10");
    if (what != "stay" || g_step != 3) return;
    r.volumes[5]->set_enabled(false);
    r.volumes[20]->set_enabled(false);
    added = r.volumes[30]->game_object().add_component<Recorder>();
    r.posts[40]->get_component<eng::Collider>()->set_enabled(false);
  };
  auto at = [&](int step) {
    std::vector<std::string> out;
    for (const auto& [s, what] : heard)
      if (s == step) out.push_back(what);
    return out;
  };
  auto expected = [&](auto event_of) {
    std::vector<std::string> out;
    for (int i = 0; i < kN; ++i)
      if (const char* what = event_of(i)) out.push_back(std::string(what) + " v" + std::to_string(i));
    return out;
  };
  auto moved = [](int i) { return i % 100 == 99; };
  frames(4);
  for (int i = 0; i < kN; ++i)
    if (moved(i)) r.posts[i]->transform().set_position(r.posts[i]->transform().position() + Vec3(0, 0, 2.5f));
  frames(1);
  for (int i = 0; i < kN; ++i)
    if (moved(i)) r.posts[i]->transform().set_position(r.posts[i]->transform().position() - Vec3(0, 0, 2.5f));
  frames(1);

  EXPECT_EQ(at(1), expected([](int) { return "enter"; }));
  EXPECT_EQ(at(2), expected([](int) { return "stay"; }));
  std::vector<std::string> third = expected([](int i) { return i == 20 || i == 40 ? nullptr : "stay"; });
  third.insert(third.begin() + 11, "exit v40");  // right after volume 10's stay, where the post went
  EXPECT_EQ(at(3), third);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->first("stay"), 3);
  const auto off = [](int i) { return i == 5 || i == 20 || i == 40; };
  EXPECT_EQ(at(4), expected([&](int i) { return off(i) ? nullptr : "stay"; }));
  EXPECT_EQ(at(5), expected([&](int i) { return off(i) ? nullptr : moved(i) ? "exit" : "stay"; }));
  EXPECT_EQ(at(6), expected([&](int i) { return off(i) ? nullptr : moved(i) ? "enter" : "stay"; }));
  EXPECT_EQ(added->count("stay"), 4);  // steps 3 to 6
  EXPECT_EQ(physics.stats().trigger_pairs, static_cast<std::size_t>(kN - 1));
}

// --- Collisions -----------------------------------------------------------------------

TEST_F(PhysicsTest, FallingBoxHitsTheGroundOnBothSidesWithContactData) {
  eng::GameObject* ground = make_ground();
  Recorder* g = ground->add_component<Recorder>();
  eng::GameObject* crate = make("crate");
  crate->transform().set_position({0, 3, 0});
  crate->add_component<eng::BoxCollider>();
  crate->add_component<eng::Rigidbody>();
  Recorder* c = crate->add_component<Recorder>();
  seconds(3.5f);

  ASSERT_EQ(c->count("hit"), 1);
  ASSERT_EQ(g->count("hit"), 1);
  EXPECT_EQ(c->count("stay"), 0) << "collisions have no stay";
  const eng::Collision& on_crate = c->entries.front().collision;
  EXPECT_EQ(on_crate.game_object, ground);
  EXPECT_EQ(on_crate.this_collider, crate->get_component<eng::Collider>());
  EXPECT_GT(on_crate.normal.y, 0.9f) << "from the ground towards the crate";
  EXPECT_LT(on_crate.relative_velocity.y, -5.0f) << "fell about 2.5 m";
  EXPECT_NEAR(on_crate.point.y, 0.0f, 0.1f) << "where it struck (within one step of penetration)";
  const eng::Collision& on_ground = g->entries.front().collision;
  EXPECT_EQ(on_ground.rigidbody, crate->get_component<eng::Rigidbody>());
  EXPECT_LT(on_ground.normal.y, -0.9f);
  EXPECT_GT(on_ground.relative_velocity.y, 5.0f);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "rests on the ground";
  EXPECT_TRUE(crate->get_component<eng::Rigidbody>()->is_sleeping()) << "and falls asleep there";

  // Lifted off by code: the contact ends.
  crate->transform().set_position({0, 5, 0});
  frames(1);
  EXPECT_EQ(c->sequence(), "hit unhit");
  EXPECT_EQ(g->sequence(), "hit unhit");
}

TEST_F(PhysicsTest, ChildCollidersReportToTheirObjectAndTheBodysObject) {
  eng::GameObject* car = make("car");
  car->transform().set_position({-5.05f, 0, 0});
  auto* rb = car->add_component<eng::Rigidbody>();
  rb->use_gravity = false;
  car->add_component<eng::BoxCollider>();
  Recorder* on_car = car->add_component<Recorder>();
  eng::GameObject* bumper = make("bumper", car);
  bumper->transform().set_local_position({0, 3, 0});  // above the volume's reach of the car box
  bumper->add_component<eng::SphereCollider>()->radius = 0.5f;
  Recorder* on_bumper = bumper->add_component<Recorder>();
  Recorder* volume = make_volume("volume", {0, 3, 0}, {2, 2, 2});
  rb->set_velocity({5, 0, 0});
  frames(80);

  EXPECT_EQ(bumper->get_component<eng::Collider>()->attached_rigidbody(), rb);
  EXPECT_EQ(volume->sequence(), "enter exit");
  EXPECT_EQ(volume->entries.front().other, "bumper");
  EXPECT_EQ(on_bumper->sequence(), "enter exit");
  EXPECT_EQ(on_car->sequence(), "enter exit") << "the body's object hears its parts";
  EXPECT_EQ(on_car->first("enter"), kEnterStep) << "the child follows the body within the same step";
  EXPECT_EQ(on_car->first("exit"), kExitStep);
}

TEST_F(PhysicsTest, ShapeFieldsChangedAfterAddingTakeEffectAtTheNextStep) {
  Recorder* volume = make_volume("volume", {0, 0, 0}, {1, 1, 1});
  eng::GameObject* visitor = make("visitor");
  visitor->transform().set_position({3, 0, 0});
  auto* box = visitor->add_component<eng::BoxCollider>();
  frames(2);
  EXPECT_EQ(volume->count("enter"), 0);
  box->size = {6, 1, 1};  // now reaches the volume
  frames(1);
  EXPECT_EQ(volume->sequence(), "enter");
  box->is_trigger = true;  // two triggers never pair
  frames(1);
  EXPECT_EQ(volume->sequence(), "enter exit");
  EXPECT_NEAR(box->bounds().size().x, 6.0f, 1e-3f);
  visitor->transform().set_local_scale({0.1f, 1, 1});
  box->is_trigger = false;
  frames(1);
  EXPECT_NEAR(box->bounds().size().x, 0.6f, 1e-3f) << "the object's scale applies";
  EXPECT_EQ(volume->sequence(), "enter exit") << "too small to reach it now";
}

TEST_F(PhysicsTest, ShapeFieldsWrittenByNameOrInPlaceTakeEffectAtTheNextStep) {
  // A scene or a designer tool writes fields through the class registry;
  // code may change a field in place. Neither is missed, although the step
  // no longer looks at colliders nobody wrote to.
  eng::register_physics_classes();
  Recorder* volume = make_volume("volume", {0, 0, 0}, {1, 1, 1});
  eng::GameObject* visitor = make("visitor");
  visitor->transform().set_position({3, 0, 0});
  auto* box = visitor->add_component<eng::BoxCollider>();
  frames(2);
  const eng::ClassInfo* info = eng::Registry::global().find("BoxCollider");
  ASSERT_NE(info, nullptr);
  const eng::FieldInfo* size = info->field("size");
  ASSERT_NE(size, nullptr);
  *static_cast<eng::Vec3*>(size->address(static_cast<eng::Component*>(box))) = {6, 1, 1};
  frames(1);
  EXPECT_EQ(volume->sequence(), "enter") << "written by name";
  box->size.edit().x = 1.0f;
  frames(1);
  EXPECT_EQ(volume->sequence(), "enter exit") << "changed in place";
  EXPECT_NEAR(box->bounds().size().x, 1.0f, 1e-3f);
}

// --- Rigid bodies -------------------------------------------------------------------------

struct DragCase {
  float drag;
};

class DragMeaning : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// Each step multiplies the velocity by 1 / (1 + drag * dt).
TEST_P(DragMeaning, ScalesTheVelocityEachStep) {
  const float drag = GetParam();
  eng::GameObject* o = make("o");
  o->add_component<eng::SphereCollider>();
  auto* rb = o->add_component<eng::Rigidbody>();
  rb->use_gravity = false;
  rb->drag = drag;
  rb->set_velocity({10, 0, 0});
  frames(25);
  float expected = 10.0f * std::pow(1.0f / (1.0f + drag * 0.02f), 25.0f);
  EXPECT_NEAR(rb->velocity().x, expected, 1e-4f + expected * 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Physics, DragMeaning, ::testing::Values(0.0f, 0.05f, 1.0f, 20.0f, 100.0f));

// A vehicle braking: drag alone (no friction) against its speed on the ground.
TEST_F(PhysicsTest, HighDragStopsASlidingBodyAndLowDragLetsItRun) {
  make_ground();
  struct Run {
    float drag;
    eng::Rigidbody* rb;
  };
  std::vector<Run> runs;
  float z = -5;
  for (float drag : {20.0f, 100.0f, 0.05f, 0.0f}) {
    eng::GameObject* car = make("car");
    car->transform().set_position({0, 0.5f, z});
    z += 3;
    car->add_component<eng::BoxCollider>()->friction = 0.0f;
    auto* rb = car->add_component<eng::Rigidbody>();
    rb->drag = drag;
    rb->set_velocity({8, 0, 0});
    runs.push_back({drag, rb});
  }
  seconds(1.0f);
  for (const Run& r : runs) {
    SCOPED_TRACE(r.drag);
    float speed = eng::math::length(r.rb->velocity());
    if (r.drag >= 20.0f) {
      EXPECT_LT(speed, 0.01f);
      // Distance = sum of v0 q^n dt with q = 1 / (1 + drag dt): v0 dt q / (1 - q) = v0 / drag.
      EXPECT_NEAR(r.rb->position().x, 8.0f / r.drag, 0.01f) << "stopped within a short way";
    } else {
      EXPECT_GT(speed, 7.5f);
      EXPECT_GT(r.rb->position().x, 7.5f);
    }
  }
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheirNamesSay) {
  struct Case {
    eng::ForceMode mode;
    Vec3 expected;  // after one step, mass 2, from rest, input (4, 0, 0)
  };
  const Case cases[] = {
      {eng::ForceMode::Force, {4.0f / 2.0f * 0.02f, 0, 0}},
      {eng::ForceMode::Acceleration, {4.0f * 0.02f, 0, 0}},
      {eng::ForceMode::Impulse, {4.0f / 2.0f, 0, 0}},
      {eng::ForceMode::VelocityChange, {4.0f, 0, 0}},
  };
  for (const Case& c : cases) {
    eng::GameObject* o = make("o");
    o->add_component<eng::SphereCollider>();
    auto* rb = o->add_component<eng::Rigidbody>();
    rb->mass = 2;
    rb->use_gravity = false;
    frames(1);
    rb->add_force({4, 0, 0}, c.mode);
    frames(1);
    EXPECT_NEAR(rb->velocity().x, c.expected.x, 1e-4f) << static_cast<int>(c.mode);
    world.destroy(o);
    frames(1);
  }
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
  eng::GameObject* o = make("o");
  o->add_component<eng::BoxCollider>();
  auto* rb = o->add_component<eng::Rigidbody>();
  rb->constraints = eng::constraints::kFreezePositionY | eng::constraints::kFreezeRotation;
  rb->set_velocity({1, 0, 0});
  rb->add_torque({0, 5, 0}, eng::ForceMode::VelocityChange);
  frames(10);
  EXPECT_NEAR(o->transform().position().y, 0.0f, 1e-5f) << "no fall";
  EXPECT_GT(o->transform().position().x, 0.15f);
  EXPECT_NEAR(eng::math::angle(o->transform().rotation(), eng::math::kIdentity), 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, DisablingTheBodyLeavesItsCollidersInPlace) {
  eng::GameObject* o = make("o");
  o->transform().set_position({0, 5, 0});
  auto* box = o->add_component<eng::BoxCollider>();
  auto* rb = o->add_component<eng::Rigidbody>();
  frames(5);
  float y = o->transform().position().y;
  EXPECT_LT(y, 5.0f);
  EXPECT_EQ(box->attached_rigidbody(), rb);
  rb->set_enabled(false);
  frames(5);
  EXPECT_EQ(o->transform().position().y, y) << "a collider without a body stays where it is";
  EXPECT_EQ(box->attached_rigidbody(), nullptr);
  EXPECT_TRUE(box->registered());
  rb->set_enabled(true);
  frames(5);
  EXPECT_LT(o->transform().position().y, y) << "falls on, keeping its speed";
}

// --- Ray casts ------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastsHonourLayerMasksAndTriggers) {
  auto wall = [&](const char* name, float z, int layer, bool trigger) {
    eng::GameObject* o = make(name);
    o->layer = layer;
    o->transform().set_position({0, 0, z});
    auto* b = o->add_component<eng::BoxCollider>();
    b->size = {4, 4, 1};
    b->is_trigger = trigger;
    return b;
  };
  eng::Collider* trigger = wall("trigger", 3, 0, true);
  eng::Collider* near = wall("near", 5, 8, false);
  eng::Collider* far = wall("far", 10, 0, false);
  eng::Collider* ignored = wall("ignored", 2, 2, false);  // the "Ignore Raycast" layer

  eng::RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, near);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.transform(), &near->transform());

  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, ~eng::layer_bit(8) & eng::kDefaultRaycastLayers, hit));
  EXPECT_EQ(hit.collider, far);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, eng::layer_bit(3), hit)) << "nothing on layer 3";
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 4.0f, eng::kDefaultRaycastLayers, hit)) << "too short";

  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, eng::kAllLayers, hit));
  EXPECT_EQ(hit.collider, ignored);
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, eng::kDefaultRaycastLayers, hit, eng::QueryTriggers::Collide));
  EXPECT_EQ(hit.collider, trigger);

  std::vector<eng::RaycastHit> hits;
  EXPECT_EQ(physics.raycast_all({0, 0, 0}, {0, 0, 1}, 100, eng::kAllLayers, hits, eng::QueryTriggers::Collide), 4u);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].collider, ignored);
  EXPECT_EQ(hits[1].collider, trigger);
  EXPECT_EQ(hits[2].collider, near);
  EXPECT_EQ(hits[3].collider, far);
}

TEST_F(PhysicsTest, RaycastsSeeObjectsMovedSinceTheLastStepAndNotInactiveOnes) {
  eng::GameObject* o = make("o");
  o->add_component<eng::SphereCollider>();
  frames(1);
  o->transform().set_position({0, 0, 7});
  eng::RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
  o->set_active(false);
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(PhysicsTest, AStaticColliderMovedByItsParentIsFoundWhereItIsNow) {
  // Only transforms that changed are looked at again; one changed through an
  // ancestor counts too, and a query right after the change sees it.
  eng::GameObject* rack = make("rack");
  eng::GameObject* shelf = make("shelf");
  shelf->transform().set_parent(&rack->transform());
  shelf->transform().set_local_position({0, 0, 5});
  shelf->add_component<eng::BoxCollider>();
  frames(2);
  eng::RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  rack->transform().set_position({10, 0, 0});
  EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit, 20.0f)) << "not at its old place";
  ASSERT_TRUE(physics.raycast({10, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  frames(3);  // steps in which nothing moves leave it there
  rack->transform().set_rotation(eng::math::angle_axis(90.0f, Vec3(0, 1, 0)));
  ASSERT_TRUE(physics.raycast({10, 0, 0}, {1, 0, 0}, hit)) << "turned with its parent";
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_EQ(&hit.collider->game_object(), shelf);
}

TEST_F(PhysicsTest, ARowOfManyPropsIsFoundPropByPropAsItGrowsAndShrinks) {
  // Props added in a row by the hundred (the broad phase is rebuilt as it
  // grows) and then half of them taken out: queries and pairs name the
  // right prop throughout.
  std::vector<eng::GameObject*> props;
  auto add_props = [&](int n) {
    for (int i = 0; i < n; ++i) {
      eng::GameObject* o = make("prop " + std::to_string(props.size()));
      o->transform().set_position({static_cast<float>(props.size()) * 3.0f, 0, 0});
      o->add_component<eng::BoxCollider>();
      props.push_back(o);
    }
  };
  auto found_at = [&](std::size_t i) -> eng::GameObject* {
    eng::RaycastHit hit;
    if (!physics.raycast({static_cast<float>(i) * 3.0f, 5, 0}, {0, -1, 0}, hit, 10.0f)) return nullptr;
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    return &hit.collider->game_object();
  };
  add_props(100);
  Recorder* volume = make_volume("volume", {297, 0, 0}, {1, 1, 1});  // on prop 99
  frames(2);
  add_props(200);  // doubles it, and again
  frames(2);
  for (std::size_t i : {0u, 63u, 64u, 99u, 128u, 200u, 299u}) EXPECT_EQ(found_at(i), props[i]) << i;
  for (std::size_t i = 0; i < 150; ++i)
    if (i != 99) world.destroy(props[i]);
  frames(2);
  for (std::size_t i : {0u, 98u, 100u}) EXPECT_EQ(found_at(i), nullptr) << i;
  for (std::size_t i : {99u, 150u, 299u}) EXPECT_EQ(found_at(i), props[i]) << i;
  EXPECT_EQ(volume->sequence(), "enter");
  EXPECT_EQ(volume->entries.front().other, "prop 99");
  EXPECT_GT(volume->count("stay"), 0);
}

TEST_F(PhysicsTest, StaticCastsOverGatheredCollidersHitWhatCastsOverTheWorldHit) {
  // Statics of every shape (one turned, one on the ignored layer), a ramp of
  // triangles on a wide plane, and what a static cast leaves out: a trigger,
  // a kinematic and a dynamic body, a character. A table of lines is cast
  // through the gathered colliders and over the whole world; the two agree,
  // also for lines that leave the box and after something was moved or
  // switched off since the gathering.
  auto place = [&](const char* name, Vec3 at) {
    eng::GameObject* o = make(name);
    o->transform().set_position(at);
    return o;
  };
  auto* ground = place("ground", {0, 0, 0})->add_component<eng::MeshCollider>();
  ground->source = eng::MeshSource::Plane;
  ground->size = Vec3(400, 0, 400);
  place("box", {0, 1, 5})->add_component<eng::BoxCollider>()->size = {2, 2, 1};
  eng::GameObject* turned = place("turned", {4, 1, 4});
  turned->transform().set_rotation(eng::math::angle_axis(30.0f, Vec3(0, 1, 0)));
  turned->add_component<eng::BoxCollider>()->size = {3, 2, 0.5f};
  place("ball", {-3, 1, 3})->add_component<eng::SphereCollider>()->radius = 0.75f;
  place("post", {2, 1, -2})->add_component<eng::CapsuleCollider>();
  eng::GameObject* ignored = place("ignored", {0, 1, 2});
  ignored->layer = 2;
  ignored->add_component<eng::BoxCollider>();
  auto* ramp = place("ramp", {-4, 0, -4})->add_component<eng::MeshCollider>();
  ramp->set_mesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 2}, {2, 2, 2}}, {0, 2, 1, 1, 2, 3});
  auto* trigger = place("trigger", {0, 1, -5})->add_component<eng::BoxCollider>();
  trigger->size = {3, 3, 1};
  trigger->is_trigger = true;
  eng::GameObject* cart = place("cart", {-5, 1, 0});
  cart->add_component<eng::BoxCollider>();
  cart->add_component<eng::Rigidbody>()->is_kinematic = true;
  eng::GameObject* drifting = place("drifting", {5, 1, 0});
  drifting->add_component<eng::SphereCollider>();
  drifting->add_component<eng::Rigidbody>()->use_gravity = false;
  place("walker", {0, 0, -2})->add_component<eng::CharacterController>();
  frames(2);

  std::vector<eng::RaycastHit> through_cart;
  ASSERT_EQ(physics.raycast_all({0, 1, 0}, {-1, 0, 0}, 7, eng::kDefaultRaycastLayers, through_cart), 1u);
  EXPECT_EQ(&through_cart[0].collider->game_object(), cart);
  EXPECT_EQ(physics.raycast_all_static({0, 1, 0}, {-1, 0, 0}, 7, eng::kDefaultRaycastLayers, through_cart), 0u)
      << "a kinematic body is not a static collider";

  eng::NearStatics near;
  physics.gather_statics({-8, -1, -8}, {8, 4, 8}, eng::kDefaultRaycastLayers, near);
  EXPECT_EQ(near.size(), 6u) << "ground, box, turned box, ball, post and ramp";

  struct Line {
    Vec3 from, dir;
    float length;
  };
  std::vector<Line> lines = {
      {{0, 1, 0}, {0, 0, 1}, 7},       {{0, 1, 0}, {1, 0, 1}, 9},     {{0, 1, 0}, {-1, 0, 1}, 6},
      {{0, 1, 0}, {0, -1, 0}, 3},      {{0, 3, 0}, {0, -1, 0.2f}, 4}, {{0, 1, 0}, {1, 0, -1}, 5},
      {{-3, 3, -3}, {-0.2f, -1, -0.4f}, 4}, {{0, 1, 0}, {0, 0, -1}, 7}, {{0, 1, 0}, {-1, 0, 0}, 7},
      {{0, 1, 0}, {1, 0, 0}, 7},       {{-1, 2, 5}, {1, 0, 0}, 2},    {{0, 1, 0}, {0, 0, 1}, 30},  // leaves the box
      {{7.9f, 0.5f, 7.9f}, {-1, 0, -1}, 11}, {{0, 1, 4.5f}, {0, 0, 1}, 0.5f}, {{0, 2.0f, 5}, {1, 0, 0}, 3},
  };
  for (int a = 0; a < 24; ++a) {  // and a fan around the middle, as a camera's lines go
    const float t = static_cast<float>(a) * 0.2618f;
    lines.push_back({{0.3f, 1.6f, 0.2f}, {std::cos(t), -0.3f + 0.05f * static_cast<float>(a % 5), std::sin(t)}, 6.5f});
  }
  auto agree = [&](const char* when) -> std::size_t {
    std::vector<eng::RaycastHit> over_world, over_near;
    std::size_t hits = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(std::string(when) + ", line " + std::to_string(i));
      const Line& l = lines[i];
      physics.raycast_all_static(l.from, l.dir, l.length, eng::kDefaultRaycastLayers, over_world);
      physics.raycast_all_static(near, l.from, l.dir, l.length, over_near);
      EXPECT_EQ(over_near.size(), over_world.size());
      for (std::size_t k = 0; k < std::min(over_near.size(), over_world.size()); ++k) {
        EXPECT_EQ(over_near[k].collider, over_world[k].collider);
        EXPECT_FLOAT_EQ(over_near[k].distance, over_world[k].distance);
        EXPECT_EQ(over_near[k].point, over_world[k].point);
        EXPECT_EQ(over_near[k].normal, over_world[k].normal);
      }
      hits += over_world.size();
    }
    return hits;
  };
  EXPECT_GE(agree("gathered"), 20u);
  turned->transform().set_position({1, 1, 6});  // placed anew since the gathering
  agree("moved");
  ignored->layer = 0;
  ground->set_enabled(false);  // switched off since
  agree("switched off");
  physics.gather_statics({-8, -1, -8}, {8, 4, 8}, eng::kDefaultRaycastLayers, near);
  EXPECT_EQ(near.size(), 6u) << "the ground gone, the box that was ignored in";
  agree("gathered again");
}

// --- Character controller ---------------------------------------------------------------------

class ControllerTest : public PhysicsTest {
 protected:
  ControllerTest() {
    make_ground();
    player = make("player");
    cc = player->add_component<eng::CharacterController>();
    frames(1);
    cc->move({0, -0.1f, 0});  // settle on the ground
  }
  eng::GameObject* player;
  eng::CharacterController* cc;
};

TEST_F(ControllerTest, StandsOnTheGroundAndIsGrounded) {
  EXPECT_TRUE(cc->is_grounded());
  EXPECT_NEAR(player->transform().position().y, 0.0f, 0.02f);
  int flags = cc->move({1, 0, 0});
  EXPECT_EQ(flags, eng::collision_flags::kBelow);
  EXPECT_NEAR(player->transform().position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(player->transform().position().y, 0.0f, 0.02f);
}

TEST_F(ControllerTest, IsBlockedByWallsAndSlidesAlongThem) {
  eng::GameObject* wall = make("wall");
  wall->transform().set_position({2.5f, 1, 0});
  wall->add_component<eng::BoxCollider>()->size = {1, 4, 20};
  int flags = cc->move({3, 0, 0});
  EXPECT_TRUE(flags & eng::collision_flags::kSides);
  EXPECT_NEAR(player->transform().position().x, 1.5f, 0.02f) << "stops at the wall, its radius away";
  // Diagonally into the wall: the along-wall part goes through.
  cc->move({1, 0, 1});
  EXPECT_LT(player->transform().position().x, 1.51f);
  EXPECT_NEAR(player->transform().position().z, 1.0f, 0.02f);
}

TEST_F(ControllerTest, PushedIntoTheCornerOfABoxItSlidesPastIt) {
  // A desk-sized box; the controller walks past one of its vertical edges
  // with its side overlapping the edge by `overlap`, straight or at a slant,
  // slowly or fast. It goes round the edge: the free way blocked by the edge
  // is only a sideways shove, never a stop.
  // Sized by its collider, or a unit box scaled (as scenes place furniture).
  eng::GameObject* desk = make("desk");
  desk->transform().set_position({0, 0.4f, 0});
  desk->add_component<eng::BoxCollider>()->size = {1.6f, 0.8f, 1.0f};
  eng::GameObject* scaled = make("scaled desk");
  scaled->transform().set_position({0, 0.4f, 0});
  scaled->transform().set_local_scale({1.6f, 0.8f, 1.0f});
  scaled->add_component<eng::BoxCollider>();
  scaled->set_active(false);
  frames(1);
  struct Case {
    float overlap;  // how far the capsule's side reaches past the edge
    float slant;    // sideways part of the push, towards the box (+) or away
    float speed;    // metres a second
    int fps;
  };
  const Case cases[] = {
      {0.06f, 0.0f, 4, 60},   {0.06f, 0.0f, 4, 144}, {0.2f, 0.0f, 4, 60},   {0.45f, 0.0f, 4, 60},
      {0.06f, 0.25f, 4, 60},  {0.2f, 0.25f, 4, 144}, {0.06f, -0.25f, 4, 60}, {0.3f, 0.5f, 2, 30},
      {0.06f, 0.25f, 8, 144}, {0.45f, 0.25f, 1, 144}, {0.1f, 0.1f, 4, 240},
  };
  const float r = cc->radius.get();
  for (bool by_scale : {false, true}) {
  desk->set_active(!by_scale);
  scaled->set_active(by_scale);
  frames(1);
  for (const Case& c : cases) {
    // Both ends of the edge seen from every side: approaching along +z / -z
    // past the x = +-0.8 edges, and along +x / -x past the z = +-0.5 edges.
    for (int side = 0; side < 8; ++side) {
      const float along = side & 1 ? -1.0f : 1.0f;    // direction of the walk on its axis
      const float across = side & 2 ? -1.0f : 1.0f;   // which edge of the two
      const bool on_z = (side & 4) == 0;
      SCOPED_TRACE(testing::Message() << "overlap " << c.overlap << " slant " << c.slant << " speed " << c.speed
                                      << " at " << c.fps << " fps, side " << side);
      const float half_across = on_z ? 0.8f : 0.5f;  // the box's half extent across the walk
      const float half_along = on_z ? 0.5f : 0.8f;
      const float offset = across * (half_across + r - c.overlap);
      const float from = -along * (half_along + r + 0.5f);
      eng::Vec3 start = on_z ? eng::Vec3(offset, 0, from) : eng::Vec3(from, 0, offset);
      eng::Vec3 dir = on_z ? eng::Vec3(-across * c.slant, 0, along) : eng::Vec3(along, 0, -across * c.slant);
      dir = dir * (1.0f / eng::math::length(dir));
      player->transform().set_position(start);
      cc->move({0, -0.1f, 0});
      const float dt = 1.0f / static_cast<float>(c.fps);
      const float beyond = half_along + r + 0.1f;  // clear of the box on the far side
      bool past = false;
      for (int i = 0; i < c.fps * 16 && !past; ++i) {
        cc->move(dir * (c.speed * dt) + eng::Vec3(0, -0.05f, 0));
        const eng::Vec3 p = player->transform().position();
        past = along * (on_z ? p.z : p.x) > beyond;
      }
      EXPECT_TRUE(past) << (by_scale ? "scaled box, " : "") << "stuck at " << player->transform().position().x
                        << ", " << player->transform().position().z;
    }
  }
  }
}

TEST_F(ControllerTest, TouchingTheEdgeOfABoxAndPushedAlmostAlongItItGoesRound) {
  // Standing against a box's vertical edge, pushed nearly along the edge's
  // round (a few degrees into the box): it goes on round the edge.
  eng::GameObject* desk = make("desk");
  desk->transform().set_position({0, 0.4f, 0});
  desk->transform().set_local_scale({1.6f, 0.8f, 1.0f});
  desk->add_component<eng::BoxCollider>();
  frames(1);
  const float r = cc->radius.get();
  for (float around : {10.0f, 26.0f, 45.0f, 70.0f}) {      // where on the edge's round, from +x
    for (float into : {0.5f, 2.5f, 5.0f, 12.0f}) {          // degrees into the box
      SCOPED_TRACE(testing::Message() << around << " degrees round, " << into << " degrees in");
      const float a = around * eng::math::kDeg2Rad, b = into * eng::math::kDeg2Rad;
      const eng::Vec3 normal(std::cos(a), 0, std::sin(a));
      const eng::Vec3 tangent(-normal.z, 0, normal.x);
      player->transform().set_position(eng::Vec3(0.8f, 0, 0.5f) + normal * (r + 0.002f));
      cc->move({0, -0.1f, 0});
      const eng::Vec3 start = player->transform().position();
      const eng::Vec3 step = (tangent * std::cos(b) - normal * std::sin(b)) * (4.0f / 144.0f);
      for (int i = 0; i < 144; ++i) cc->move(step + eng::Vec3(0, -0.05f, 0));
      const eng::Vec3 end = player->transform().position();
      EXPECT_GT(eng::math::length(end - start), 1.0f) << "stuck at " << end.x << ", " << end.z;
      EXPECT_NEAR(end.y, 0.0f, 0.02f) << "on the ground";
    }
  }
}

TEST_F(ControllerTest, IsBlockedByWhatStandsStillAndWhatMovesAlike) {
  // A wall of each kind across its way: a static one placed just now (still
  // in the broad phase's first tree), one settled over many steps, a
  // kinematic body, a dynamic body at rest, and a turned one it meets at a
  // slant; a trigger and a wall on another side never stop it.
  struct Case {
    const char* what;
    int settle;  // steps between placing the wall and the move
    bool kinematic, dynamic, turned, trigger;
  };
  const Case cases[] = {
      {"placed just now", 0, false, false, false, false}, {"settled", 120, false, false, false, false},
      {"kinematic body", 2, true, false, false, false},   {"resting body", 60, false, true, false, false},
      {"turned", 2, false, false, true, false},           {"trigger", 2, false, false, false, true},
  };
  eng::GameObject* aside = make("aside");
  aside->transform().set_position({0, 1, -3});
  aside->add_component<eng::BoxCollider>()->size = {20, 2, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->transform().set_position({0, 0, 0});
    frames(1);
    cc->move({0, -0.1f, 0});
    eng::GameObject* wall = make("wall");
    wall->transform().set_position({2.5f, c.dynamic ? 1.0f : 1.5f, 0});
    if (c.turned) wall->transform().set_rotation(eng::math::angle_axis(30.0f, Vec3(0, 1, 0)));
    auto* box = wall->add_component<eng::BoxCollider>();
    box->size = {1, c.dynamic ? 2.0f : 3.0f, 6};
    box->is_trigger = c.trigger;
    if (c.kinematic || c.dynamic) wall->add_component<eng::Rigidbody>()->is_kinematic = c.kinematic;
    frames(c.settle);
    cc->move({3, 0, 0});
    const float x = player->transform().position().x;
    if (c.trigger) {
      EXPECT_NEAR(x, 3.0f, 0.02f);
    } else if (c.turned) {
      EXPECT_LT(x, 2.2f);
      EXPECT_GT(x, 0.5f);
    } else {
      EXPECT_NEAR(x, 1.5f, 0.02f) << "stops at the wall, its radius away";
    }
    EXPECT_NEAR(player->transform().position().z, 0.0f, c.turned ? 3.0f : 0.02f);
    world.destroy(wall);
    frames(1);
  }
}

TEST_F(ControllerTest, TriggersDoNotBlockIt) {
  make_volume("volume", {2, 1, 0}, {1, 4, 4});
  cc->move({4, 0, 0});
  EXPECT_NEAR(player->transform().position().x, 4.0f, 1e-3f);
}

TEST_F(ControllerTest, ClimbsStepsUpToItsStepOffset) {
  struct Case {
    float step_height;
    bool climbs;
  };
  for (Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.step_height);
    eng::GameObject* step = make("step");
    step->transform().set_position({2.5f, c.step_height / 2, 0});
    step->add_component<eng::BoxCollider>()->size = {2, c.step_height, 4};
    player->transform().set_position({0, 0, 0});
    cc->move({0, -0.1f, 0});
    for (int i = 0; i < 30; ++i) cc->move({0.1f, -0.05f, 0});
    if (c.climbs) {
      EXPECT_GT(player->transform().position().x, 2.5f);
      EXPECT_NEAR(player->transform().position().y, c.step_height, 0.03f);
    } else {
      EXPECT_NEAR(player->transform().position().x, 1.0f, 0.03f);
      EXPECT_NEAR(player->transform().position().y, 0.0f, 0.03f);
    }
    world.destroy(step);
    frames(1);
  }
}

TEST_F(ControllerTest, SimpleMoveFallsWithGravityAndWalksAtItsSpeed) {
  player->transform().set_position({0, 3, 0});
  cc->move({0, 0.001f, 0});
  EXPECT_FALSE(cc->is_grounded());
  int steps = 0;
  while (!cc->simple_move({0, 0, 0}) && steps < 200) {
    frames(1);
    ++steps;
  }
  // 3 m under gravity take about 0.78 s.
  EXPECT_NEAR(steps * 0.02f, 0.78f, 0.1f);
  EXPECT_NEAR(player->transform().position().y, 0.0f, 0.03f);
  for (int i = 0; i < 50; ++i) {
    cc->simple_move({2, 0, 0});
    frames(1);
  }
  EXPECT_NEAR(player->transform().position().x, 2.0f, 0.05f);
  EXPECT_NEAR(cc->velocity().x, 2.0f, 0.05f);
  EXPECT_TRUE(cc->is_grounded());
}

TEST_F(ControllerTest, PushesOutWhenSomethingAppearsInsideIt) {
  eng::GameObject* crate = make("crate");
  crate->transform().set_position({0.6f, 1, 0});
  crate->add_component<eng::BoxCollider>();
  cc->move({0, 0, 0.01f});
  // Pushed off the crate's face at x = 0.1 by its radius.
  EXPECT_LT(player->transform().position().x, -0.3f);
}

// --- The shared helper ------------------------------------------------------------------------

TEST_F(PhysicsTest, HelperTakesAnObjectInAndOutOfAVolume) {
  eng::GameObject* volume = make("volume");
  volume->transform().set_position({10, 0, 0});
  Recorder* r = volume->add_component<Recorder>();
  eng::GameObject* player = make("player");
  player->set_tag("Player");
  EXPECT_GT(test::enter_trigger(world, *player, *volume), 0);
  EXPECT_EQ(r->sequence(), "enter");
  EXPECT_EQ(r->entries.front().tag, "Player");
  EXPECT_GT(test::leave_trigger(world, *player, *volume), 0);
  EXPECT_EQ(r->sequence(), "enter exit");
}

}  // namespace

TEST_F(ControllerTest, AStaticBoxMovedOntoAControllerAtRestPushesItOut) {
  // A controller that found nothing to push it out skips that work while it
  // stays put, but not when something moves into it.
  eng::GameObject* crate = make("crate");
  crate->transform().set_position({5, 1, 0});
  crate->add_component<eng::BoxCollider>()->size = {2, 2, 2};
  for (int i = 0; i < 5; ++i) {
    cc->move({0, -0.01f, 0});
    frames(1);
  }
  const float x = player->transform().position().x;
  EXPECT_NEAR(x, 0.0f, 1e-3f);
  crate->transform().set_position({1.0f, 1, 0});  // its face at x = 0, through the capsule
  for (int i = 0; i < 5; ++i) {
    cc->move({0, -0.01f, 0});
    frames(1);
  }
  EXPECT_LT(player->transform().position().x, -0.45f) << "pushed out of the crate";
}

TEST_F(PhysicsTest, AControllerWalksAcrossAKilometresWidePlaneWithoutFallingThrough) {
  // Bullet loses its footing on triangles kilometres long; a wide plane is
  // built from tiles, whatever its size and scale.
  struct Case { float size, scale; };
  for (const Case c : {Case{300.0f, 30.0f}, Case{9000.0f, 1.0f}, Case{200.0f, 1.0f}}) {
    SCOPED_TRACE(c.size * c.scale);
    eng::GameObject* ground = make("wide ground");
    ground->transform().set_local_scale({c.scale, 1, c.scale});
    auto* mesh = ground->add_component<eng::MeshCollider>();
    mesh->source = eng::MeshSource::Plane;
    mesh->size = {c.size, 0, c.size};
    eng::GameObject* player = make("walker");
    player->transform().set_position({10, 0, 0});
    auto* cc = player->add_component<eng::CharacterController>();
    frames(1);
    bool grounded = true;
    for (int i = 0; i < 500; ++i) {
      cc->move({0, -0.05f, 0.1f});
      grounded = grounded && cc->is_grounded();
      frames(1);
    }
    EXPECT_NEAR(player->transform().position().z, 50.0f, 0.1f);
    EXPECT_NEAR(player->transform().position().y, 0.0f, 0.05f) << "on the ground all the way";
    EXPECT_TRUE(grounded);
    world.destroy(ground);
    world.destroy(player);
    frames(1);
  }
}

TEST_F(ControllerTest, PutByCodeBelowTheRoofItStoodOnItStaysWhereItWasPut) {
  // Code moves a controller that stands on a roof down into the room below:
  // the next move starts from there, not from the roof.
  eng::GameObject* roof = make("roof");
  roof->transform().set_position({0, 6.2f, 0});
  roof->add_component<eng::BoxCollider>()->size = {10, 0.4f, 10};
  player->transform().set_position({0, 6.4f, 0});
  for (int i = 0; i < 5; ++i) {
    cc->move({0, -0.05f, 0});
    frames(1);
  }
  ASSERT_NEAR(player->transform().position().y, 6.4f, 0.03f) << "stands on the roof";
  player->transform().set_position({0, 1.4f, 0});
  for (int i = 0; i < 5; ++i) {
    cc->move({0, -0.05f, 0});
    frames(1);
  }
  EXPECT_LT(player->transform().position().y, 1.4f) << "falls towards the floor from where it was put";
}
