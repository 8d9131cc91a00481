// The classes placed on the free-play map and in the front end, at work: the
// walkers' stations played from the map to their win, the garage lift, the
// collecting skate run's board picker and the character screen's tip.
#include "engine/input/source.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/support/level_scene.hpp"

#include <string>

namespace {

class PlacedInFreePlay : public test::LevelSceneFixture {
 protected:
  // Nothing placed writes an error or a warning on its way.
  void TearDown() override {
    for (const eng::LogLine& l : log.lines())
      EXPECT_LT(l.level, eng::LogLevel::Warning) << l.text;
  }
  PlacedInFreePlay()
      : LevelSceneFixture({{"Map", "../select_map.scene.json"}, {"PlayerSelection", "../PlayerSelection.scene.json"}}) {}

  void open(const char* scene) {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now(scene, &report)) << report.to_string();
    frames(1);
  }
  // The station's button on the map, then its own start button.
  void play(const std::string& station, const std::string& go) {
    open("Map");
    // The stations panel turned to the station's page.
    for (int page = 0; page < 4 && !obj(station)->active_in_hierarchy(); ++page) {
      press("NextPage");
      frames(1);
    }
    press(station);
    frames(2);
    if (!go.empty()) {
      press(go);
      frames(1);
    }
  }
  eng::Vec2 centre(const std::string& name) { return obj(name)->get_component<eng::ui::RectTransform>()->screen_rect().center(); }
  // The map's stick held `by` pixels off its centre until `done`.
  void hold_stick(eng::Vec2 by, const std::function<bool()>& done, float limit) {
    const eng::Vec2 at = centre("Joystick");
    es->pointer_down(at);
    es->pointer_move(at + by);
    play_until(done, limit);
    es->pointer_up(at + by);
  }
  bool won() { return active("ResultText") && text_of("ResultText").find("won") != std::string::npos; }
  std::string material_of(const std::string& name) {
    eng::Material* m = obj(name)->get_component<eng::Renderer>()->shared_material();
    return m ? m->name : "";
  }
};

TEST_F(PlacedInFreePlay, TheRollerRinkIsSkatedToItsFlagWithTheStickUp) {
  play("RollerRinkStation", "RinkGo");
  ASSERT_TRUE(canvas_on("PlayerControls")) << "its start button gave the stick";
  hold_stick({0, 100}, [&] { return won(); }, 20.0f);
  EXPECT_EQ(text_of("ResultText"), "Roller rink: won! +20 coins");
  EXPECT_GT(obj("RinkSkater")->transform().local_position().z, 26.0f) << "skated up to the flag";
}

TEST_F(PlacedInFreePlay, TheYardWalkGoesThroughTheBoothAndComesOutAsTheSister) {
  play("YardWalkStation", "YardGo");
  const float from = obj("YardWalker")->transform().position().z;
  hold_stick({0, 100}, [&] { return active("YardWalkerGirl"); }, 20.0f);
  EXPECT_FALSE(active("YardWalkerBoy"));
  EXPECT_GT(obj("YardWalker")->transform().position().z, from + 6.5f) << "put at the booth's far side";
  hold_stick({0, 100}, [&] { return won(); }, 20.0f);
}

TEST_F(PlacedInFreePlay, TheLaneDodgeIsWonByHoldingRightAndTheDodgerDriftsBackWhenLetGo) {
  play("LaneDodgeStation", "LaneGo");
  eng::GameObject& dodger = *obj("LaneDodger");
  const float rest = dodger.transform().local_position().x;
  es->pointer_down(centre("LaneLeft"));
  frames(3);
  es->pointer_up(centre("LaneLeft"));
  EXPECT_LT(dodger.transform().local_position().x, rest - 0.2f);
  seconds(3.0f);
  EXPECT_NEAR(dodger.transform().local_position().x, rest, 0.1f) << "back to its lane";
  // The jump button: up while it is held, hidden until the dodger lands.
  const float ground = dodger.transform().position().y;
  es->pointer_down(centre("LaneJump"));
  frames(3);
  es->pointer_up(centre("LaneJump"));
  EXPECT_GT(dodger.transform().position().y, ground + 0.3f);
  EXPECT_FALSE(active("LaneJump"));
  play_until([&] { return active("LaneJump"); }, 5.0f);
  es->pointer_down(centre("LaneRight"));
  play_until([&] { return won(); }, 10.0f);
  es->pointer_up(centre("LaneRight"));
  EXPECT_GT(dodger.transform().local_position().x, 5.5f) << "stepped across to the flag";
}

TEST_F(PlacedInFreePlay, TheGardenWalkIsWalkedWithTheArrowKeys) {
  play("GardenWalkStation", "GardenGo");
  input->push(eng::InputEvent::key_down(eng::Key::Up));
  const double took = play_until([&] { return won(); }, 20.0f);
  EXPECT_GT(took, 1.5) << "walked there, not put there";
  input->push(eng::InputEvent::key_up(eng::Key::Up));
}

TEST_F(PlacedInFreePlay, TheGarageLiftRisesToTheStreetAndStaysThere) {
  open("Map");
  eng::GameObject& lift = *obj("GarageLift");
  seconds(5.0f);
  EXPECT_NEAR(lift.transform().position().y, -12.28f, 1e-3f);
  EXPECT_NEAR(obj("GarageLiftPlatform")->transform().position().y, 0.05f, 1e-3f);
}

TEST_F(PlacedInFreePlay, TheCollectingRunOffersItsBoardsAndTheChoiceGoesOnTheDeck) {
  play("SkateCollectStation", "");
  ASSERT_TRUE(active("BoardPickerCanvas"));
  EXPECT_TRUE(active("BoardCamera"));
  press("PickWaves");
  // This run's deck (the ramp run has one of the same name).
  eng::Transform* deck = obj("DeckWaves")->transform().parent()->find("Deck");
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->game_object().get_component<eng::Renderer>()->shared_material()->name, "MapWater");
  EXPECT_TRUE(active("DeckWaves"));
  EXPECT_FALSE(active("DeckFlames"));
  EXPECT_FALSE(active("BoardPickerCanvas"));
  EXPECT_FALSE(active("BoardCamera"));
  EXPECT_FALSE(active("BoardStand"));
}

TEST_F(PlacedInFreePlay, TheCharacterScreensTipGoesWithItsButton) {
  open("PlayerSelection");
  ASSERT_TRUE(active("PickTip"));
  press("SkipPickTip");
  EXPECT_FALSE(active("PickTip"));
}

}  // namespace
