// The chain level (scenes/tests/chain.scene.json) played from the start
// button to the success popup: the player walks on the ground through the
// physics, presses the HUD's action button where the checkpoints offer it,
// and the checkpoints hand over one after another: reach a place, pick up the
// box, talk, put the box down, a fade, a wait and the last objective.
#include "checkpoint_fixture.hpp"

namespace {

class ChainLevel : public test::CheckpointFixture {
 protected:
  // Walks the player towards `checkpoint` with the HUD's stick, pushed all
  // the way towards it (the view looks along +z, so screen right is +x and
  // screen up is +z), until `arrived` holds (at most `limit` seconds); then
  // lets go of the stick. Returns the fastest speed the player moved at.
  float walk_to(const std::string& checkpoint, const std::function<bool()>& arrived, float limit = 20.0f) {
    eng::GameObject* target = obj(checkpoint);
    EXPECT_TRUE(target && target->active_in_hierarchy()) << checkpoint << " is not the active checkpoint";
    if (!target) return 0.0f;
    const eng::Vec3 goal = target->transform().position();
    const eng::Vec2 knob = obj("Joystick")->get_component<eng::ui::RectTransform>()->screen_rect().center();
    auto& move = *player->get_component<eng::ThirdPersonMove>();
    es->pointer_down(knob);
    float fastest = 0.0f;
    const double from = now();
    while (!arrived() && now() - from < limit) {
      eng::Vec3 to = goal - player->transform().position();
      to.y = 0.0f;
      if (glm::length(to) > 0.05f) {
        to = glm::normalize(to);
        es->pointer_move(knob + eng::Vec2(to.x, to.z) * 100.0f);
      }
      world.step();
      fastest = std::max(fastest, move.current_speed());
    }
    es->pointer_up(es->pointer().position);
    EXPECT_TRUE(arrived()) << "walking to " << checkpoint;
    return fastest;
  }
  float speed() const { return player->get_component<eng::ThirdPersonMove>()->current_speed(); }
};

TEST_F(ChainLevel, PlaysFromTheStartButtonToTheSuccessPopup) {
  start_level("chain");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(controls_shown());
  ASSERT_EQ(lm->ObjectiveName, "PickBox");

  // Reach a place: it acts by itself and puts the player on its spot.
  EXPECT_FLOAT_EQ(walk_to("Reach", [&] { return gone("Reach"); }), 4.0f) << "running at the player's own pace";
  EXPECT_FALSE(button_offered());
  EXPECT_TRUE(active("Pick"));
  EXPECT_TRUE(log.contains("rotation")) << "put on the spot of the checkpoint";
  EXPECT_TRUE(player->get_component<eng::CharacterController>()->is_grounded()) << "walking on the ground";

  // Pick up the box: the button is offered, the press runs the pick-up.
  EXPECT_NEAR(walk_to("Pick", [&] { return button_offered(); }), 2.8f, 1e-3f) << "the auto-action pace";
  EXPECT_FALSE(controls_shown());
  world.step();
  EXPECT_EQ(speed(), 0.0f) << "standing still while the button is offered";
  press("ActionButton");
  double t0 = now();
  play_until([&] { return active("PlayerCarry"); }, 3.0f);
  EXPECT_NEAR(now() - t0, 1.7, test::kFrame) << "aligned, turned, then the pick-up animation";
  EXPECT_FALSE(active("Box"));
  EXPECT_TRUE(animator().current_state(5).is_name("Pick"));
  play_until([&] { return lm->ObjectiveCompleted == 1; }, 1.0f);
  EXPECT_NEAR(now() - t0, 2.0, test::kFrame);
  EXPECT_EQ(lm->ObjectiveName, "PlaceBox");
  EXPECT_EQ(hud->ObjectiveList->value(), 1);

  // Talk: the next checkpoint stands where the player was put and starts its
  // lines by itself.
  play_until([&] { return active("SpeakerA"); }, 1.0f);
  EXPECT_EQ(text_of("DialogueText"), "Where does this go?");
  EXPECT_FALSE(controls_shown());
  play_until([&] { return active("SpeakerB"); }, 3.0f);
  EXPECT_FALSE(active("SpeakerA"));
  EXPECT_EQ(text_of("DialogueText"), "Over by the gate.");
  play_until([&] { return active("Place"); }, 3.0f);
  EXPECT_TRUE(controls_shown());
  EXPECT_FALSE(lm->UseTimer) << "this dialogue leaves the timer alone";

  // Put the box down, then a fade, a wait and the last objective, each by
  // itself where the player stands.
  EXPECT_NEAR(walk_to("Place", [&] { return button_offered(); }), 2.8f, 1e-3f) << "the dialogue ran by itself";
  press("ActionButton");
  t0 = now();
  play_until([&] { return active("BoxPlaced"); }, 3.0f);
  EXPECT_NEAR(now() - t0, 1.35, test::kFrame);
  EXPECT_FALSE(active("PlayerCarry"));
  play_until([&] { return lm->ObjectiveCompleted == 2; }, 1.0f);
  EXPECT_NEAR(now() - t0, 2.0, test::kFrame);
  play_until([&] { return stick().domove && active("Fade"); }, 1.0f);
  play_until([&] { return active("Wait"); }, 2.0f);
  EXPECT_FALSE(stick().domove);
  play_until([&] { return !canvas_on("HUD"); }, 1.0f);
  play_until([&] { return active("Finish"); }, 2.0f);

  play_until([&] { return active("LevelUpPopup"); }, 3.0f);
  EXPECT_EQ(lm->ObjectiveCompleted, 3);
  EXPECT_EQ(world.time().time_scale, 0.0f);
  EXPECT_TRUE(active("EventCamera"));
  EXPECT_EQ(prefs.prefs().get_int("openlevel", 0), 5) << "the next level is unlocked";
  EXPECT_TRUE(active("Finish")) << "the last checkpoint stays";
  EXPECT_EQ(obj("Checkpoints")->transform().child_count(), 1u);
  EXPECT_EQ(world.errors_reported(), 0u);
}

}  // namespace
