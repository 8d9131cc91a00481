// Texts drawn by the window: a long text wraps inside its panel (every lit
// pixel of it inside, on several lines), a best-fit title fills its strip
// without leaving it, and the lines drawn are the lines the layout measured.
// The HUD's icons: the files the build draws, and an icon drawn on a button.
#include "engine/platform/runtime.hpp"
#include "engine/render/assets.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "game/registry.hpp"
#include "tests/window/screenshot.hpp"
#include "tests/window/xvfb.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class WindowText : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (window_test::display(&why).empty()) GTEST_SKIP() << "no X display for the window tests: " << why;
    eng::install_engine(world);
    canvas = world.create_object("Canvas");
    canvas->add_component<eng::ui::Canvas>();
  }

  // A panel of `size` at `at` (from the screen centre) with a white text
  // stretched over it.
  eng::ui::Text* panel(const char* name, eng::Vec2 at, eng::Vec2 size, const std::string& text) {
    eng::GameObject* p = world.create_object(name, &canvas->transform());
    auto* rt = p->add_component<eng::ui::RectTransform>();
    rt->set_size_delta(size);
    rt->set_anchored_position(at);
    p->add_component<eng::ui::Image>()->color = eng::Color(0.1f, 0.2f, 0.5f, 1);
    eng::GameObject* label = world.create_object(std::string(name) + "Text", &p->transform());
    label->add_component<eng::ui::RectTransform>()->stretch_to_parent();
    auto* t = label->add_component<eng::ui::Text>();
    t->text = text;
    t->color = eng::Color(1, 1, 1, 1);
    return t;
  }

  void shoot() {
    eng::WindowFrontEnd window(world);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(window.frame());
    const auto file = std::filesystem::temp_directory_path() / ("window_text_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(window.save_screenshot(file));
    ASSERT_TRUE(window_test::read_screenshot(file, w, h, pixels)) << file;
  }

  // Pixels lit by white text (red well above the panel's blue-grey) in rows
  // from the top of the window.
  bool lit(int x, int y) const {
    const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
    return p[0] > 90;
  }

  eng::World world;
  eng::GameObject* canvas = nullptr;
  int w = 0, h = 0;
  std::vector<unsigned char> pixels;
};

TEST_F(WindowText, AWrappedTextStaysInsideItsPanelOnSeveralLinesAndABestFitTitleFillsItsStrip) {
  // Panel: 360 x 220 centred at (640 - 300, 360) on the 1280 x 720 window.
  const std::string story =
      "The coach waits by the benches of the gym. Walk over, press the action button and follow what he says.";
  eng::ui::Text* body = panel("Story", {-300, 0}, {360, 220}, story);
  body->fontSize = 30;
  eng::ui::Text* title = panel("Title", {250, 150}, {500, 48}, "Every coin collected");
  title->resizeTextForBestFit = true;
  title->resizeTextMinSize = 10;
  title->resizeTextMaxSize = 60;
  title->alignment = eng::ui::TextAnchor::MiddleCenter;
  shoot();
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);

  struct Box {
    int x0, y0, x1, y1;  // window pixels, y down
  };
  const Box story_box{640 - 300 - 180, 360 - 110, 640 - 300 + 180, 360 + 110};
  const Box title_box{640 + 250 - 250, 360 - 150 - 24, 640 + 250 + 250, 360 - 150 + 24};
  // A letter touching the rect's edge may light the pixel row past it with its
  // smoothed edge.
  auto inside = [](const Box& b, int x, int y) { return x >= b.x0 - 1 && x <= b.x1 && y >= b.y0 - 1 && y <= b.y1; };
  int outside = 0, in_story = 0, in_title = 0;
  std::vector<int> story_rows(static_cast<std::size_t>(h), 0);
  int title_left = w, title_right = 0, title_top = h, title_bottom = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!lit(x, y)) continue;
      if (inside(story_box, x, y)) {
        ++in_story;
        ++story_rows[static_cast<std::size_t>(y)];
      } else if (inside(title_box, x, y)) {
        ++in_title;
        title_left = std::min(title_left, x);
        title_right = std::max(title_right, x);
        title_top = std::min(title_top, y);
        title_bottom = std::max(title_bottom, y);
      } else {
        ++outside;
      }
    }
  EXPECT_EQ(outside, 0) << "text pixels outside both panels";
  EXPECT_GT(in_story, 500);
  EXPECT_GT(in_title, 200);
  // The story's lines: runs of lit rows separated by unlit ones, as many as the layout made.
  eng::ui::TextLayout layout;
  eng::ui::layout_text(eng::ui::game_font(), story, {360, 220}, eng::ui::style_of(*body), layout);
  ASSERT_GE(layout.lines.size(), 4u);
  ASSERT_TRUE(layout.complete);
  int runs = 0;
  for (int y = story_box.y0; y < story_box.y1; ++y)
    if (story_rows[static_cast<std::size_t>(y)] > 0 && story_rows[static_cast<std::size_t>(y - 1)] == 0) ++runs;
  EXPECT_EQ(runs, static_cast<int>(layout.lines.size()));
  // The best fit's one line grows to the strip's height (its letters most of
  // it), centred across.
  eng::ui::layout_text(eng::ui::game_font(), title->text, {500, 48}, eng::ui::style_of(*title), layout);
  EXPECT_EQ(layout.size, 48.0f);
  EXPECT_GT(title_bottom - title_top, 48 * 0.6);
  EXPECT_NEAR((title_left + title_right) * 0.5, 640 + 250, 6);
}

TEST(WindowIcons, TheBuildDrawsEveryIconRoundOrCentredOnAClearGround) {
  for (const char* name : {"coin", "pause", "knob", "ring", "action", "jump", "sprint", "get_in", "get_out", "brake", "remote", "disc"}) {
    const std::string file = std::string(MISSION_ICON_DIR) + "/" + name + ".png";
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr) << file;
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    auto alpha = [&](int x, int y) { return px[(y * w + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0) + alpha(w - 1, 0) + alpha(0, h - 1) + alpha(w - 1, h - 1), 0) << name << ": the corners are clear";
    int opaque = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) opaque += alpha(x, y) > 200;
    EXPECT_GT(opaque, w * h / 10) << name;
    EXPECT_LT(opaque, w * h * 9 / 10) << name;
    stbi_image_free(px);
  }
}

TEST_F(WindowText, AnIconIsDrawnFromItsFileOverTheButtonItSitsOn) {
  auto texture = std::make_unique<eng::Texture>();
  texture->name = "IconCoin";
  texture->file = "icons/coin.png";
  texture->color = eng::Color(0, 1, 0, 1);  // shown only without the file
  auto sprite = std::make_unique<eng::Sprite>();
  sprite->texture = texture.get();
  eng::ui::Text* label = panel("Button", {0, 0}, {200, 200}, "");
  eng::GameObject* icon = world.create_object("Icon", &label->game_object().transform().parent()->game_object().transform());
  icon->add_component<eng::ui::RectTransform>()->set_size_delta({128, 128});
  icon->add_component<eng::ui::Image>()->sprite = sprite.get();
  shoot();
  auto at = [&](int x, int y) {
    const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The coin's gold face a little off its centre (its star is darker), and
  // the button's blue in the icon's clear corner.
  const auto face = at(640 - 30, 360 + 30);
  EXPECT_GT(face[0], 180);
  EXPECT_GT(face[1], 110);
  EXPECT_LT(face[2], 90);
  const auto corner = at(640 - 62, 360 - 62);
  EXPECT_NEAR(corner[0], 0.1 * 255, 3);
  EXPECT_NEAR(corner[2], 0.5 * 255, 3);
}

}  // namespace
