// The surfing run's rings, coins, breakable obstacles and the steered surfer
// on a bare world.
#include "game/action/surf.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/player/path_followers.hpp"
#include "engine/input/script.hpp"
#include "engine/render/camera.hpp"
#include "tests/action/action_fixture.hpp"

#include <cmath>

namespace test {
namespace {

// Gives each test a board made as a "Surfer" visitor, the one the rings, coins and obstacles react
// to. Tests that need a stranger make another visitor under "Player" and check that nothing
// happens.
class Surf : public ActionFixture {
 protected:
  Surf() { board = visitor("Board", "Surfer"); }
  eng::GameObject* board = nullptr;
};

TEST_F(Surf, OnlyTheNextRingShowsAndTheLastPassShowsNone) {
  eng::GameObject* list_obj = make("Rings");
  list_obj->set_tag(eng::Tag("CP"));
  auto* list = list_obj->add_component<game::checkpointsScript>();
  std::vector<eng::GameObject*> rings;
  for (int i = 0; i < 3; ++i) {
    auto& ring = volume<game::CheckPointsTriggerd>("Ring" + std::to_string(i), eng::Vec3(0, 0, 10.0f * static_cast<float>(i + 1)));
    ring.audioManager = am;
    // The test itself lays out the starting state, first ring on and the other two off, so each
    // later change of visibility comes from the scripts under test.
    ring.game_object().set_active(i == 0);
    rings.push_back(&ring.game_object());
    list->checkpoints.push_back(rings.back());
  }
  frames(1);
  eng::GameObject* swimmer = visitor("Swimmer", "Player");
  // The assert on the result matters: without it the next check could pass merely because the
  // swimmer never got into the ring.
  ASSERT_GT(enter_trigger(world, *swimmer, *rings[0]), 0);
  EXPECT_EQ(list->index, 0) << "only the surfer counts";

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GT(enter_trigger(world, *board, *rings[static_cast<std::size_t>(i)]), 0);
    frames(1);
    EXPECT_EQ(list->index, i + 1);
    EXPECT_EQ(played("correct"), static_cast<std::size_t>(i + 1));
    // Looked up by name because the pointer in rings must not be used once the ring is destroyed.
    // The loop below starts at i + 1 for the same reason. After the first pass (i = 0) it expects
    // Ring1 on and Ring2 off; after the last it has nothing left to check.
    EXPECT_EQ(obj_named("Ring" + std::to_string(i)), nullptr) << "a passed ring goes";
    for (int j = i + 1; j < 3; ++j) EXPECT_EQ(rings[static_cast<std::size_t>(j)]->active_self(), j == i + 1);
  }
  EXPECT_EQ(list->index, 3);

  // A ring entered after the last is passed (one more in the scene, outside the list) stays and counts nothing.
  auto& extra = volume<game::CheckPointsTriggerd>("Extra", eng::Vec3(0, 0, 60));
  extra.audioManager = am;
  frames(1);
  // The index already equals the list's length, 3, so this pass must neither raise it nor play the
  // clip, and the ring must not be destroyed.
  ASSERT_GT(enter_trigger(world, *board, extra.game_object()), 0);
  frames(1);
  EXPECT_EQ(list->index, 3);
  EXPECT_NE(obj_named("Extra"), nullptr);
  EXPECT_EQ(played("correct"), 3u);
}

TEST_F(Surf, ACoinPaysItsValueOnceAndTwoCoinsAtOncePayBoth) {
  auto& a = volume<game::CoinScript>("CoinA", eng::Vec3(0, 0, 10));
  auto& b = volume<game::CoinScript>("CoinB", eng::Vec3(0.5f, 0, 10));
  a.value = 5;
  b.value = 20;
  a.audioManager = b.audioManager = am;
  // A second board collider on the surfer touches the coins in the same step.
  eng::GameObject* fin = visitor("Fin", "Surfer");
  // As a child of the board, 0.2 to its side, the fin travels with it, so one move brings both
  // colliders to coins that lie only 0.5 apart.
  fin->transform().set_parent(&board->transform(), false);
  fin->transform().set_local_position(eng::Vec3(0.2f, 0, 0));
  frames(1);
  // The test never sets GM; the coin has to find the manager by itself during the frame above.
  ASSERT_EQ(a.GM.get(), manager);
  ASSERT_GT(enter_trigger(world, *board, a.game_object()), 0);
  frames(1);
  // 5 + 20 = 25. A coin paid once per touching collider would give more, and a total written over
  // by the second coin would give less.
  EXPECT_EQ(prefs.prefs().get_int("Coins"), 25);
  EXPECT_EQ(hud->CoinsText->text, "25");
  // "wrong" is the clip a coin plays when it is taken, here once for each of the two.
  EXPECT_EQ(played("wrong"), 2u);
  EXPECT_EQ(obj_named("CoinA"), nullptr);
  EXPECT_EQ(obj_named("CoinB"), nullptr);
  frames(10);
  EXPECT_EQ(prefs.prefs().get_int("Coins"), 25) << "paid once";
}

class Obstacle : public Surf {
 protected:
  // An obstacle with two chunks and one intact part, on the ground.
  game::destruction& obstacle(bool auto_destroy) {
    // With gravity off, the chunks' speed after the break comes from the push and not from
    // falling.
    physics->set_gravity(eng::Vec3(0.0f));
    auto& d = volume<game::destruction>("Crate", eng::Vec3(0, 0, 10));
    d.game_object().add_component<eng::MeshRenderer>();
    auto* crack = d.game_object().add_component<eng::AudioSource>();
    // Kept silent at the start, so that a playing source later proves that the break started it.
    crack->playOnAwake = false;
    crack->clip = clips[4].get();
    d.AutoDestroy = auto_destroy;
    intact = make("Intact", &d.game_object());
    // Off beforehand, so finding it on after the first frame shows that the obstacle's start
    // turned it on.
    intact->set_active(false);  // shown when it starts
    fx = make("Dust", &d.game_object());
    fx->set_active(false);
    d.HidingObjs = {intact};
    d.FX = fx;
    for (int i = 0; i < 2; ++i) {
      eng::GameObject* c = make("Chunk" + std::to_string(i), &d.game_object());
      c->transform().set_local_position(eng::Vec3(static_cast<float>(i) - 0.5f, 0, 0));
      // The chunks are turned 0 and 90 degrees, so their backward axes differ (-z and -x). A push
      // in one shared direction would fail the velocity check for at least one of them.
      c->transform().set_euler_angles(eng::Vec3(0, 90.0f * static_cast<float>(i), 0));
      c->add_component<eng::BoxCollider>()->size = eng::Vec3(0.3f);
      c->add_component<eng::Rigidbody>();
      c->set_active(false);
      chunks.push_back(c);
      d.Chunks.push_back(c);
    }
    return d;
  }
  // Broken means all four signs at once: intact part hidden, effect shown, first chunk shown, own
  // renderer off. It reads the members filled by obstacle(), so call that first, and only while
  // the obstacle still exists.
  bool broken(const game::destruction& d) const {
    return !intact->active_self() && fx->active_self() && chunks[0]->active_self() &&
           !d.game_object().get_component<eng::MeshRenderer>()->enabled();
  }
  eng::GameObject* intact = nullptr;
  eng::GameObject* fx = nullptr;
  std::vector<eng::GameObject*> chunks;
};

TEST_F(Obstacle, BreaksByItselfAfterTwoSecondsAndGoesFifteenSecondsLater) {
  auto& d = obstacle(true);
  frames(1);
  EXPECT_TRUE(intact->active_self());
  const float pitch = d.game_object().get_component<eng::AudioSource>()->pitch;
  EXPECT_GE(pitch, 0.7f);
  EXPECT_LE(pitch, 1.1f);
  const double started = world.time().time;
  while (!broken(d) && world.time().time - started < 5.0) world.step();
  // The loop above gives up after 5 seconds of game time, so this assert tells a break from a
  // timeout.
  ASSERT_TRUE(broken(d));
  EXPECT_NEAR(world.time().time - started, 2.0, 0.05);
  EXPECT_FALSE(d.game_object().get_component<eng::BoxCollider>()->enabled());
  EXPECT_TRUE(d.game_object().get_component<eng::AudioSource>()->is_playing());
  std::vector<eng::Vec3> backward;
  // Recorded right at the break: the chunks spin from then on, and their current axes would no
  // longer match the direction of the push.
  for (eng::GameObject* c : chunks) backward.push_back(-c->transform().forward());
  frames(2);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // Pushed along its own backward axis (as it was at the break), and spinning.
    eng::Rigidbody& body = *chunks[i]->get_component<eng::Rigidbody>();
    // The dot product is the part of the velocity along the recorded axis, so a chunk flung
    // sideways fails however fast it is.
    EXPECT_GT(glm::dot(body.velocity(), backward[i]), 1.0f) << chunks[i]->name;
    EXPECT_GT(glm::length(body.angular_velocity()), 0.1f) << chunks[i]->name;
  }
  const double broke = world.time().time;
  // The reference turns false when the object is destroyed, which ends the wait. From here on d
  // may be gone and must not be read.
  eng::Ref<eng::GameObject> gone = &d.game_object();
  while (gone && world.time().time - broke < 20.0) world.step();
  EXPECT_FALSE(gone);
  EXPECT_NEAR(world.time().time - broke, 15.0, 0.1);
}

TEST_F(Obstacle, WithoutTheSelfBreakItWaitsForTheSurferAndBreaksOnce) {
  auto& d = obstacle(false);
  d.DestroyAftertime = false;
  frames(1);
  // Well past the two seconds of the self-break, so an obstacle that ignored AutoDestroy being off
  // would show here.
  seconds(5.0f);
  EXPECT_FALSE(broken(d));
  eng::GameObject* gull = visitor("Gull", "Player");
  ASSERT_GT(enter_trigger(world, *gull, d.game_object()), 0);
  EXPECT_FALSE(broken(d)) << "only the surfer breaks it";
  ride_into(*board, d.game_object());
  EXPECT_TRUE(broken(d));
  EXPECT_EQ(d.game_object().get_component<eng::AudioSource>()->is_playing(), true);
  // Twice the fifteen seconds after which a broken obstacle otherwise goes.
  seconds(30.0f);
  EXPECT_NE(obj_named("Crate"), nullptr) << "kept when DestroyAftertime is off";
}

TEST_F(Obstacle, ATapOnItBreaksItOnceWhileBreakByClickIsSet) {
  auto& d = obstacle(false);
  d.BreakByClick = true;
  eng::GameObject* cam = make("Camera");
  cam->set_tag(eng::Tag("MainCamera"));
  cam->add_component<eng::Camera>();
  cam->transform().set_position(eng::Vec3(0, 0, 0));  // looking down +z at the crate
  eng::InputScript script;
  // The waits below fall around these times: 0.8 s ends between the two taps, and 0.5 s more
  // reaches 1.3 s, after the second. The tap at (640, 360) goes straight ahead to the crate, the
  // one at (100, 100) passes beside it.
  script.at(0.5).tap(100, 100).at(1.0).tap(640, 360);
  input->add_source<eng::ScriptedInputSource>(script);
  seconds(0.8f);
  EXPECT_FALSE(broken(d)) << "a tap beside it";
  seconds(0.5f);
  EXPECT_TRUE(broken(d));
  // The break clears the flag itself, which is what keeps a further tap from breaking the crate
  // again.
  EXPECT_FALSE(d.BreakByClick);
}

TEST_F(Surf, TheSteeredSurferJumpsOnlyFromTheSurface) {
  physics->set_gravity(eng::Vec3(0, -9.81f, 0));
  eng::GameObject* water = make("Water");
  water->set_tag(eng::Tag("Water"));
  auto* surface = water->add_component<eng::MeshCollider>();
  surface->source = eng::MeshSource::Plane;
  surface->size = eng::Vec3(100, 0, 100);
  eng::GameObject* surfer = make("Surfer");
  surfer->transform().set_position(eng::Vec3(0, 0.5f, 0));
  surfer->add_component<eng::CharacterController>();
  auto* mover = surfer->add_component<game::SurferMovement>();
  EXPECT_FLOAT_EQ(mover->playerSpeed, 2.0f);
  EXPECT_FLOAT_EQ(mover->jumpHeight, 1.0f);
  EXPECT_FLOAT_EQ(mover->gravityValue, -9.81f);
  // The surfer starts half a unit up and needs this time to drop onto the water; the jump below
  // depends on its being grounded.
  seconds(1.0f);
  ASSERT_TRUE(mover->groundedPlayer);

  // The axes move it at playerSpeed and turn it to face the way it goes.
  input->controls().set_axis("Horizontal", 1.0f);
  const eng::Vec3 from = surfer->transform().position();
  seconds(1.0f);
  // An axis held at 1 for one second at playerSpeed 2 covers 2 units.
  EXPECT_NEAR(surfer->transform().position().x - from.x, 2.0f, 0.1f);
  EXPECT_NEAR(glm::dot(surfer->transform().forward(), eng::Vec3(1, 0, 0)), 1.0f, 1e-3f);
  input->controls().set_axis("Horizontal", 0.0f);

  // Jump: the vertical speed gets sqrt(3 x 9.81), about 5.42.
  input->controls().press("Jump");
  frames(1);
  input->controls().release("Jump");
  frames(1);
  // Two frames have run since the press, each taking 9.81 / 60 off the speed: about 5.42 - 0.33 =
  // 5.10.
  EXPECT_NEAR(mover->playerVelocity.y, std::sqrt(3.0f * 9.81f) - 9.81f * 2.0f / 60.0f, 0.05f);
  frames(6);
  ASSERT_FALSE(mover->groundedPlayer);
  const float rising = mover->playerVelocity.y;
  input->controls().press("Jump");  // in the air: nothing
  frames(1);
  input->controls().release("Jump");
  frames(1);
  // Gravity alone lowers the speed over these two frames; a second jump in the air would have
  // raised it above the earlier value.
  EXPECT_LT(mover->playerVelocity.y, rising);
  // The whole flight lasts about 2 x 5.42 / 9.81 = 1.1 s, so two seconds leave room to land and
  // settle.
  seconds(2.0f);
  EXPECT_TRUE(mover->groundedPlayer) << "back on the water";
}

}  // namespace
}  // namespace test

namespace test {
namespace {

// Drops the water's collider when anything enters its volume, as a barrel does.
class DropsTheWater : public eng::Behaviour {
 public:
  // Must be set before anything enters the volume, since the callback uses it without a check.
  eng::Ref<eng::MeshCollider> water;
  void on_trigger_enter(eng::Collider&) override { water->set_enabled(false); }
};

// Covers a collider switched off from inside a trigger callback, while a body is resting on it:
// the body must start to fall and not stay hanging where it lay.
TEST_F(Surf, TheWaterDroppedInATriggerCallbackLetsWhatRestsOnItFall) {
  physics->set_gravity(eng::Vec3(0, -9.81f, 0));
  eng::GameObject* water = make("Water");
  auto* surface = water->add_component<eng::MeshCollider>();
  surface->source = eng::MeshSource::Plane;
  surface->size = eng::Vec3(60, 0, 60);
  eng::GameObject* piece = make("Piece");
  piece->transform().set_position(eng::Vec3(2, 0.3f, 0));
  piece->add_component<eng::BoxCollider>()->size = eng::Vec3(0.5f);
  piece->add_component<eng::Rigidbody>();
  seconds(1.0f);  // at rest on the water, touching it
  // At rest the half-unit box has its centre about 0.25 above the surface. This confirms that the
  // water held it before the collider goes.
  ASSERT_GT(piece->transform().position().y, 0.0f);
  auto& barrel = volume<DropsTheWater>("Barrel", eng::Vec3(0, 0, 10));
  barrel.water = surface;
  frames(1);
  ASSERT_GT(enter_trigger(world, *board, barrel.game_object()), 0);
  EXPECT_FALSE(surface->enabled());
  seconds(1.0f);
  // A free fall of one second covers about 4.9 units, so -1 is passed with a wide margin.
  EXPECT_LT(piece->transform().position().y, -1.0f) << "nothing holds it up any more";
}

}  // namespace
}  // namespace test

namespace test {
namespace {

// The finishes on a bare world: a rider on a loop with its speed slider, the
// cameras by their tags and the ring list.
class Finish : public ActionFixture {
 protected:
  // Builds what the finishes work with. The loop, the two cameras and the ring list carry tags,
  // while the slider is handed to the rider directly. The waypoints at 50 and 100 lie beyond the
  // finishes the tests put at 30.
  Finish() {
    eng::GameObject* loop = make("Loop");
    loop->set_tag(eng::Tag("Waypoint"));
    auto* points = loop->add_component<game::waypoincontainer>();
    for (float z : {50.0f, 100.0f}) {
      eng::GameObject* p = make("Point", loop);
      p->transform().set_position(eng::Vec3(0, 0, z));
      points->waypoints.push_back(&p->transform());
    }
    eng::GameObject* ui = make("SpeedSlider");
    ui->add_component<eng::ui::RectTransform>();
    auto* slider = ui->add_component<eng::ui::Slider>();
    slider->set_max_value(10.0f);
    slider->set_value(5.0f);
    surfer = make("Surfer");
    surfer->set_tag(eng::Tag("Player"));
    rider = surfer->add_component<game::followpath>();
    rider->boatspeed = slider;
    board = visitor("Board", "Surfer");
    cam = make("SurfCamera");
    cam->set_tag(eng::Tag("MainCamera"));
    end_cam = make("EndCamera");
    end_cam->set_tag(eng::Tag("CR"));
    eng::GameObject* list_obj = make("Rings");
    list_obj->set_tag(eng::Tag("CP"));
    rings = list_obj->add_component<game::checkpointsScript>();
    for (int i = 0; i < 2; ++i) {
      eng::GameObject* ring = make("Ring");
      // The rings are never ridden through here; they only give the list its length of two,
      // against which the tests set the index.
      ring->set_active(false);
      rings->checkpoints.push_back(ring);
    }
  }
  // Gives the time of the first record of the clip, or -1 if there is none, so a result below zero
  // means it was never played. Records of an earlier run must be cleared first.
  double played_at(const char* clip) const {
    for (const auto& r : audio->headless()->records())
      if (r.clip == clip) return r.time;
    return -1.0;
  }
  eng::GameObject* surfer = nullptr;
  game::followpath* rider = nullptr;
  eng::GameObject* board = nullptr;
  eng::GameObject* cam = nullptr;
  eng::GameObject* end_cam = nullptr;
  game::checkpointsScript* rings = nullptr;
};

TEST_F(Finish, TheRingFinishWinsWithEveryRingPassedAndLosesOtherwiseTwoSecondsAfterItsClip) {
  struct Case {
    int passed;
    bool won;
  };
  for (const Case c : {Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(c.passed);
    // The first case leaves this camera off, the end camera on and the rider disabled, so all
    // three are put back before the second.
    cam->set_active(true);
    end_cam->set_active(true);
    rider->set_enabled(true);
    // The board still stands where the first finish was; left there, it would touch the new one as
    // soon as that is made.
    board->transform().set_position(eng::Vec3(0, 100, 0));  // off the course
    auto& finish = volume<game::finishpoint>("Finish", eng::Vec3(0, 0, 30));
    finish.audioManager = am;
    frames(1);
    EXPECT_FALSE(end_cam->active_self()) << "the end camera is off once the finish has started";
    // With two rings in the list, 2 means all passed and wins, while 1 loses.
    rings->index = c.passed;
    // Without clearing both logs, the second case would find the first one's "Win" clip and count
    // two reports.
    audio->headless()->clear();
    gm->at.clear();
    ride_into(*board, finish.game_object());
    EXPECT_FALSE(rider->enabled()) << "the surfer stops";
    EXPECT_FALSE(cam->active_self());
    EXPECT_TRUE(end_cam->active_self());
    const double clip = played_at(c.won ? "Win" : "Lose");
    ASSERT_GT(clip, 0.0);
    EXPECT_LT(played_at(c.won ? "Lose" : "Win"), 0.0);
    seconds(3.0f);
    // Three seconds go past the two-second delay, so a repeated report shortly after the first
    // would be counted too.
    ASSERT_EQ(gm->at.size(), 1u) << "one report";
    EXPECT_NEAR(gm->at[0] - clip, 2.0, 0.05);
    EXPECT_EQ(gm->won, c.won ? 1 : 0);
    EXPECT_EQ(obj_named("Finish"), nullptr) << "the finish goes with its report";
    // Reset for the next case, which expects won to be 0 after a loss.
    gm->won = gm->lost = 0;
  }
}

TEST_F(Finish, TheCoinFinishWinsOnArrivalAndStays) {
  auto& finish = volume<game::coinslevelfinifh>("CoinFinish", eng::Vec3(0, 0, 30));
  finish.audioManager = am;
  frames(1);
  // A ring list tagged "CP" is present in this world, so an empty reference shows that the finish
  // did not look it up.
  EXPECT_EQ(finish.CheckPoints.get(), nullptr) << "it has no use for the ring list";
  ride_into(*board, finish.game_object());
  EXPECT_FALSE(rider->enabled());
  EXPECT_TRUE(end_cam->active_self());
  const double clip = played_at("Win");
  ASSERT_GT(clip, 0.0);
  seconds(3.0f);
  ASSERT_EQ(gm->won, 1);
  EXPECT_NEAR(gm->at[0] - clip, 2.0, 0.05);
  // Unlike the ring finish, this one is still there after its report.
  EXPECT_NE(obj_named("CoinFinish"), nullptr);
}

}  // namespace
}  // namespace test
