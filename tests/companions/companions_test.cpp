// The small checkpoint companions on a bare world: arrows, the scrolling
// texture, task hints, checkpoints switched on by hand.
#include "engine/render/assets.hpp"
#include "engine/render/renderer.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/level/level_manager.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"

#include <functional>
#include <utility>

namespace test {
namespace {

// The constructor registers the game classes before a test body adds any behaviour. GoogleTest
// builds a new fixture for each test, so within one run the registration is repeated and has to
// tolerate that.
class Companions : public WorldFixture {
 protected:
  Companions() { game::register_all_classes(); }
  // Returns the cosine of the angle between the forward direction and the target, not an angle: 1
  // is straight at it, 0 is at right angles, -1 is directly away. Height counts too. The target
  // must not lie at the transform's own position, since a zero vector cannot be normalised. The
  // tolerance of 1e-4 used below allows about 0.8 degrees.
  static float yaw_towards(const eng::Transform& from, const eng::Vec3& to) {
    const eng::Vec3 d = to - from.position();
    return glm::dot(glm::normalize(from.forward()), glm::normalize(d));
  }
};

TEST_F(Companions, ArrowPointerKeepsItsLastDirectionWithoutACheckpoint) {
  auto* arrow = make_with<game::ArrowPointer>("Arrow");
  eng::GameObject* cp = make("CP1");
  cp->set_tag(eng::Tag("CP"));
  cp->transform().set_position(eng::Vec3(10, 0, 0));
  frames(1);
  EXPECT_NEAR(yaw_towards(arrow->transform(), cp->transform().position()), 1.0f, 1e-4f);
  const eng::Quat facing = arrow->transform().rotation();

  // The chain's last checkpoint is gone: the arrow stays as it was.
  world.destroy(cp);
  // The first of these frames completes the removal; the others show that the arrow does not drift
  // with no checkpoint to point at.
  frames(3);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(arrow->transform().rotation(), facing)), 1.0f, 1e-5f);

  // A new checkpoint shows up: it follows that one.
  eng::GameObject* next = make("CP2");
  next->set_tag(eng::Tag("CP"));
  next->transform().set_position(eng::Vec3(0, 0, -10));
  frames(1);
  EXPECT_NEAR(yaw_towards(arrow->transform(), next->transform().position()), 1.0f, 1e-4f);
}

// Carried by the player: it turns again whenever the checkpoint, the arrow
// itself or the object carrying it is moved or turned, and only then.
TEST_F(Companions, ArrowPointerTurnsAgainWheneverEitherEndMoves) {
  eng::GameObject* player = make("Player");
  auto* arrow = make_with<game::ArrowPointer>("Arrow");
  arrow->transform().set_parent(&player->transform());
  // The arrow sits 2 units above its carrier, so it must also tilt: the first direction is (10,
  // -2, 0), not a level one.
  arrow->transform().set_local_position(eng::Vec3(0, 2, 0));
  eng::GameObject* cp = make("CP1");
  cp->set_tag(eng::Tag("CP"));
  cp->transform().set_position(eng::Vec3(10, 0, 0));
  frames(1);
  EXPECT_NEAR(yaw_towards(arrow->transform(), cp->transform().position()), 1.0f, 1e-4f);
  // The moves run in order and add up, each starting from where the one before left off. The
  // lambdas capture cp by reference, so after the last one the check follows the new checkpoint.
  const std::pair<const char*, std::function<void()>> moves[] = {
      {"checkpoint moved", [&] { cp->transform().set_position(eng::Vec3(0, 0, 10)); }},
      {"carrier turned", [&] { player->transform().rotate(eng::math::kUp, 90.0f, eng::Space::World); }},
      {"carrier moved", [&] { player->transform().set_position(eng::Vec3(5, 0, -5)); }},
      {"arrow turned by code", [&] { arrow->transform().set_local_rotation(eng::Quat(1, 0, 0, 0)); }},
      {"the next checkpoint", [&] {
         // The old checkpoint is switched off before the new one gets the tag, so there is only
         // one active candidate to point at.
         cp->set_active(false);
         cp = make("CP2");
         cp->set_tag(eng::Tag("CP"));
         cp->transform().set_position(eng::Vec3(-8, 0, 3));
       }},
  };
  for (const auto& [what, move] : moves) {
    move();
    frames(1);
    EXPECT_NEAR(yaw_towards(arrow->transform(), cp->transform().position()), 1.0f, 1e-4f) << what;
    const eng::Quat facing = arrow->transform().rotation();
    frames(2);
    // Compared exactly, not within a tolerance: with nothing moved, the rotation must stay the
    // very same value, so even a tiny correction in an idle frame would fail.
    EXPECT_EQ(arrow->transform().rotation(), facing) << what;
  }
}

TEST_F(Companions, DirectionArrowFollowsItsTargetAndItsButtonsSwitchTheArrow) {
  auto* arrow = make_with<game::directionarrow>("Arrow");
  eng::GameObject* target = make("Target");
  eng::GameObject* nav = make("Nav");
  target->transform().set_position(eng::Vec3(-5, 0, 5));
  arrow->target = &target->transform();
  // The arrow that turns and the object the two button methods switch are separate, so hiding
  // navarrow does not stop the turning.
  arrow->navarrow = nav;
  frames(1);
  EXPECT_NEAR(yaw_towards(arrow->transform(), target->transform().position()), 1.0f, 1e-4f);
  arrow->deactivenav();
  EXPECT_FALSE(nav->active_self());
  arrow->activenav();
  EXPECT_TRUE(nav->active_self());
}

TEST_F(Companions, ArrowTextureScrollsOneWidthASecondTowardsNegativeU) {
  eng::Material shared;
  eng::GameObject* plane = make("Plane");
  auto* renderer = plane->add_component<eng::MeshRenderer>();
  renderer->set_shared_material(&shared);
  auto* arrow = plane->add_component<game::arrowscript>();
  seconds(1.5f);
  ASSERT_EQ(arrow->Plane.get(), renderer);
  // The offset is the negative game time and is not wrapped: after 1.5 s it is about -1.5, not
  // -0.5.
  const float t = static_cast<float>(world.time().time);
  EXPECT_NEAR(renderer->material()->mainTextureOffset.x, -t, 1e-4f);
  EXPECT_FLOAT_EQ(renderer->material()->mainTextureOffset.y, 0.0f);
  EXPECT_FLOAT_EQ(shared.mainTextureOffset.x, 0.0f) << "the shared material is left alone";
}

TEST_F(Companions, CheckpointsScriptActivatesTheSameEntryAtStartAndOnActiveCP) {
  eng::GameObject* a = make("A");
  eng::GameObject* b = make("B");
  a->set_active(false);
  b->set_active(false);
  auto* s = make_with<game::checkpointsScript>("Script");
  s->checkpoints = {a, b};
  s->index = 1;
  // The first frame starts the script, which switches on entry 1, that is b, and leaves a off.
  frames(1);
  EXPECT_FALSE(a->active_self());
  EXPECT_TRUE(b->active_self());
  b->set_active(false);
  s->ActiveCP();
  EXPECT_TRUE(b->active_self());
  // ActiveCP does not advance the index; calling it again switches on the same entry.
  EXPECT_EQ(s->index, 1);

  s->index = 2;  // outside the list: reported, nothing switched
  // guarded turns the failure into a log entry instead of letting it end the test. With two
  // entries only the indexes 0 and 1 are valid.
  world.guarded(s, "ActiveCP", [&] { s->ActiveCP(); });
  EXPECT_TRUE(log.contains("field 'checkpoints' has no entry 2 (it has 2)"));
}

TEST_F(Companions, TaskHintTimersOverlap) {
  auto* hint = make_with<game::objtask>("Hint");
  eng::GameObject* task = make("Task");
  eng::GameObject* pretask = make("Pretask");
  task->set_active(false);
  hint->task = task;
  hint->pretask = pretask;
  frames(1);
  const double t0 = world.time().time;
  // Steps until the given time after t0 is reached. It may overshoot by up to a frame, about 0.017
  // s, which is why the checks keep 0.05 s away from the timer ends. The 1e-6 stops rounding from
  // costing an extra frame.
  auto at = [&](double s) {
    while (world.time().time - t0 < s - 1e-6) world.step();
  };
  hint->taskon();
  EXPECT_TRUE(task->active_self());
  EXPECT_FALSE(pretask->active_self());
  at(1.0);
  // Each call starts its own 2 s timer and does not cancel the running one: the first ends at 2 s
  // and the second at 3 s, so this second display lasts only 1 s.
  hint->taskon();  // pressed again at 1 s
  at(1.95);
  EXPECT_TRUE(task->active_self());
  at(2.05);
  EXPECT_FALSE(task->active_self()) << "the first timer hides the second display after 1 s";
  EXPECT_TRUE(pretask->active_self());
  at(3.05);
  EXPECT_FALSE(task->active_self()) << "the second timer changes nothing visible";
  EXPECT_TRUE(pretask->active_self());
}

TEST_F(Companions, ManualCheckpointsHandOverToTheNextSiblingOnlyWhenCalled) {
  eng::GameObject* chain = make("Chain");
  eng::GameObject* first = make("First", chain);
  eng::GameObject* second = make("Second", chain);
  second->set_active(false);
  auto* oc = first->add_component<game::ObjectiveComplete>();
  frames(3);
  EXPECT_FALSE(second->active_self()) << "reacts to nothing by itself";
  oc->ActivateNext();
  EXPECT_TRUE(second->active_self());
  // The hand-over only marks the object for removal; the frame that follows carries it out.
  EXPECT_TRUE(first->destroying());
  frames(1);

  // The last one of its parent stays.
  auto* last = second->add_component<game::SimpleCheckpoint>();
  frames(1);
  last->ActivateNext();
  EXPECT_FALSE(second->destroying());
}

TEST_F(Companions, ManualCheckpointTakesTheLevelManagerFromTheManagerObjects) {
  eng::GameObject* managers = make("LevelManager");
  managers->set_tag(eng::Tag("LevelManager"));
  auto* lm = managers->add_component<game::LevelManager>();
  auto* sc = make_with<game::SimpleCheckpoint>("Checkpoint");
  // The test never sets LM; the checkpoint has to find the manager itself by the end of its first
  // frame.
  frames(1);
  EXPECT_EQ(sc->LM.get(), lm);
}

}  // namespace
}  // namespace test
