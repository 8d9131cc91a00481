// Level 10, the beach, played in "Main_Scene" through the screen: the speed
// slider, the steering pad and the jump button.
#include "engine/scene/scene_manager.hpp"
#include "game/action/surf.hpp"
#include "game/checkpoints/companions.hpp"
#include "game/level/level_manager.hpp"
#include "game/player/path_followers.hpp"
#include "engine/ui/layout.hpp"
#include "tests/support/level_scene.hpp"

#include <cstdio>

namespace test {
namespace {

class Beach : public LevelSceneFixture {
 protected:
  Beach() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {
    prefs.prefs().set_int("openlevel", 10);
    prefs.prefs().set_int("key", 10);
  }
  void start_level() {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("Main_Scene", &report)) << report.to_string();
    surfer = obj("Surfer");
    board = obj("Board");
    ASSERT_TRUE(surfer && board);
    for (int i = 0; i < 900 && !active("StartOKButton"); ++i) world.step();
    ASSERT_TRUE(active("StartOKButton"));
    press("StartOKButton");
    world.step();
  }
  // Taps the speed slider at `fraction` of its height.
  void set_speed(float fraction) {
    auto* rt = obj("SpeedSlider")->get_component<eng::ui::RectTransform>();
    const eng::ui::Rect r = rt->screen_rect();
    es->tap(eng::Vec2(r.center().x, r.min.y + r.size.y * fraction));
  }
  eng::GameObject* surfer = nullptr;
  eng::GameObject* board = nullptr;
};

TEST_F(Beach, Debug) {
  start_level();
  set_speed(0.6f);
  for (int i = 0; i < 20; ++i) {
    seconds(1.0f);
    auto* rings = obj("Rings")->get_component<game::checkpointsScript>();
    std::printf("t=%.1f surfer %.2f %.2f %.2f board %.2f %.2f %.2f speed %.2f rings %d enabled %d\n", world.time().time,
                surfer->transform().position().x, surfer->transform().position().y, surfer->transform().position().z,
                board->transform().position().x, board->transform().position().y, board->transform().position().z,
                surfer->get_component<game::followpath>()->speed, rings->index,
                surfer->get_component<game::followpath>()->enabled());
    std::fflush(stdout);
  }
  for (const auto& l : log.lines()) std::printf("%s\n", l.text.c_str());
}

}  // namespace
}  // namespace test
