// Skateboarding on a bare world: the start volume's swap, rolling, the held
// turn buttons and the drag pad, ramps, the fail volume and the collecting run.
#include "game/action/skate.hpp"
#include "tests/action/action_fixture.hpp"

#include <cmath>

namespace test {
namespace {

// Drives the skating components frame by frame and checks the skater's position, heading, animator
// and HUD, along with the fake game manager's win and loss counts. The skater starts 50 units up,
// clear of the volumes placed at height 0, so it meets them only when a test moves it in. Its
// model is a child with its own animator, which the ramp and the fail volume act on. Tests run a
// frame after wiring up the components and before acting, and switch off the rolling where it
// would disturb a measurement.
class Skate : public ActionFixture {
 protected:
  Skate() {
    skater = visitor("Skater", "skater", eng::Vec3(0, 50, 0));
    roll = skater->add_component<game::skatecontrols>();
    model = make("Model", skater);
    model_anim = model->add_component<eng::Animator>();
    skate_hud = make("SkateControls");
  }
  // Yaw in degrees. It wraps at a full turn, so turning tests compare headings with `delta_angle`
  // and don't subtract them.
  float heading() const { return skater->transform().euler_angles().y; }

  eng::GameObject* skater = nullptr;
  game::skatecontrols* roll = nullptr;
  eng::GameObject* model = nullptr;
  eng::Animator* model_anim = nullptr;
  eng::GameObject* skate_hud = nullptr;
};

TEST_F(Skate, AnythingEnteringTheStartVolumeSwapsTheWalkerForTheSkater) {
  auto& start = volume<game::skatecontrollsactivator>("Start", eng::Vec3(0, 0, 20));
  eng::GameObject* walker = make("Walker");
  eng::GameObject* sprint = make("Sprint");
  // The skater and its controls start hidden, so finding them active afterwards proves that the
  // volume switched them on.
  skater->set_active(false);
  skate_hud->set_active(false);
  start.player = walker;
  start.gm = manager;
  start.plskate = skater;
  start.skatecontrols = skate_hud;
  start.sprint = sprint;
  start.pausbtn = &hud->PauseButton->game_object();
  frames(1);

  eng::GameObject* crate = visitor("Crate", "Untagged");  // no tag test: a crate starts it too
  ASSERT_GT(enter_trigger(world, *crate, start.game_object()), 0);
  EXPECT_FALSE(walker->active_self());
  EXPECT_TRUE(skater->active_self());
  EXPECT_TRUE(skate_hud->active_self());
  EXPECT_FALSE(sprint->active_self());
  EXPECT_FALSE(hud->PlayerControls->enabled()) << "the on-foot controls are hidden";
  // The pause button's image is disabled, which is a different thing from deactivating its object.
  EXPECT_FALSE(hud->PauseButton->game_object().get_component<eng::ui::Image>()->enabled());
}

TEST_F(Skate, TheSkaterRollsHalfItsSpeedASecondAlongItsOwnX) {
  // With `moveSpeed` 4 the skater covers 2 units a second, so 60 frames take it to z = -2 from
  // where it was measured.
  skater->transform().set_euler_angles(eng::Vec3(0, 90, 0));  // own x is world -z
  roll->moveSpeed = 4.0f;
  // One frame passes before the start position is read, so the first update isn't part of the
  // measured distance.
  frames(1);
  const eng::Vec3 from = skater->transform().position();
  frames(60);
  const eng::Vec3 moved = skater->transform().position() - from;
  EXPECT_NEAR(moved.z, -2.0f, 1e-3f);
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  roll->set_enabled(false);
  frames(30);
  EXPECT_NEAR(skater->transform().position().z, from.z - 2.0f, 1e-3f) << "disabled, it stands";
}

// Sets the held flags directly to test the turning itself, then goes through the event system to
// test how the flags are set and cleared.
TEST_F(Skate, TurnButtonsTurnWhileHeldAndCancelEachOtherOut) {
  roll->set_enabled(false);
  eng::GameObject* left_b = screen_button("Left", eng::Vec2(150, 150));
  eng::GameObject* right_b = screen_button("Right", eng::Vec2(400, 150));
  auto* left = left_b->add_component<game::skateleft>();
  auto* right = right_b->add_component<game::skateright>();
  left->player = right->player = skater;
  left->speed = right->speed = 1;
  frames(1);

  struct Case {
    bool left, right;
    float degrees_a_second;
  };
  for (const Case c : {Case{true, false, -90.0f}, Case{false, true, 90.0f}, Case{true, true, 0.0f}}) {
    SCOPED_TRACE(std::to_string(c.left) + std::to_string(c.right));
    // Each case starts at 180 degrees, well away from the wrap at 0. Half a second at 90 degrees a
    // second gives 135 for left, 225 for right and 180 for both.
    skater->transform().set_euler_angles(eng::Vec3(0, 180, 0));
    left->pressed = c.left;
    right->pressed = c.right;
    frames(30);
    EXPECT_NEAR(eng::math::delta_angle(180.0f, heading()), c.degrees_a_second * 0.5f, 1e-2f);
    left->pressed = right->pressed = false;
  }

  // Through the pointer: down turns, leaving the button keeps it held, up stops it in the same frame.
  skater->transform().set_euler_angles(eng::Vec3(0, 180, 0));
  const eng::Vec2 at(150, 150);
  // Makes sure that the left button is what the pointer hits at this point, before relying on it.
  ASSERT_EQ(es->raycast(at), left_b);
  es->pointer_down(at);
  EXPECT_TRUE(left->pressed);
  es->pointer_move(eng::Vec2(700, 600));
  EXPECT_TRUE(left->pressed) << "a pointer off the button is still held";
  frames(60);
  // The release happens far from the button and must still reach it, otherwise the skater would go
  // on turning with no finger down.
  es->pointer_up(eng::Vec2(700, 600));
  EXPECT_FALSE(left->pressed);
  const float turned = eng::math::delta_angle(180.0f, heading());
  EXPECT_NEAR(turned, -90.0f, 1e-2f);
  // One more frame of turning would add 1.5 degrees, far more than the tolerance below.
  frames(1);
  EXPECT_NEAR(eng::math::delta_angle(180.0f, heading()), turned, 1e-4f) << "released: no more turn";
}

TEST_F(Skate, TheDragPadMovesAndTurnsTheSkaterByItsAxesWhileHeld) {
  // Rolling is off so that all movement measured here comes from the pad.
  roll->set_enabled(false);
  eng::GameObject* pad = screen_button("Pad", eng::Vec2(1000, 200), eng::Vec2(200));
  auto* drag = pad->add_component<game::skatemove>();
  drag->player = skater;
  drag->speed = 6.0f;
  drag->rotationspeed = 90.0f;
  skater->transform().set_euler_angles(eng::Vec3(0, 0, 0));  // facing +z
  frames(1);
  // The axes are set before the pad is pressed, which shows that axis values alone don't move the
  // skater.
  input->controls().set_axis("Horizantal", 1.0f);
  input->controls().set_axis("Vertical", 0.0f);
  const eng::Vec3 from = skater->transform().position();
  frames(30);
  EXPECT_NEAR(glm::length(skater->transform().position() - from), 0.0f, 1e-5f) << "not held: nothing";

  es->pointer_down(eng::Vec2(1000, 200));
  ASSERT_TRUE(drag->pressed);
  frames(30);
  // The path runs straight along +x although the skater turns from 0 to 45 degrees meanwhile, so
  // the movement follows the pad's axes and not the heading.
  const eng::Vec3 moved = skater->transform().position() - from;
  EXPECT_NEAR(moved.x, 3.0f, 1e-3f) << "half a second at 6 along +x";
  EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
  EXPECT_NEAR(heading(), 45.0f, 0.05f) << "turning towards +x at 90 degrees a second";
  // Another second at 90 degrees a second would reach 135, but the turn ends at 90, where the
  // skater faces +x.
  frames(60);
  EXPECT_NEAR(heading(), 90.0f, 0.05f) << "and no further";

  // A diagonal pad reads as one unit of speed, not 1.41.
  input->controls().set_axis("Vertical", 1.0f);
  const eng::Vec3 mid = skater->transform().position();
  frames(60);
  // Both axes at 1 have a length of 1.41. Scaled back to 1, a second at speed 6 covers 6 units;
  // unscaled it would be about 8.5.
  EXPECT_NEAR(glm::length(skater->transform().position() - mid), 6.0f, 1e-3f);
  es->pointer_up(eng::Vec2(1000, 200));
  EXPECT_FALSE(drag->pressed);
}

TEST_F(Skate, ARampSetsJmpOnceForEachEntry) {
  auto& ramp = volume<game::skatejump>("Ramp", eng::Vec3(0, 0, 10));
  ramp.dummy = model;
  // Without this the skater could roll out of the ramp during the frames it should spend inside.
  roll->set_enabled(false);
  eng::GameObject* walker = visitor("Walker", "Player");
  frames(1);
  ASSERT_GT(enter_trigger(world, *walker, ramp.game_object()), 0);
  EXPECT_FALSE(model_anim->get_bool("jmp")) << "only skaters jump";

  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_GT(enter_trigger(world, *skater, ramp.game_object()), 0);
    EXPECT_TRUE(model_anim->get_bool("jmp"));
    // Clears the trigger by hand, so if it is set again while the skater stays inside, the next
    // check sees it.
    model_anim->reset_trigger("jmp");
    frames(10);  // staying inside jumps no more
    EXPECT_FALSE(model_anim->get_bool("jmp"));
    // Leaving lets the second pass count as a new entry, which must set the trigger again.
    ASSERT_GT(leave_trigger(world, *skater, ramp.game_object()), 0);
  }
}

TEST_F(Skate, TheFailVolumeStopsBothSkatersHidesTheirHudsAndLosesOnce) {
  eng::GameObject* other = visitor("Skater2", "skater", eng::Vec3(30, 50, 0));
  auto* roll2 = other->add_component<game::skatecontrols>();
  eng::GameObject* model2 = make("Model2", other);
  auto* anim2 = model2->add_component<eng::Animator>();
  eng::GameObject* hud2 = make("SkateControls2");
  auto& fail = volume<game::skatefail>("Fail", eng::Vec3(0, 0, 40));
  fail.gm = manager;
  fail.dummy = model;
  fail.dummy2 = model2;
  fail.skatplayer = skater;
  fail.skatplayer2 = other;
  fail.skatecontrols = skate_hud;
  fail.skatecontrols2 = hud2;
  // Both skaters are given a speed so that standing still means something: at 2, half a second
  // would otherwise move them 0.5 units.
  roll->moveSpeed = roll2->moveSpeed = 2.0f;
  frames(1);

  ASSERT_GT(enter_trigger(world, *skater, fail.game_object()), 0);
  EXPECT_EQ(gm->lost, 1);
  // Only the first skater entered, yet both roll components are disabled.
  EXPECT_FALSE(roll->enabled());
  EXPECT_FALSE(roll2->enabled());
  EXPECT_FALSE(skate_hud->active_self());
  EXPECT_FALSE(hud2->active_self());
  EXPECT_TRUE(model_anim->get_bool("done"));
  EXPECT_TRUE(anim2->get_bool("done"));
  EXPECT_TRUE(log.contains("okruk"));
  const eng::Vec3 stood = other->transform().position();
  frames(30);
  EXPECT_NEAR(glm::length(other->transform().position() - stood), 0.0f, 1e-5f) << "the other skater stands too";

  // The first skater leaves and the other enters, which is a valid new entry, so the unchanged
  // count shows that the volume remembers the loss.
  ASSERT_GT(leave_trigger(world, *skater, fail.game_object()), 0);
  ASSERT_GT(enter_trigger(world, *other, fail.game_object()), 0);
  EXPECT_EQ(gm->lost, 1) << "the level is lost once";
}

TEST_F(Skate, TheTenthItemWinsOnceAndEveryItemVanishes) {
  eng::GameObject* label = screen_button("Score", eng::Vec2(640, 680));
  auto* score = label->add_component<eng::ui::Text>();
  auto* run = skater->add_component<game::collectibles>();
  run->score = score;
  run->gm = manager;
  run->skatecontrols = skate_hud;
  run->skatplayer = skater;
  run->count = 7;  // set back when it starts
  frames(1);
  EXPECT_EQ(run->count, 0);
  EXPECT_EQ(score->text, "0");

  std::vector<eng::GameObject*> items;
  for (int i = 0; i < 11; ++i) {
    eng::GameObject* item = make("Item" + std::to_string(i));
    item->set_tag(eng::Tag("collect"));
    // The items stand 10 units apart with small volumes, so riding into one can't touch its
    // neighbour.
    item->transform().set_position(eng::Vec3(static_cast<float>(i) * 10.0f, 0, 0));
    make_trigger_volume(*item, eng::Vec3(1.0f));
    items.push_back(item);
  }
  eng::GameObject* stone = make("Stone");
  stone->transform().set_position(eng::Vec3(0, 0, -20));
  make_trigger_volume(*stone);
  // The stone is a trigger volume like the items and differs in lacking the "collect" tag.
  ASSERT_GT(enter_trigger(world, *skater, *stone), 0);
  EXPECT_EQ(run->count, 0) << "an untagged volume is not an item";

  // Eleven items, one more than needed: the last one still counts and vanishes, but the win count
  // stays at 1.
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i + 1);
    // The ride moves the skater itself, so the eleventh item can be reached although rolling
    // stopped at the tenth.
    ride_into(*skater, *items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(run->count, i + 1);
    EXPECT_EQ(score->text, std::to_string(i + 1));
    EXPECT_FALSE(items[static_cast<std::size_t>(i)]->active_self());
    EXPECT_EQ(gm->won, i + 1 >= 10 ? 1 : 0);
    EXPECT_EQ(roll->enabled(), i + 1 < 10) << "the skater stops at the tenth";
    if (i + 1 < 10) {
      EXPECT_TRUE(skate_hud->active_self());
    }
  }
  EXPECT_FALSE(skate_hud->active_self());
}

}  // namespace
}  // namespace test
