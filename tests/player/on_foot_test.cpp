// The stand-alone movers and the on-foot trigger volumes.
#include "tests/player/player_fixture.hpp"

#include "engine/platform/third_person.hpp"
#include "engine/ui/widgets.hpp"
#include "game/player/on_foot.hpp"
#include "game/player/on_foot_volumes.hpp"

namespace {

// Base for the on-foot tests; objects, key input and volumes come from PlayerFixture. The floor is
// opt-in: tests with a CharacterController call ground() so that it can land, while the Rigidbody
// and trigger tests run without a floor.
class OnFoot : public test::PlayerFixture {
 protected:
  // A flat floor at y = 0.
  void ground() {
    auto* floor = make("Ground")->add_component<eng::MeshCollider>();
    floor->source = eng::MeshSource::Plane;
    floor->size = eng::Vec3(200.0f, 0.0f, 200.0f);
  }
};

// --- Player ------------------------------------------------------------------------

TEST_F(OnFoot, PlayerWalksForwardFastWithRunButNeverSpeedsUpBackwards) {
  struct Case {
    float h, v;
    bool run;
    float side, forward;  // per frame-time units of the axes
  };
  // forward = v * 50 * dt, side = h * 20 * dt only while walking forward; run triples both.
  const Case cases[] = {
      {0.5f, 1.0f, false, 10.0f, 50.0f},
      {0.5f, 1.0f, true, 30.0f, 150.0f},
      {1.0f, -1.0f, true, 0.0f, -50.0f},  // backwards with run held: not tripled, no sideways motion
      {1.0f, -0.5f, false, 0.0f, -25.0f},
      {1.0f, 0.0f, true, 0.0f, 0.0f},  // standing: no sideways motion either
  };
  eng::GameObject* o = make("Walker");
  eng::Rigidbody* rb = body_on(*o);
  rb->use_gravity = true;
  o->add_component<eng::BoxCollider>();
  auto* walker = o->add_component<game::Player>();
  animator_on(*o);
  // The walker must hold both references by the end of this frame, even though the animator was
  // added after the Player component.
  frames(1);
  ASSERT_EQ(walker->rbody.get(), rb);
  ASSERT_NE(walker->anim.get(), nullptr);
  const float dt = world.frame_duration();
  // Tracks the key state so that events are sent only on a change. The third case therefore runs
  // with the key still held from the second, and the last one presses it anew.
  bool shift = false;
  for (const Case& c : cases) {
    if (c.run != shift) {
      if (c.run) live->key_down(eng::Key::LeftShift);
      else live->key_up(eng::Key::LeftShift);
      shift = c.run;
    }
    set_axis("Horizontal", c.h);
    set_axis("Vertical", c.v);
    frames(1);
    SCOPED_TRACE(testing::Message() << "h " << c.h << " v " << c.v << " run " << c.run);
    EXPECT_EQ(walker->run, c.run);
    const eng::Vec3 v = rb->velocity();
    // The mover scales by frame time, so the table is multiplied by dt. For the second case, 0.5 *
    // 20 * 3 = 30 sideways and 1 * 50 * 3 = 150 forward; at 60 frames a second that is 0.5 and
    // 2.5.
    EXPECT_NEAR(v.x, c.side * dt, 1e-4f);
    EXPECT_NEAR(v.z, c.forward * dt, 1e-4f);
    EXPECT_EQ(v.y, 0.0f) << "the vertical speed is forced to 0 every frame";
    EXPECT_EQ(walker->anim->get_float("inputV"), c.v);
    EXPECT_EQ(walker->anim->get_float("inputH"), c.h);
    EXPECT_EQ(walker->anim->get_bool("run"), c.run);
  }
}

// --- CharacterMove -------------------------------------------------------------------

class SideStepper : public OnFoot {
 protected:
  // gtest runs this before each test in the class. The floor comes first and the mover's slider
  // and button are set before any frame runs, so its first update already has them.
  void SetUp() override {
    ground();
    eng::GameObject* o = make("Stepper");
    // Starts slightly above the floor, so the frames at the end of SetUp have a short fall to
    // finish before a test relies on being grounded.
    o->transform().set_local_position(eng::Vec3(0.0f, 0.05f, 0.0f));
    o->add_component<eng::CharacterController>();
    mover = o->add_component<game::CharacterMove>();
    slider = make("Slider")->add_component<eng::ui::Slider>();
    // The maximum is raised before the value is set, so 300 is inside the slider's range when it
    // arrives.
    slider->set_max_value(300.0f);
    slider->set_value(300.0f);
    mover->movementSlider = slider;
    jump_button = make("JumpButton");
    mover->JumpButton = jump_button;
    // Rate of the drift back to the lane: each frame closes t * frame time of the gap, which the
    // drift test below works out with this 2.
    mover->t = 2.0f;
    frames(3);  // lands on the floor
  }
  float x() const { return mover->transform().local_position().x; }
  game::CharacterMove* mover = nullptr;
  eng::ui::Slider* slider = nullptr;
  eng::GameObject* jump_button = nullptr;
};

// The right button goes down last, so a negative move shows that left has priority and not that
// the latest press wins. The size of the move is the slider's value.
TEST_F(SideStepper, BothButtonsHeldTheLeftOneWins) {
  mover->PointerDownLeft();
  mover->PointerDownright();
  frames(1);
  EXPECT_EQ(mover->horizaontalmove, -300.0f);
  // The slider sets the speed every frame.
  slider->set_value(120.0f);
  frames(1);
  EXPECT_EQ(mover->speed, 120.0f);
  EXPECT_EQ(mover->horizaontalmove, -120.0f);
  const float before = x();
  frames(6);
  EXPECT_LT(x(), before) << "it moves left";
}

TEST_F(SideStepper, StopsPastTheLeftLimitAndComesBackWithTheRightButton) {
  // Places the mover beyond the limit directly instead of walking it there. Its height is kept so
  // that it stays on the floor.
  mover->transform().set_local_position(eng::Vec3(-7.5f, mover->transform().local_position().y, 0.0f));
  mover->PointerDownLeft();
  frames(10);
  EXPECT_EQ(mover->horizaontalmove, 0.0f);
  EXPECT_NEAR(x(), -7.5f, 1e-4f) << "stopped at the left limit";
  // Left must be released first: it wins while both are held, so the right button alone would not
  // bring the mover back.
  mover->PointerUpLeft();
  mover->PointerDownright();
  frames(10);
  EXPECT_EQ(mover->horizaontalmove, 300.0f);
  EXPECT_GT(x(), -7.4f) << "pressing right moves it back";
  // One step moves it by speed x step time x move speed x step time sideways.
  const float before = x();
  // One step of a known length makes the distance exact: 300 * 0.02 = 6, times the move speed 10
  // is 60, times 0.02 is 1.2 units.
  world.step(0.02f);
  EXPECT_NEAR(x() - before, 300.0f * 0.02f * 10.0f * 0.02f, 1e-3f);
}

TEST_F(SideStepper, ReleasedItDriftsBackToItsLaneAndTheJumpButtonHidesInTheAir) {
  // The lane is the saved x, read before the mover is pushed aside, so that all later distances
  // are measured from it.
  const float rest = mover->saveposition.x;
  mover->PointerDownright();
  frames(20);
  mover->PointerUpright();
  const float away = x() - rest;
  // The gap has to be clearly open, or the one-frame check below would pass within its tolerance
  // without any drift.
  ASSERT_GT(away, 0.5f);
  frames(1);
  // Each frame closes t x frame time of the gap.
  EXPECT_NEAR(x() - rest, away * (1.0f - 2.0f * world.frame_duration()), 1e-3f);
  // The gap shrinks by a constant factor and never quite closes in theory. After 300 frames at 60
  // a second about 0.00004 of it is left, hence a tolerance and not an exact match.
  frames(300);
  EXPECT_NEAR(x(), rest, 1e-2f);
  EXPECT_TRUE(jump_button->active_self()) << "grounded: the jump button is offered";

  // Jump: the button hides until it lands again.
  tc().press("Jump");
  // Leaving the ground may take more than one step, so up to six are allowed. The hidden button is
  // the sign that the mover is in the air.
  bool lifted = false;
  for (int i = 0; i < 6 && !lifted; ++i) {
    world.step(0.02f);
    lifted = !jump_button->active_self();
  }
  ASSERT_TRUE(lifted);
  tc().release("Jump");
  EXPECT_GT(mover->transform().local_position().y, 0.1f);
  // The bound of 200 steps, 4 s of game time, lets a jump that never lands fail the check below
  // instead of hanging the test.
  for (int i = 0; i < 200 && !jump_button->active_self(); ++i) world.step(0.02f);
  EXPECT_TRUE(jump_button->active_self()) << "landed";
}

// --- CharacterSimpleMove -----------------------------------------------------------------

TEST_F(OnFoot, SimpleMoveWalksInItsFacingOnTheEngineAxes) {
  ground();
  eng::GameObject* o = make("Walker");
  o->transform().set_position(eng::Vec3(0.0f, 0.05f, 0.0f));
  // Turning away from +z separates facing from world axes: a mover that ignored its rotation would
  // travel along z, which must stay at 0 here.
  o->transform().set_euler_angles(eng::Vec3(0.0f, 90.0f, 0.0f));  // facing +x
  o->add_component<eng::CharacterController>();
  auto* walker = o->add_component<game::CharacterSimpleMove>();
  walker->_moveSpeed = 2.0f;
  // Without smoothing, W gives the full axis value at once, so one second at speed 2 covers 2
  // units. A gradual rise would fall short of that.
  input->set_smooth_axes(false);
  live->key_down(eng::Key::W);
  world.step_seconds(1.0f);
  EXPECT_TRUE(walker->IsGrounded);
  EXPECT_NEAR(o->transform().position().x, 2.0f, 0.1f);
  EXPECT_NEAR(o->transform().position().z, 0.0f, 1e-3f);
}

// --- RollerBladeScript ---------------------------------------------------------------------

TEST_F(OnFoot, RollerBladeSettlesAtTopSpeedLessOneCoastAndCoastsDownByAFrameLoss) {
  ground();
  eng::GameObject* o = make("Skater");
  o->transform().set_position(eng::Vec3(0.0f, 0.05f, 0.0f));
  o->add_component<eng::CharacterController>();
  animator_on(*o);
  auto* skater = o->add_component<game::RollerBladeScript>();
  set_axis("Horizontal", 0.0f);
  set_axis("Vertical", 0.0f);
  // The skater needs these frames with a centred stick to land; the speed sequence below counts
  // from standing still on the ground.
  frames(3);
  ASSERT_TRUE(skater->controller->is_grounded());

  // Held fully forward it gains 1 and loses 0.05 a frame up to the top speed...
  set_axis("Vertical", 1.0f);
  for (int i = 1; i <= 6; ++i) {
    frames(1);
    // The sixth frame ends at 5.7. The next would gain to 6.7, is capped at 6 and then loses 0.05,
    // giving 5.95. The cap comes before the loss, which is why the speed never rests at 6.
    EXPECT_NEAR(skater->forwardVelocity, 0.95f * static_cast<float>(i), 1e-4f) << "frame " << i;
  }
  // ...and then settles at the top speed less one frame's coasting loss.
  for (int i = 0; i < 10; ++i) {
    frames(1);
    EXPECT_NEAR(skater->forwardVelocity, 5.95f, 1e-5f) << "frame " << i;
  }
  EXPECT_GT(o->transform().position().z, 0.5f);
  EXPECT_NEAR(skater->animator->get_float("SkateForward"), 1.0f, 1e-6f);

  set_axis("Vertical", 0.0f);
  float expected = 5.95f;
  int frames_to_rest = 0;
  // The frame limit ends the loop if the speed never reaches 0; the count check afterwards then
  // fails.
  while (skater->forwardVelocity > 0.0f && frames_to_rest < 200) {
    frames(1);
    ++frames_to_rest;
    // Replays the loss step by step with the same clamp, so a wrong frame is reported where it
    // happens and not only at the end.
    expected = std::max(expected - 0.05f, 0.0f);
    ASSERT_NEAR(skater->forwardVelocity, expected, 1e-4f) << "frame " << frames_to_rest;
  }
  EXPECT_EQ(skater->forwardVelocity, 0.0f);
  EXPECT_EQ(frames_to_rest, 119) << "5.95 / 0.05 frames, the last one clamped at 0";
  frames(5);
  EXPECT_EQ(skater->forwardVelocity, 0.0f) << "it never rolls backwards";

  // Pulled back the brake takes a fraction off and the skater turns with the stick.
  set_axis("Vertical", 1.0f);
  // From rest the settled speed is reached on the seventh frame, so ten are enough.
  frames(10);
  ASSERT_NEAR(skater->forwardVelocity, 5.95f, 1e-5f);
  set_axis("Vertical", -1.0f);
  set_axis("Horizontal", 0.5f);
  const float yaw = o->transform().euler_angles().y;
  frames(1);
  // Coasting still applies while braking: 5.95 - 0.005 - 0.05 = 5.895.
  EXPECT_NEAR(skater->forwardVelocity, 5.95f - 0.005f - 0.05f, 1e-4f);
  EXPECT_NEAR(o->transform().euler_angles().y - yaw, 0.5f, 1e-3f) << "half a degree a frame";
}

// --- Jump ------------------------------------------------------------------------------------

TEST_F(OnFoot, TwoSpacePressesBeforeAPhysicsStepGiveOneImpulse) {
  // The long physics step leaves room for the four frames of key presses below. With a shorter one
  // a step could fall between the presses and each would get its own impulse.
  world.time().fixed_delta_time = 0.1f;  // six frames between physics steps
  eng::GameObject* o = make("Jumper");
  eng::Rigidbody* rb = body_on(*o);
  o->add_component<eng::BoxCollider>();
  auto* jump = o->add_component<game::Jump>();
  // Step to just after a physics step.
  world.step_seconds(0.1f);
  while (world.time().fixed_time + 0.1 - world.time().time > 0.09) frames(1);
  ASSERT_EQ(jump->_rigidbody.get(), rb);
  // Reference for noticing the next physics step: while fixed_time equals this value, no step has
  // run.
  const double step_before = world.time().fixed_time;
  live->key_down(eng::Key::Space);
  frames(1);
  // The key has to come up between the presses, so that the second is a new press and not the
  // first one still held.
  live->key_up(eng::Key::Space);
  frames(1);
  live->key_down(eng::Key::Space);
  frames(1);
  live->key_up(eng::Key::Space);
  frames(1);
  ASSERT_EQ(world.time().fixed_time, step_before) << "both presses came before the next step";
  // The request is a flag and not a count, so the second press changes nothing. The physics step
  // uses it up and clears it.
  EXPECT_TRUE(jump->_shouldJump);
  while (world.time().fixed_time == step_before) frames(1);
  EXPECT_FALSE(jump->_shouldJump);
  // A force of 300 over one 0.1 s step on a 1 kg body: 30 m/s up, once.
  EXPECT_NEAR(rb->velocity().y, 30.0f, 1e-3f);
  // Several more physics steps run here. An unchanged speed rules out a repeated force, and also
  // depends on gravity not acting on this body.
  world.step_seconds(0.5f);
  EXPECT_NEAR(rb->velocity().y, 30.0f, 1e-3f) << "no second impulse";
}

// --- Trigger volumes ----------------------------------------------------------------------------

TEST_F(OnFoot, ControllerSwitchVolumesActOnThePlayerWithABehaviourManagerOnly) {
  eng::GameObject* player = visitor("Player", "Player");
  auto* manager = player->add_component<eng::ThirdPersonBehaviourManager>();
  eng::GameObject* other = visitor("Npc", "Untagged");
  auto* other_manager = other->add_component<eng::ThirdPersonBehaviourManager>();
  eng::GameObject* bare = visitor("Bare", "Player");  // no behaviour manager: nothing happens
  eng::GameObject* stop = volume("Stop", eng::Vec3(0, 0, 0));
  stop->add_component<game::playerStop>();
  // Placed 20 units from the stop volume so that a visitor to one is not also inside the other.
  eng::GameObject* go = volume("Go", eng::Vec3(20, 0, 0));
  go->add_component<game::playerStart>();

  enter(*other, *stop);
  EXPECT_TRUE(other_manager->enabled()) << "untagged objects are ignored";
  enter(*bare, *stop);
  EXPECT_EQ(world.errors_reported(), 0u);
  // Stop has to come before start: the manager begins enabled, so the start volume's effect shows
  // only once it has been switched off.
  enter(*player, *stop);
  EXPECT_FALSE(manager->enabled());
  enter(*player, *go);
  EXPECT_TRUE(manager->enabled());
}

TEST_F(OnFoot, CrouchAndSwimVolumesSetTheirTriggers) {
  struct Case {
    const char* cls;
    const char* trigger;
    bool anyone;  // reacts to any collider, not only the player
  };
  const Case cases[] = {
      {"crouch", "crouch", false},
      {"uncrouch", "nocrouch", false},
      {"swimming", "swim", true},
      {"swimoffcnt", "swimoff", true},
  };
  // Each case gets its own place, 10 units further along x, so that earlier volumes, which stay in
  // the world, do not react to later visitors.
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    eng::GameObject* body = make(std::string("Body ") + c.cls);
    eng::Animator& anim = animator_on(*body);
    eng::GameObject* controls = make("SwimControls");
    eng::GameObject* v = volume(c.cls, eng::Vec3(x, 0, 0));
    x += 10.0f;
    eng::Component* b = eng::add_component_by_name(*v, c.cls);
    ASSERT_NE(b, nullptr);
    // The two families keep their player reference in different base classes. The pointer cast
    // gives null for a crouch volume; the reference cast in the other branch would throw if the
    // class belonged to neither.
    if (auto* swim = dynamic_cast<game::player_detail::SwimVolume*>(b)) {
      swim->player = body;
      swim->swimcontrols = controls;
    } else {
      dynamic_cast<game::player_detail::CrouchVolume&>(*b).player = body;
    }

    eng::GameObject* stranger = visitor("Stranger", "Untagged");
    enter(*stranger, *v);
    EXPECT_EQ(trigger_set(anim, c.trigger), c.anyone);
    // Clears what the stranger may have set, so the next check can pass only through the player's
    // own entry.
    anim.reset_trigger(c.trigger);
    eng::GameObject* player = visitor("Player", "Player");
    enter(*player, *v);
    EXPECT_TRUE(trigger_set(anim, c.trigger));
    // The swim volumes hide the swim controls; neither shows them.
    EXPECT_EQ(controls->active_self(), !c.anyone);
    world.destroy(stranger);
    world.destroy(player);
    frames(1);
  }
}

TEST_F(OnFoot, TeleportVolumesMoveThePlayerAndOneSwapsTheCharacterModel) {
  eng::GameObject* player = visitor("Player", "Player");
  eng::Animator& anim = animator_on(*player);
  eng::GameObject* spot = make("Spot");
  spot->transform().set_position_and_rotation(eng::Vec3(30, 1, 5), eng::math::euler(0, 90, 0));

  // spawnpoint: position only.
  eng::GameObject* spawn = volume("Spawn", eng::Vec3(0, 0, 0));
  spawn->add_component<game::spawnpoint>()->SpawnPoint = &spot->transform();
  // Differs from the spot's 90 degrees, so a volume that also copied the rotation would be caught.
  player->transform().set_rotation(eng::math::euler(0, 30, 0));
  enter(*player, *spawn);
  EXPECT_TRUE(near(player->transform().position(), eng::Vec3(30, 1, 5)));
  EXPECT_NEAR(player->transform().euler_angles().y, 30.0f, 1e-3f) << "rotation unchanged";

  // changeposition: position and rotation.
  eng::GameObject* change = volume("Change", eng::Vec3(-20, 0, 0));
  auto* cp = change->add_component<game::changeposition>();
  cp->player = player;
  cp->newposition = &spot->transform();
  // The previous volume left the player on the spot. Moving it away first means the position check
  // proves a new teleport.
  player->transform().set_position(eng::Vec3(50, 0, 0));
  enter(*player, *change);
  EXPECT_TRUE(near(player->transform().position(), eng::Vec3(30, 1, 5)));
  EXPECT_NEAR(player->transform().euler_angles().y, 90.0f, 1e-3f);

  // Playerposition: the player goes on as another character model.
  eng::Avatar avatar;
  eng::GameObject* first = make("Character1", player);
  eng::GameObject* second = make("Character2", player);
  // The second model starts hidden and the first visible, so both checks at the end need a real
  // change.
  second->set_active(false);
  eng::GameObject* swap = volume("Swap", eng::Vec3(-40, 0, 0));
  auto* pp = swap->add_component<game::Playerposition>();
  pp->player = player;
  pp->newposition = &spot->transform();
  pp->character1 = first;
  pp->switchcaharacter = second;
  pp->switchcaharacteravatar = &avatar;
  player->transform().set_position(eng::Vec3(50, 0, 0));
  enter(*player, *swap);
  EXPECT_TRUE(near(player->transform().position(), eng::Vec3(30, 1, 5)));
  // The volume is given only the player, not the animator, so the avatar must reach the animator
  // through the player object. It is compared by address.
  EXPECT_EQ(anim.get_avatar(), &avatar);
  EXPECT_FALSE(first->active_self());
  EXPECT_TRUE(second->active_self());
}

}  // namespace
