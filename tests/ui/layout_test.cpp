/*
 * Checks how RectTransform turns anchors, pivot, position and size into screen rects, and how
 * canvas scale, parent size, transform edits and scene loading feed into them. Screen coordinates
 * start at the bottom-left corner with y up, and the tests begin at 1280 by 720 with a canvas
 * scale of 1. The anchored position and the transform position describe one placement, so a change
 * through either must show in the other.
 */
#include "tests/ui/ui_fixture.hpp"

#include <cmath>

namespace {

using eng::Vec2;
using eng::Vec3;
using eng::ui::Rect;
using eng::ui::RectTransform;

class LayoutTest : public test::UiFixture {
 protected:
  // Adds an element under parent with its whole layout set in one call. The size is a delta on top
  // of the anchor span, so it equals the real size only where both anchors coincide.
  RectTransform* rect_in(eng::GameObject* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = make("r", parent)->add_component<RectTransform>();
    rt->set_layout(amin, amax, pivot, pos, size);
    return rt;
  }
};

// Compares opposite corners, so a wrong position and a wrong size both show; what names the case
// in the failure message.
void expect_rect(const Rect& r, Vec2 min, Vec2 max, const char* what) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
  EXPECT_NEAR(r.max().x, max.x, 1e-3f) << what;
  EXPECT_NEAR(r.max().y, max.y, 1e-3f) << what;
}

struct LayoutCase {
  const char* name;
  Vec2 anchor_min, anchor_max, pivot, anchored, size_delta;
  Vec2 screen_min, screen_max;
};

TEST_F(LayoutTest, ScreenRectFollowsAnchorsPivotPositionAndSize) {
  // The pivot lands on the anchor plus the anchored position. Offset from centre: (640, 360) +
  // (100, -50) = (740, 310), and half of 200 by 100 to each side gives (640, 260) to (840, 360).
  // With the anchors apart, the size adds to their span: 1280 - 20 = 1260 wide, from 10 to 1270.
  const LayoutCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310}, {740, 410}},
      {"offset from centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}, {640, 260}, {840, 360}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {50, 40}, {20, 30}, {70, 70}},
      {"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660}, {1270, 710}},
      {"stretched with a 10 px margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10}, {1270, 710}},
      {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 80}, {0, 0}, {1280, 80}},
  };
  eng::GameObject* c = canvas();
  for (const LayoutCase& k : cases) {
    RectTransform* rt = rect_in(c, k.anchor_min, k.anchor_max, k.pivot, k.anchored, k.size_delta);
    expect_rect(rt->screen_rect(), k.screen_min, k.screen_max, k.name);
    // The anchored position must read back as it was set, whatever the anchors and pivot.
    EXPECT_NEAR(rt->anchored_position().x, k.anchored.x, 1e-3f) << k.name;
    EXPECT_NEAR(rt->anchored_position().y, k.anchored.y, 1e-3f) << k.name;
  }
}

TEST_F(LayoutTest, CanvasScalesFromTheReferenceResolutionToTheScreen) {
  eng::GameObject* c = canvas();
  RectTransform* corner = rect_in(c, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50});
  RectTransform* full = rect_in(c, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

  es.set_screen_size(1920, 1080);  // same aspect: scale 1.5
  EXPECT_NEAR(c->get_component<eng::ui::Canvas>()->scale(), 1.5f, 1e-5f);
  // Offsets and sizes scale together: the 10 unit margin becomes 15 px, and the left edge is (10 +
  // 100) * 1.5 = 165 px from the right side.
  expect_rect(corner->screen_rect(), {1920 - 165, 1080 - 90}, {1920 - 15, 1080 - 15}, "1.5x");
  expect_rect(full->screen_rect(), {0, 0}, {1920, 1080}, "full 1.5x");

  // Wider, matching the height (the default): the canvas keeps 720 units of
  // height and is 1706.7 wide; the corner stays in the corner.
  es.set_screen_size(2560, 1080);
  EXPECT_NEAR(c->get_component<eng::ui::Canvas>()->scale(), 1.5f, 1e-5f);
  EXPECT_NEAR(c->get_component<eng::ui::Canvas>()->size().y, 720.0f, 1e-3f);
  expect_rect(corner->screen_rect(), {2560 - 165, 1080 - 90}, {2560 - 15, 1080 - 15}, "wide, height matched");

  c->get_component<eng::ui::Canvas>()->matchWidthOrHeight = 0.5f;  // width and height matched halfway
  // The field is written directly, so apply_screen() is what brings the new value into the scale.
  c->get_component<eng::ui::Canvas>()->apply_screen();
  // Halfway is the geometric mean of the two ratios, 2560 / 1280 = 2 and 1080 / 720 = 1.5: about
  // 1.732, not the average 1.75.
  const float s = std::sqrt(2.0f * 1.5f);
  EXPECT_NEAR(c->get_component<eng::ui::Canvas>()->scale(), s, 1e-4f);
  expect_rect(corner->screen_rect(), {2560 - 110 * s, 1080 - 60 * s}, {2560 - 10 * s, 1080 - 10 * s}, "wide");
  expect_rect(full->screen_rect(), {0, 0}, {2560, 1080}, "full wide");
}

TEST_F(LayoutTest, ResizingAParentKeepsTheChildrensAnchoring) {
  eng::GameObject* c = canvas();
  RectTransform* panel = rect_in(c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
  // A close button in the panel's top-right corner and a bar along its bottom.
  RectTransform* close = rect_in(&panel->game_object(), {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 30});
  RectTransform* bar = rect_in(&panel->game_object(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 20});
  // A grandchild of the panel: it moves only if the new size passes through the stretched bar.
  RectTransform* label = rect_in(&bar->game_object(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {50, 10});

  // Centred on (640, 360), the panel now reaches 300 and 150 units to each side. Its top-right
  // corner is (940, 510), so the close button ends 5 units inside it, at (935, 505).
  panel->set_size_delta({600, 300});
  expect_rect(panel->screen_rect(), {340, 210}, {940, 510}, "panel");
  expect_rect(close->screen_rect(), {905, 475}, {935, 505}, "close button stays in the corner");
  expect_rect(bar->screen_rect(), {340, 210}, {940, 230}, "bar stretches");
  expect_rect(label->screen_rect(), {890, 215}, {940, 225}, "label stays at the bar's right end");
  // Only the screen rect moves; the offset from the anchor stays as it was set.
  EXPECT_NEAR(close->anchored_position().x, -5, 1e-4f);
}

TEST_F(LayoutTest, TransformPositionAndAnchoredPositionAreOnePlacement) {
  eng::GameObject* c = canvas();
  RectTransform* slot = rect_in(c, {0, 0}, {0, 0}, {0.5f, 0.5f}, {900, 300}, {120, 120});
  RectTransform* picture = rect_in(c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});

  // Dragging moves the picture through its transform, in screen pixels.
  picture->transform().set_position(Vec3(200, 150, 0));
  EXPECT_NEAR(picture->screen_rect().center().x, 200, 1e-3f);
  // The anchored position is measured from the anchor, here the canvas centre (640, 360), so x
  // becomes -440 and y -210.
  EXPECT_NEAR(picture->anchored_position().x, 200 - 640, 1e-3f);
  EXPECT_NEAR(picture->anchored_position().y, 150 - 360, 1e-3f);

  // Dropped into the slot: child of it at local position 0 sits on the slot's pivot.
  picture->transform().set_parent(&slot->transform());
  // Set after the change of parent, so that zero is measured from the slot and not from the
  // canvas.
  picture->transform().set_local_position(Vec3(0, 0, 0));
  expect_rect(picture->screen_rect(), {850, 250}, {950, 350}, "slotted");

  // And back through the anchored position.
  picture->set_anchored_position({10, 0});
  // The anchor is now the slot's centre, x = 900, so an offset of 10 gives 910.
  EXPECT_NEAR(picture->screen_rect().center().x, 910, 1e-3f);
}

TEST_F(LayoutTest, HitTestsUseTheElementsScaleAndRotation) {
  eng::GameObject* c = canvas();
  RectTransform* rt = rect_in(c, {0, 0}, {0, 0}, {0.5f, 0.5f}, {400, 400}, {100, 20});
  // Unscaled, the element spans x 350 to 450 and y 390 to 410.
  EXPECT_TRUE(rt->contains_screen_point({445, 400}));
  EXPECT_FALSE(rt->contains_screen_point({400, 420}));
  rt->transform().set_local_scale(Vec3(2, 2, 1));
  // Doubled about its pivot, it spans x 300 to 500, so 495 is now inside.
  EXPECT_TRUE(rt->contains_screen_point({495, 400}));
  rt->transform().set_local_scale(Vec3(1, 1, 1));
  rt->transform().set_local_euler_angles(Vec3(0, 0, 90));  // now tall and narrow
  EXPECT_TRUE(rt->contains_screen_point({400, 445}));
  EXPECT_FALSE(rt->contains_screen_point({445, 400}));
  rt->transform().set_local_scale(Vec3(0, 0, 1));
  // Scaled to nothing, the element has no area, so even its own pivot point misses.
  EXPECT_FALSE(rt->contains_screen_point({400, 400}));
}

TEST_F(LayoutTest, SceneValuesArePlacedWhenTheObjectWakes) {
  const eng::ClassInfo* info = eng::Registry::global().find("RectTransform");
  ASSERT_NE(info, nullptr);
  eng::GameObject* c = canvas();
  RectTransform* rt = nullptr;
  {
    // Keeps the new object from waking until the block ends. The fields are written through raw
    // addresses, past the setters, so the rect can only be right if waking places the element from
    // them.
    eng::World::Batch batch(world);
    rt = make("loaded", c)->add_component<RectTransform>();
    *static_cast<Vec2*>(info->field("anchorMin")->address(rt)) = Vec2(1, 0);
    *static_cast<Vec2*>(info->field("anchorMax")->address(rt)) = Vec2(1, 0);
    *static_cast<Vec2*>(info->field("pivot")->address(rt)) = Vec2(1, 0);
    *static_cast<Vec2*>(info->field("anchoredPosition")->address(rt)) = Vec2(-20, 20);
    *static_cast<Vec2*>(info->field("sizeDelta")->address(rt)) = Vec2(60, 40);
  }
  // The pivot, at the bottom-right, lands on (1280, 0) + (-20, 20) = (1260, 20), and the 60 by 40
  // rect extends left and up from it.
  expect_rect(rt->screen_rect(), {1200, 20}, {1260, 60}, "loaded");
}

}  // namespace
