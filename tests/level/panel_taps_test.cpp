// Level 4's full-screen screens (the reading table's labelling screens, the
// art room's sorting game) cover the HUD and each other: a tap on the screen
// where a covered control lies presses nothing under the screen, and presses
// that control again once the screen is gone.
#include "tests/support/level_scene.hpp"

#include "engine/ui/layout.hpp"

#include <fmt/format.h>

#include <ostream>

namespace {

struct CoveredControl {
  const char* panel;    // the full-screen screen shown over it
  const char* control;  // what lies under it
};

void PrintTo(const CoveredControl& c, std::ostream* os) { *os << c.control << " under " << c.panel; }

const CoveredControl kCovered[] = {
    {"LabelScreen", "TasksButton"},     // the HUD's canvas is below every screen
    {"LabelScreen", "ObjectiveList"},
    {"SortingGame", "TasksButton"},
    {"SortingGame", "ObjectiveList"},
    {"DescribeScreen", "ScreenPause"},  // the first screen's pause button, under the next screen
};

class PanelTaps : public test::LevelSceneFixture, public ::testing::WithParamInterface<CoveredControl> {
 protected:
  PanelTaps() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {}

  // Shows `o` and everything above it.
  static void show(eng::GameObject& o) {
    for (eng::Transform* t = &o.transform(); t; t = t->parent()) t->game_object().set_active(true);
  }
  // What a finger put down at the middle of `control` presses (null:
  // nothing). It slides off before it lifts, so nothing is clicked (the
  // pause button would stop the clock).
  eng::GameObject* pressed_by_tap_on(eng::GameObject& control) {
    const eng::ui::Rect r = control.get_component<eng::ui::RectTransform>()->screen_rect();
    es->pointer_down(r.center());
    eng::GameObject* pressed = es->pointer().pointer_press.get();
    es->pointer_up(r.min - eng::Vec2(5.0f, 5.0f));
    return pressed;
  }
  // Waits for the screen's "tap to start" and taps it, as a player starts a screen.
  void tap_to_start(eng::GameObject& panel) {
    for (eng::Transform* child : panel.transform().children()) {
      eng::GameObject& o = child->game_object();
      if (o.name != "TapToStart" || !o.active_in_hierarchy()) continue;
      auto& button = *o.get_component<eng::ui::Button>();
      play_until([&] { return button.is_interactable(); });
      es->tap(o.get_component<eng::ui::RectTransform>()->screen_rect().center());
    }
  }
};

TEST_P(PanelTaps, ATapOnTheScreenDoesNotReachTheControlUnderItButDoesOnceItHides) {
  const CoveredControl& c = GetParam();
  start_level(4);
  eng::GameObject& control = *obj(c.control);
  eng::GameObject& panel = *obj(c.panel);
  show(control);
  ASSERT_EQ(pressed_by_tap_on(control), &control) << "the control takes taps while nothing covers it";

  show(panel);
  frames(1);
  tap_to_start(panel);  // the screen as it plays
  seconds(0.3f);        // the screens' own pause button is shown again every 0.1 s
  ASSERT_TRUE(control.active_in_hierarchy());
  eng::GameObject* pressed = pressed_by_tap_on(control);
  EXPECT_EQ(pressed, nullptr) << c.control << " (or another control) takes a tap through " << c.panel << ": "
                              << (pressed ? pressed->path() : "");

  panel.set_active(false);
  frames(1);
  EXPECT_EQ(pressed_by_tap_on(control), &control) << c.control << " under the hidden " << c.panel;
}

INSTANTIATE_TEST_SUITE_P(Level4, PanelTaps, ::testing::ValuesIn(kCovered),
                         [](const ::testing::TestParamInfo<CoveredControl>& info) {
                           return fmt::format("{}Over{}", info.param.panel, info.param.control);
                         });

}  // namespace
