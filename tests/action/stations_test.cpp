// The surf and skate stations of the free-play map, played through the
// screen: the coin-collecting surf run, the skate ramp run and the skate
// collecting run, each won and lost, paying the station's coins on a win.
#include "tests/frontend/frontend_fixture.hpp"

#include "engine/anim/animator.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/layout.hpp"
#include "game/action/skate.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace test {
namespace {

class Stations : public FrontendFixture {
 protected:
  Stations() {
    eng::BuildList list;
    list.add("Menu", "tests/frontend/data/empty.scene.json");
    list.add("select_map", "scenes/select_map.scene.json");
    scenes = &world.add_service<eng::SceneManager>(world, list);
    // The tests press and drag through the event system itself.
    es->own_pointer_source(nullptr);
  }

  void play_station(const std::string& button) {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("select_map", &report)) << report.to_string();
    frames(1);
    tap(button);
    frames(2);
  }
  eng::GameObject* find(const std::string& name) const {
    for (eng::GameObject* o : world.objects())
      if (o->name == name && !o->destroying() && o->active_in_hierarchy()) return o;
    return nullptr;
  }
  eng::Vec2 centre(const std::string& name) const {
    return find(name)->get_component<eng::ui::RectTransform>()->screen_rect().center();
  }
  void tap(const std::string& name) {
    eng::GameObject* o = find(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    ASSERT_EQ(es->raycast(centre(name)), o) << name << " is not the topmost element under the pointer";
    es->tap(centre(name));
  }
  std::string result() const {
    eng::GameObject* o = find("ResultText");
    return o ? o->get_component<eng::ui::Text>()->text : std::string();
  }
  // Plays frames, calling `each` after every one, until the result line shows.
  void play_to_result(const std::function<void()>& each, float limit = 60.0f) {
    const double from = world.time().unscaled_time;
    while (result().empty() && world.time().unscaled_time - from < limit) {
      world.step();
      if (each) each();
    }
    ASSERT_FALSE(result().empty()) << "no outcome after " << limit << " s";
  }

  // The surfer's pad, held and pushed towards `target_x` (no target: let go).
  void steer_board(bool steering, float target_x) {
    const eng::Vec2 pad = centre("SteerPad");
    if (!steering) {
      if (holding_) es->pointer_up(pad);
      holding_ = false;
      return;
    }
    // Across the run: the board's way from the path the surfer follows.
    const float gap = target_x - (find("Board")->transform().position().x - find("Surfer")->transform().position().x);
    const float push = std::abs(gap) < 0.1f ? 0.0f : std::clamp(gap, -1.0f, 1.0f);
    const eng::Vec2 to = pad + eng::Vec2(push * 100.0f, 0.0f);
    if (!holding_) {
      // Down, and a first move past the drag threshold: the stick follows from there.
      es->pointer_down(pad);
      es->pointer_move(pad + eng::Vec2(0.0f, 15.0f));
      holding_ = true;
    }
    es->pointer_move(to);
  }

  // The skater's turn buttons, held while it rolls off the way it should go.
  void steer_skater(const eng::Vec3& want) {
    eng::GameObject* skater = find("Skater");
    if (!skater) return;
    const eng::Vec3 rolling = skater->transform().right();  // it rolls along its own x axis
    const float turn = std::asin(std::clamp(glm::cross(rolling, want).y, -1.0f, 1.0f)) * eng::math::kRad2Deg;
    // A turn to the right (as seen from above, +z towards +x) is a positive one about the up axis.
    const char* button = turn > 2.0f ? "SkateRight" : (turn < -2.0f ? "SkateLeft" : nullptr);
    if (held_ && (!button || held_name_ != button)) {
      es->pointer_up(held_at_);
      held_ = false;
    }
    if (button && !held_) {
      held_at_ = centre(button);
      held_name_ = button;
      es->pointer_down(held_at_);
      held_ = true;
    }
  }
  // Up the lane, then right along its second leg.
  eng::Vec3 lane_way() const {
    eng::GameObject* skater = find("Skater");
    return skater && skater->transform().position().z > 61.0f ? eng::Vec3(1, 0, 0) : eng::Vec3(0, 0, 1);
  }
  int coins() const { return eng::PlayerPrefs::current().get_int("Coins"); }

  bool holding_ = false;
  bool held_ = false;
  eng::Vec2 held_at_{0.0f};
  std::string held_name_;
};

TEST_F(Stations, TheCoinSurfRunWinsOnArrivalAndPaysItsCoinsOnTop) {
  play_station("BeachCoinsStation");
  const eng::ui::Rect r = find("SpeedSlider")->get_component<eng::ui::RectTransform>()->screen_rect();
  es->tap(eng::Vec2(r.center().x, r.min.y + r.size.y * 0.6f));
  // Round the barrels and over the coins beside them.
  play_to_result([&] {
    const float z = find("Board") ? find("Board")->transform().position().z : 0.0f;
    steer_board(true, z < 48.0f ? 0.0f : (z < 72.0f ? 2.0f : (z < 88.0f ? 0.0f : -2.0f)));
  });
  EXPECT_EQ(result(), "Surf coins: won! +40 coins");
  EXPECT_EQ(coins(), 40 + 8 * 5) << "every coin of the run, and the station's";
}

TEST_F(Stations, TheCoinSurfRunIsLostOnABarrel) {
  play_station("BeachCoinsStation");
  const eng::ui::Rect r = find("SpeedSlider")->get_component<eng::ui::RectTransform>()->screen_rect();
  es->tap(eng::Vec2(r.center().x, r.min.y + r.size.y * 0.6f));
  play_to_result({});
  EXPECT_EQ(result(), "Surf coins: lost");
  EXPECT_EQ(coins(), 3 * 5) << "the coins before the barrel, no more";
}

TEST_F(Stations, TheRampRunIsWonRoundTheBendAndJumpsOnEveryRamp) {
  play_station("SkateRampsStation");
  ASSERT_NE(find("Skater"), nullptr) << "the walker is swapped for the skater at once";
  EXPECT_EQ(find("Walker"), nullptr);
  // The rider's figure plays its jump ("jmp": the cheer) once a ramp.
  eng::Animator* model = find("SkaterModel")->get_component<eng::Animator>();
  int jumps = 0;
  bool jumping = false;
  play_to_result([&] {
    steer_skater(lane_way());
    const bool now = model->current_state(0).is_name("Cheer") || model->next_state(0).is_name("Cheer");
    if (now && !jumping) ++jumps;
    jumping = now;
  });
  EXPECT_EQ(result(), "Skate ramps: won! +30 coins");
  EXPECT_EQ(jumps, 2);
  EXPECT_EQ(coins(), 30);
}

// The rider stands on the deck: both soles on its top, not in it, while the
// board rolls (the figure posed as the window poses it before a draw).
TEST_F(Stations, TheSkatersFeetStandOnTheDeck) {
  for (const char* station : {"SkateRampsStation", "SkateCollectStation"}) {
    SCOPED_TRACE(station);
    play_station(station);
    ASSERT_NE(find("Skater"), nullptr);
    eng::Transform& model = find("SkaterModel")->transform();
    const eng::Transform* deck = model.find("Deck");
    const eng::Transform* feet[] = {model.find("BoyFigure/Hips/HipL/KneeL/FootL"),
                                    model.find("BoyFigure/Hips/HipR/KneeR/FootR")};
    ASSERT_TRUE(deck && feet[0] && feet[1]);
    float lowest = 1e9f, highest = -1e9f;  // soles above the deck's top, metres
    for (int i = 0; i < 90; ++i) {  // a second and a half of rolling, before the first ramp
      world.step();
      world.prepare_draw();
      const float top = deck->position().y + 0.5f * deck->lossy_scale().y;
      for (const eng::Transform* foot : feet) {
        const float sole = foot->position().y - 0.5f * foot->lossy_scale().y;
        lowest = std::min(lowest, sole - top);
        highest = std::max(highest, sole - top);
      }
    }
    EXPECT_GT(lowest, -0.015f) << "the feet sink into the deck";
    EXPECT_LT(highest, 0.015f) << "the feet float over the deck";
  }
}

TEST_F(Stations, SkateRunsAreLostInAFailVolume) {
  for (const char* station : {"SkateRampsStation", "SkateCollectStation"}) {
    SCOPED_TRACE(station);
    play_station(station);
    ASSERT_NE(find("Skater"), nullptr);
    play_to_result({});  // no turn: straight on past the bend
    EXPECT_TRUE(result().find(": lost") != std::string::npos) << result();
  }
  EXPECT_EQ(coins(), 0);
}

TEST_F(Stations, TheCollectingRunIsWonAtTheTenthItem) {
  play_station("SkateCollectStation");
  play_to_result([&] { steer_skater(lane_way()); });
  EXPECT_EQ(result(), "Skate collect: won! +50 coins") << find("Skater")->transform().position().x << " " << find("Skater")->transform().position().z;
  EXPECT_EQ(coins(), 50);
}

}  // namespace
}  // namespace test
