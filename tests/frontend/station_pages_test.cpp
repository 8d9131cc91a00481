// The shipped map's stations panel, a page at a time: on a 16:9 screen and on
// a 19.5:9 phone every station is on exactly one page, each page's buttons lie
// inside the panel and the screen, apart from each other and each on top under
// a finger, and the previous and next buttons turn through every page and back.
#include "tests/frontend/map_fixture.hpp"

#include "engine/ui/layout.hpp"
#include "game/frontend/freeplay.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

class StationPagesTest : public test::MapFixture {
 protected:
  StationPagesTest() : test::MapFixture("scenes/select_map.scene.json") {}

  // The one vector is handed to each object in turn, so this counts on get_components adding to
  // it, not clearing it. The frame at the end runs only after the canvases have applied the new
  // size, so rectangles read afterwards belong to it.
  void screen_size(int width, int height) {
    es->set_screen_size(width, height);
    std::vector<eng::ui::Canvas*> canvases;
    for (eng::GameObject* o : world.objects()) o->get_components(canvases);
    for (eng::ui::Canvas* c : canvases) c->apply_screen();
    frames(1);
  }
  // The stations whose buttons are shown now, by title.
  std::vector<eng::GameObject*> shown_stations() {
    std::vector<eng::GameObject*> out;
    // Stations on the page not shown are still among the world's objects, so being active in the
    // hierarchy is what tells the pages apart.
    for (eng::GameObject* o : world.objects())
      if (o->get_component<game::FreePlayStation>() && o->active_in_hierarchy()) out.push_back(o);
    return out;
  }
  eng::ui::Rect rect(const eng::GameObject& o) { return o.get_component<eng::ui::RectTransform>()->screen_rect(); }
};

// Strict comparisons let neighbours share an edge: spans 0 to 10 and 10 to 20 do not overlap,
// since 10 < 10 is false.
bool overlap(const eng::ui::Rect& a, const eng::ui::Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

bool inside(const eng::ui::Rect& inner, const eng::ui::Rect& outer) {
  // Half a unit forgives rounding in the layout: an edge at 1280.4 still counts as inside 1280,
  // one at 1280.6 does not.
  const float slack = 0.5f;
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.max().x <= outer.max().x + slack && inner.max().y <= outer.max().y + slack;
}

TEST_F(StationPagesTest, EveryStationIsOnOnePageInsideThePanelAndThePagesTurnBothWays) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{2340, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    open_map();
    screen_size(size.width, size.height);
    int stations = 0;
    // Counts shown and hidden stations alike. This total is what the pages together must add up
    // to.
    for (eng::GameObject* o : world.objects())
      if (o->get_component<game::FreePlayStation>()) ++stations;
    ASSERT_GT(stations, 16) << "more stations than one page holds";

    const eng::ui::Rect screen{{0.0f, 0.0f}, {static_cast<float>(size.width), static_cast<float>(size.height)}};
    const eng::ui::Rect panel = rect(*world.find("Stations"));
    std::map<std::string, int> page_of;
    // Fixed on purpose of the labels below: a map that needs a third page fails at "Page 1 / 2"
    // and has to be changed here too.
    const int pages = 2;
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE("page " + std::to_string(page));
      EXPECT_EQ(text_of("PageNumber"), "Page " + std::to_string(page) + " / " + std::to_string(pages));
      EXPECT_EQ(shown("PreviousPage"), page > 1);
      EXPECT_EQ(shown("NextPage"), page < pages);
      const std::vector<eng::GameObject*> on_page = shown_stations();
      EXPECT_FALSE(on_page.empty());
      for (std::size_t i = 0; i < on_page.size(); ++i) {
        const eng::GameObject& b = *on_page[i];
        const std::string& title = b.get_component<game::FreePlayStation>()->title;
        // emplace refuses a title it already holds, so this catches a station seen on both pages
        // and also two stations with the same title.
        EXPECT_TRUE(page_of.emplace(title, page).second) << title << " is on two pages";
        EXPECT_TRUE(inside(rect(b), panel)) << title << " leaves the panel";
        EXPECT_TRUE(inside(rect(b), screen)) << title << " leaves the screen";
        // The hit must be the button itself, so a label or other element that took the ray in its
        // place would fail here.
        EXPECT_EQ(es->raycast(rect(b).center()), &b) << title << " is not on top under a finger";
        for (std::size_t j = i + 1; j < on_page.size(); ++j)
          EXPECT_FALSE(overlap(rect(b), rect(*on_page[j]))) << title << " overlaps another station";
      }
      // Whether the button is shown is not asked, so a hidden one that find returns is held to the
      // same rule.
      for (const char* turn : {"PreviousPage", "NextPage"})
        if (eng::GameObject* b = world.find(turn)) {
          EXPECT_FALSE(overlap(rect(*b), panel)) << turn << " sits on the stations";
        }
      // The last page has no next button to tap, as the check above expects it hidden there.
      if (page < pages) tap("NextPage");
      frames(1);
    }
    // Each title was added once at most, so equal counts mean that no station was left off the
    // pages.
    EXPECT_EQ(static_cast<int>(page_of.size()), stations) << "every station on a page";
    // And back to the first page.
    for (int page = pages; page > 1; --page) {
      tap("PreviousPage");
      frames(1);
    }
    EXPECT_EQ(text_of("PageNumber"), "Page 1 / 2");
    EXPECT_FALSE(shown("PreviousPage"));
  }
}

}  // namespace
