// The stand-ins that move the chases' cars and a fight's enemy: a car driven
// round its waypoints by its own drive, held by a stop; a walker that goes
// straight at the player and lunges in and out.
#include "tests/action/chase_fixture.hpp"

#include "game/action/car_chase.hpp"
#include "game/action/chase_movers.hpp"
#include "game/player/vehicle.hpp"

namespace {

using test::ChaseFixture;
using test::enter_trigger;
using test::leave_trigger;

// The car's drive reads private axis names, so the ChaseDriver can work it without writing to the
// axes the player uses. The driver is never switched off, so the second half shows the stop
// winning against a driver that still steers.
TEST_F(ChaseFixture, AChaseCarDrivesRoundItsWaypointsOnItsOwnAxesUntilStopped) {
  eng::GameObject* car = make("FleeingCar");
  car->set_active(false);  // its drive takes its axes' names when it is enabled
  car->transform().set_position(eng::Vec3(50.0f, 0.5f, 0.0f));
  auto* rb = car->add_component<eng::Rigidbody>();
  // The test lays no ground under the car, so gravity is off and its height is frozen. Turning
  // about x and z is frozen too, which keeps it upright and leaves the turn about y for steering.
  rb->use_gravity = false;
  rb->constraints = eng::constraints::kFreezePositionY | eng::constraints::kFreezeRotationX |
                    eng::constraints::kFreezeRotationZ;
  car->add_component<eng::BoxCollider>()->size = eng::Vec3(2.0f, 1.5f, 4.0f);
  auto* drive = car->add_component<game::VehicleController>();
  drive->throttleAxis = "FleeThrottle";
  drive->steerAxis = "FleeSteer";
  drive->StartEngine();
  auto* d = car->add_component<game::ChaseDriver>();
  car->set_active(true);
  // A square with 40 m sides, its first corner 40 m along z from the car's start. A next waypoint
  // of 2 or more therefore means the first two corners are behind it.
  const eng::Vec3 corners[] = {{50, 0, 40}, {90, 0, 40}, {90, 0, 0}, {50, 0, 0}};
  for (const eng::Vec3& c : corners) {
    eng::GameObject* p = make("Waypoint");
    p->transform().set_position(c);
    d->waypoints.push_back(&p->transform());
  }
  // The player's controls are not the car's.
  input->controls().set_axis("Throttle", 1.0f);
  seconds(20.0f);
  EXPECT_GE(d->next_waypoint(), 2) << "it has driven round corners";
  EXPECT_EQ(input->controls().axis("Throttle"), 1.0f);
  EXPECT_GT(drive->forward_speed(), 2.0f);

  // A stop holds it however the driver steers.
  auto* bar = car->add_component<game::chasecarforenemy>();
  bar->rb = rb;
  bar->rb2 = rb;
  bar->stop();
  seconds(2.0f);
  // Sampled only after two seconds of braking, so the distance the car needs to come to rest is
  // not counted as movement.
  const eng::Vec3 held = car->transform().position();
  seconds(2.0f);
  EXPECT_LT(glm::length(car->transform().position() - held), 0.05f);
}

TEST_F(ChaseFixture, AWalkerGoesStraightAtThePlayerAndLungesInAndOut) {
  eng::GameObject* target = make("Target");
  target->transform().set_position(eng::Vec3(0.0f, 0.0f, 0.0f));
  eng::GameObject* enemy = make("Enemy");
  enemy->transform().set_position(eng::Vec3(0.0f, 0.0f, 10.0f));
  auto* w = enemy->add_component<game::StraightWalker>();
  w->target = &target->transform();
  w->speed = 2.0f;
  w->reach = 1.0f;
  w->recoil = 1.0f;
  seconds(2.0f);
  EXPECT_NEAR(enemy->transform().position().z, 6.0f, 0.1f) << "2 m/s straight at it";
  EXPECT_NEAR(enemy->transform().position().x, 0.0f, 1e-4f);
  float closest = 100.0f, farthest_after = 0.0f;
  int approaches = 0;
  // Two thresholds count each lunge once: it begins at z <= 1.001 and ends only at z >= 1.9. With
  // a single threshold, small movements around it could count as several lunges.
  bool in = false;
  for (int frame = 0; frame < 600; ++frame) {
    frames(1);
    const float z = enemy->transform().position().z;
    closest = std::min(closest, z);
    if (!in && z <= 1.0f + 1e-3f) {
      in = true;
      ++approaches;
    } else if (in && z >= 1.9f) {
      in = false;
    }
    // Measured only from the first approach on, because the walker is still about 6 m away when
    // the loop starts. After that, reach 1 plus recoil 1 bounds it at 2 m.
    if (approaches > 0) farthest_after = std::max(farthest_after, z);
  }
  EXPECT_GE(closest, 1.0f - 1e-3f) << "it never walks into the player";
  EXPECT_LE(farthest_after, 2.0f + 1e-3f);
  EXPECT_GE(approaches, 3) << "one lunge after another";
  // Out of sight it stands.
  target->transform().set_position(eng::Vec3(0.0f, 0.0f, 100.0f));
  const eng::Vec3 at = enemy->transform().position();
  seconds(1.0f);
  EXPECT_EQ(enemy->transform().position(), at);
}

TEST_F(ChaseFixture, AWalkerWithAnAgentLungesOverTheNavigationMesh) {
  eng::GameObject* yard = make("Yard");
  yard->transform().set_position(eng::Vec3(200.0f, 0.0f, 0.0f));
  // The yard stays off until floor, agent and walker are all in place, so the surface is not
  // enabled before it has children to build its mesh from.
  yard->set_active(false);
  yard->add_component<eng::NavMeshSurface>()->collectObjects = eng::NavCollect::Children;
  eng::GameObject* floor = make("YardFloor", yard);
  // Centred 0.1 below the yard with a height of 0.2, the floor has its top at height 0, where
  // target and enemy stand.
  floor->transform().set_local_position(eng::Vec3(0.0f, -0.1f, 0.0f));
  floor->add_component<eng::BoxCollider>()->size = eng::Vec3(30.0f, 0.2f, 30.0f);
  eng::GameObject* target = make("Target", yard);
  eng::GameObject* enemy = make("Enemy", yard);
  enemy->transform().set_local_position(eng::Vec3(0.0f, 0.0f, 10.0f));
  auto* agent = enemy->add_component<eng::NavMeshAgent>();
  agent->updateRotation = false;
  // At this rate the agent reaches the walker's 2.5 m/s in about 0.06 s, so changes of direction
  // take little of the time.
  agent->acceleration = 40.0f;
  auto* w = enemy->add_component<game::StraightWalker>();
  w->target = &target->transform();
  w->speed = 2.5f;
  yard->set_active(true);
  seconds(2.0f);
  EXPECT_TRUE(agent->is_on_nav_mesh());
  EXPECT_NEAR(agent->speed, 2.5f, 1e-6f) << "the walker's speed";
  int approaches = 0;
  bool in = false;
  for (int frame = 0; frame < 600; ++frame) {
    frames(1);
    const float d = glm::length(enemy->transform().position() - target->transform().position());
    if (!in && d <= 1.2f) {
      in = true;
      ++approaches;
    } else if (in && d >= 1.8f) {
      in = false;
    }
  }
  EXPECT_GE(approaches, 3) << "one lunge after another";
}

}  // namespace
