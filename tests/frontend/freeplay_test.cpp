// The free-play map played through the shipped map scene with test stations
// added (tests/frontend/data/freeplay_stations.json): a station plays its
// activity, wins or loses, pays its coins on a win and brings the map back,
// and nothing on the map writes the level keys.
#include "tests/frontend/map_fixture.hpp"

#include "engine/reflect/reflect.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/frontend/freeplay.hpp"
#include "game/level/game_manager.hpp"
#include "game/level/hud_popup_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

eng::Json read_json(const fs::path& file) {
  std::ifstream in(file);
  return eng::Json::parse(in);
}

// One file per test process: ctest runs the tests side by side.
fs::path test_map_path() { return fs::path(testing::TempDir()) / fmt::format("freeplay_map.{}.scene.json", ::getpid()); }

// The shipped map with the test stations and their activities added, written
// where the test can load it (asset and included files by their absolute paths).
fs::path map_with_test_stations() {
  eng::Json map = read_json("scenes/select_map.scene.json");
  const eng::Json extra = read_json("tests/frontend/data/freeplay_stations.json");
  for (auto& f : map["asset_files"]) f = fs::absolute(fs::path("scenes") / f.get<std::string>()).string();
  for (auto& o : map["objects"])
    if (o.contains("include")) o["include"] = fs::absolute(fs::path("scenes") / o["include"].get<std::string>()).string();
  for (const auto& a : extra["assets"]) map["assets"].push_back(a);
  for (const auto& o : extra["objects"]) map["objects"].push_back(o);
  const fs::path out = test_map_path();
  std::ofstream(out) << map.dump(1);
  return out;
}

class FreePlayTest : public test::MapFixture {
 protected:
  FreePlayTest() : test::MapFixture(map_with_test_stations()) {}
  ~FreePlayTest() override { fs::remove(test_map_path()); }

  // The result stays up for the map's returnTime (2 s of real time), then the map is back.
  void back_on_the_map() {
    ASSERT_TRUE(shown("ResultPanel"));
    frames(60);
    EXPECT_TRUE(shown("ResultPanel")) << "the result stays up a while";
    frames(70);
    EXPECT_EQ(world.active_scene().name, "select_map");
    EXPECT_TRUE(shown("Town"));
    EXPECT_FALSE(shown("TestActivity"));
    EXPECT_FALSE(shown("ResultPanel"));
  }

  int coins() { return store().get_int(game::keys::Coins); }

 private:
  fs::path map_file_;
};

// The map's title and hint stand over the sky and its clouds: the window
// outlines them; the station buttons' labels sit on their buttons.
TEST_F(FreePlayTest, TheMapsTitleAndHintAreMarkedForAnOutlineOverTheView) {
  open_map();
  std::vector<eng::ui::DrawItem> items;
  es->collect_draw_list(items);
  eng::ui::mark_outlined_texts(items);
  std::vector<std::string> over, backed;
  for (const eng::ui::DrawItem& d : items)
    if (dynamic_cast<const eng::ui::Text*>(d.graphic))
      (d.outline ? over : backed).push_back(d.graphic->game_object().name);
  for (const char* name : {"Title", "Hint"})
    EXPECT_NE(std::find(over.begin(), over.end(), name), over.end()) << name;
  EXPECT_FALSE(backed.empty()) << "the station labels sit on their buttons";
}

TEST_F(FreePlayTest, AWonStationPaysItsCoinsOnceAndBringsTheMapBack) {
  store().set_int(game::keys::Coins, 100);
  open_map();
  EXPECT_EQ(text_of("Coins"), "100");

  tap("TestStation");
  EXPECT_FALSE(shown("Town"));
  EXPECT_TRUE(shown("TestActivity"));
  tap("Tip");  // the activity's own coins go in as in a level
  EXPECT_EQ(coins(), 105);
  tap("Win");
  EXPECT_EQ(coins(), 145) << "the station's 40 coins";
  EXPECT_EQ(text_of("ResultText"), "Test: won! +40 coins");
  // The result covers the activity at once: its buttons take no more taps.
  const eng::Vec2 win = world.find("Win")->get_component<eng::ui::RectTransform>()->screen_rect().center();
  EXPECT_NE(es->raycast(win), world.find("Win"));
  // The outcome is taken once: a second win, or a loss after it, changes nothing.
  game::GameManager::Instance->onSuccess();
  game::GameManager::Instance->onFail();
  EXPECT_EQ(coins(), 145);
  EXPECT_EQ(text_of("ResultText"), "Test: won! +40 coins");

  back_on_the_map();
  EXPECT_EQ(text_of("Coins"), "145");
  EXPECT_FALSE(store().has_key(game::keys::openlevel));
  EXPECT_FALSE(store().has_key(game::keys::key));
}

TEST_F(FreePlayTest, EveryWayToLosePaysNothingAndLeavesTheLevelKeysAlone) {
  struct Case {
    const char* how;
    std::function<void()> lose;
  };
  const Case cases[] = {
      {"the game manager's onFail (a bound button)", [this] { tap("Lose"); }},
      {"the level manager's Failed (a bound button)", [this] { tap("Fall"); }},
      {"onbarrelFail from code", [] { game::GameManager::Instance->onbarrelFail(); }},
      {"the developer key 0", [this] {
         key_down(eng::Key::Alpha0);
         frames(1);
         key_up(eng::Key::Alpha0);
         frames(1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    store().set_int(game::keys::Coins, 100);
    store().set_int(game::keys::openlevel, 3);
    store().set_int(game::keys::key, 2);
    open_map();
    tap("TestStation");
    c.lose();
    EXPECT_EQ(text_of("ResultText"), "Test: lost");
    back_on_the_map();
    EXPECT_EQ(coins(), 100);
    EXPECT_EQ(store().get_int(game::keys::openlevel), 3);
    EXPECT_EQ(store().get_int(game::keys::key), 2);
  }
}

TEST_F(FreePlayTest, TheLevelButtonsOfTheManagerBringTheMapBackWithoutTouchingTheKeys) {
  open_map();
  tap("TestStation");
  // The map's own button over the activity, once the activity shows the
  // controls: leave the station.
  game::HUD_PopupManager::Instance->onshowcontrol();
  frames(1);
  tap("PauseButton");
  frames(2);  // the map loads at the end of the frame and starts in the next
  EXPECT_TRUE(shown("Town"));
  tap("TestStation");
  game::GameManager::Instance->onNextLevel();
  frames(2);  // the map loads at the end of the frame and starts in the next
  EXPECT_TRUE(shown("Town"));
  tap("TestStation");
  game::GameManager::Instance->onVideoSkip();
  frames(2);  // the map loads at the end of the frame and starts in the next
  EXPECT_TRUE(shown("Town"));
  EXPECT_FALSE(store().has_key(game::keys::openlevel));
  EXPECT_FALSE(store().has_key(game::keys::key));
  EXPECT_EQ(game::LevelManager::instance->getLevelNumber(), 0);
}

TEST_F(FreePlayTest, ATemplateStationBuildsItsActivityAndTheMapTakesItAway) {
  store().set_int(game::keys::Coins, 10);
  open_map();
  auto* other = world.find("TestStation")->get_component<game::FreePlayStation>();
  tap("TemplateStation");
  eng::GameObject* built = world.find("TemplateActivity");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->transform().parent(), &world.find("Activities")->transform());
  // Another station cannot start while one plays.
  other->Play();
  EXPECT_FALSE(shown("TestActivity"));
  // An activity ends from its code through the game manager's instance.
  game::GameManager::Instance->onSuccess();
  EXPECT_EQ(coins(), 25);
  EXPECT_EQ(text_of("ResultText"), "Template: won! +15 coins");
  back_on_the_map();
  EXPECT_EQ(world.find("TemplateActivity"), nullptr);
}

TEST_F(FreePlayTest, OnTheMapOutcomesAndAStationWithoutActivityDoNothing) {
  store().set_int(game::keys::Coins, 10);
  open_map();
  game::GameManager::Instance->onSuccess();
  tap("EmptyStation");
  EXPECT_TRUE(log.contains("names no activity"));
  EXPECT_TRUE(shown("Town"));
  EXPECT_FALSE(shown("ResultPanel"));
  EXPECT_EQ(coins(), 10);
  // The back key leaves the map for the menu.
  key_down(eng::Key::Escape);
  frames(2);
  EXPECT_EQ(world.active_scene().name, "Menu");
}

}  // namespace
