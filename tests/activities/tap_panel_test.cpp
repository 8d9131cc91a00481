// The tap panel template a level adds for a bar activity: its parts are found
// in a copy, and a tap on its button moves its bar until the activity ends.
#include "engine/scene/assets.hpp"
#include "engine/ui/ui.hpp"
#include "game/activities/progress_bar.hpp"
#include "game/activities/tap_panel.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"

#include <filesystem>

namespace {

// The smallest bar activity built on the panel.
class TapGame : public eng::Behaviour {
 public:
  eng::Ref<eng::Template> panel;
  game::TapPanel parts;
  game::ProgressBar bar{0.95f};
  int ended = 0;
  void awake() override {
    parts = game::make_tap_panel(world(), *panel, &transform());
    parts.button->onClick.add_listener(*this, [this] { bar.add(*parts.bar, *this, {0.1f}); }, "tap button");
  }
  void update() override {
    if (bar.crossed(*parts.bar)) ++ended;
  }
};

class TapPanelTest : public test::WorldFixture {
 protected:
  TapPanelTest() {
    game::register_all_classes();
    eng::SceneReport report;
    EXPECT_TRUE(assets.load_file(std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "activities.assets.json", report));
  }
  eng::AssetLibrary assets;
};

TEST_F(TapPanelTest, ALevelsActivityCopiesThePanelAndItsTapsFillTheBar) {
  auto* tmpl = assets.get<eng::Template>("TapPanel");
  ASSERT_NE(tmpl, nullptr);
  eng::GameObject* host = make("host");
  host->set_active(false);
  auto* game = host->add_component<TapGame>();
  game->panel = tmpl;
  host->set_active(true);
  ASSERT_TRUE(game->parts.root);
  EXPECT_FALSE(game->parts.root->active_self());  // shown by the activity
  EXPECT_EQ(game->parts.root->transform().parent(), &host->transform());
  EXPECT_EQ(game->parts.bar->fill_amount(), 0.0f);
  EXPECT_EQ(game->parts.bar->type, eng::ui::ImageType::Filled);
  frames(1);
  for (int i = 0; i < 12; ++i) {
    game->parts.button->onClick.invoke();
    frames(1);
  }
  EXPECT_EQ(game->ended, 1);
}

TEST_F(TapPanelTest, AMissingPartEndsTheStepWithALineNamingIt) {
  eng::Template empty;
  empty.objects = eng::Json::array({{{"id", 1}, {"name", "Bare"}}});
  world.guarded(nullptr, "awake", [&] { game::make_tap_panel(world, empty, nullptr); });
  EXPECT_TRUE(log.contains("has no 'Camera'")) << (log.lines().empty() ? "" : log.lines().back().text);
}

}  // namespace
