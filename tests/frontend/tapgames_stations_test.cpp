// The free-play map's gym, tap-bar and yoga stations, played through the
// shipped map with taps on what is shown: each is won and pays its coins,
// and the ones that can be lost are lost without pay.
#include "frontend_fixture.hpp"

#include "engine/scene/scene_manager.hpp"
#include "game/frontend/progress.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class TapGameStations : public test::FrontendFixture {
 protected:
  TapGameStations() {
    eng::BuildList list;
    list.add("Menu", "tests/frontend/data/empty.scene.json");
    list.add("select_map", "scenes/select_map.scene.json");
    scenes = &world.add_service<eng::SceneManager>(world, list);
  }

  bool shown(const std::string& name) const {
    eng::GameObject* o = world.find(name);
    return o && o->active_in_hierarchy();
  }
  std::string result() const { return world.find("ResultText")->get_component<eng::ui::Text>()->text; }
  void tap(const std::string& name) {
    eng::GameObject* o = world.find(name);
    ASSERT_TRUE(o && o->active_in_hierarchy()) << name << " is not shown";
    const eng::Vec2 at = o->get_component<eng::ui::RectTransform>()->screen_rect().center();
    ASSERT_EQ(es->raycast(at), o) << name << " is not the topmost element under the pointer";
    es->tap(at);
  }
  // Opens the map, taps the station, then runs `play` every frame (it may tap
  // what it sees) until the result shows or `seconds` have gone.
  std::string play_station(const std::string& station, const std::function<void(int)>& play, float seconds) {
    eng::SceneReport report;
    EXPECT_TRUE(scenes->load_scene_now("select_map", &report)) << report.to_string();
    frames(1);
    tap(station + "Station");
    const int limit = static_cast<int>(seconds * 60);
    for (int frame = 0; frame < limit && !shown("ResultPanel"); ++frame) {
      play(frame);
      frames(1);
    }
    EXPECT_TRUE(shown("ResultPanel")) << station << ": no outcome";
    return shown("ResultPanel") ? result() : std::string();
  }
  // Taps `name` every 8th frame while it is shown (a person's pace).
  std::function<void(int)> keep_tapping(const std::string& name) {
    return [this, name](int frame) {
      if (frame % 8 == 0 && shown(name)) tap(name);
    };
  }
  int coins() { return store().get_int(game::keys::Coins); }
};

TEST_F(TapGameStations, TheGymStationsAreWonByTheirExercisesAndTaps) {
  for (const char* title : {"Rowing", "Deadlift", "Squats"}) {
    SCOPED_TRACE(title);
    const std::string t = title;
    const int before = coins();
    const std::string r = play_station(t, [&](int frame) {
      if (frame % 8 != 0) return;
      for (const std::string& b : {t + "Exercise", t + "Again", t + "Tap"})
        if (shown(b)) {
          tap(b);
          return;
        }
    }, 40.0f);
    EXPECT_EQ(r, t + ": won! +" + (t == "Squats" ? "50" : "40") + " coins");
    EXPECT_EQ(coins() - before, t == "Squats" ? 50 : 40);
  }
  EXPECT_FALSE(store().has_key(game::keys::openlevel));
}

TEST_F(TapGameStations, AnUntappedWorkoutAndAnUnbuiltCastleAreLost) {
  for (const char* title : {"Squats", "Castle"}) {
    SCOPED_TRACE(title);
    EXPECT_EQ(play_station(title, [](int) {}, 30.0f), std::string(title) + ": lost");
  }
  EXPECT_EQ(coins(), 0);
}

TEST_F(TapGameStations, TheCastleCratesCurlsAndYogaAreWon) {
  EXPECT_EQ(play_station("Castle", keep_tapping("CastleTap"), 30.0f), "Castle: won! +30 coins");
  EXPECT_EQ(play_station("Crate", keep_tapping("CrateTap"), 30.0f), "Crate: won! +20 coins");
  EXPECT_EQ(play_station("Curls", keep_tapping("Curl"), 40.0f), "Curls: won! +40 coins");
  EXPECT_EQ(play_station("Yoga", [&](int frame) {
    if (frame % 8 != 0) return;
    for (const char* b : {"FirstPose", "SecondPose"})
      if (shown(b) && world.find(b)->get_component<eng::ui::Button>()->is_interactable()) tap(b);
  }, 20.0f), "Yoga: won! +20 coins");
  EXPECT_EQ(coins(), 110);
}

TEST_F(TapGameStations, TooMuchWeightAtTheCurlsLosesAtOnce) {
  bool pressed = false;
  EXPECT_EQ(play_station("Curls", [&](int) {
    if (!pressed && shown("Curl")) {
      tap("Curl");
      pressed = true;
    } else if (shown("TooHeavy")) {
      tap("TooHeavy");
    }
  }, 10.0f), "Curls: lost");
}

}  // namespace
