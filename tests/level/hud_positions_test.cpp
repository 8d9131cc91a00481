// The table of HUD controls in docs/LEVELS.md, from which people write input
// scripts by hand, checked against the shipped level scene: each control sits
// where the table says, and taps written from the table start a level, pause
// it and resume it.
#include "engine/input/script.hpp"
#include "engine/ui/input_pointer.hpp"
#include "engine/ui/layout.hpp"
#include "tests/support/level_scene.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct Control {
  std::string name, path;
  float x = 0, y = 0, width = 0, height = 0;
};

std::string unquoted(std::string cell) {
  std::string out;
  for (char c : cell)
    if (c != '`' && c != ' ') out += c;
  return out;
}

// The rows of the "HUD controls" table: | `name` | `path` | x, y | w x h | shown |
std::vector<Control> documented_controls() {
  std::ifstream in(std::filesystem::path(MISSION_SOURCE_DIR) / "docs" / "LEVELS.md");
  std::vector<Control> out;
  bool section = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) section = line == "## HUD controls";
    if (!section || line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    EXPECT_GE(cells.size(), 4u) << line;
    if (cells.size() < 4) continue;
    Control c;
    c.name = unquoted(cells[0]);
    c.path = unquoted(cells[1]);
    EXPECT_EQ(std::sscanf(cells[2].c_str(), " %f, %f", &c.x, &c.y), 2) << line;
    EXPECT_EQ(std::sscanf(cells[3].c_str(), " %f x %f", &c.width, &c.height), 2) << line;
    out.push_back(c);
  }
  return out;
}

class HudPositions : public test::LevelSceneFixture {
 protected:
  HudPositions() : LevelSceneFixture({{"Main_Scene", "../Main_Scene.scene.json"}}) {
    prefs.prefs().set_int("key", 1);
    eng::ui::connect_input(*es, *input);  // scripted taps reach the buttons as a finger's do
    eng::SceneReport report;
    loaded = scenes->load_scene_now("Main_Scene", &report);
    EXPECT_TRUE(loaded) << report.to_string();
  }
  // The object at a path from the scene's roots ("/HUD/SitInCar").
  eng::GameObject* at_path(const std::string& path) const {
    const std::size_t slash = path.find('/', 1);
    const std::string root = path.substr(1, slash - 1);
    for (eng::GameObject* o : world.objects()) {
      if (o->name != root || o->transform().parent()) continue;
      if (slash == std::string::npos) return o;
      eng::Transform* t = o->transform().find(path.substr(slash + 1));
      return t ? &t->game_object() : nullptr;
    }
    return nullptr;
  }
  // Plays `script` (times from now) to its end.
  void play(const std::string& script) {
    auto& source = input->add_source<eng::ScriptedInputSource>(eng::parse_input_script(script, "hud.txt"));
    play_until([&] { return source.finished(); }, 5.0f);
    world.step_frames(2);
  }
  bool loaded = false;
};

TEST_F(HudPositions, EveryControlSitsWhereTheTableSays) {
  ASSERT_TRUE(loaded);
  const std::vector<Control> controls = documented_controls();
  EXPECT_EQ(controls.size(), 19u);
  // Shown, as each is at its moment (a canvas lays out only while it is on).
  for (const Control& c : controls)
    if (eng::GameObject* o = at_path(c.path))
      for (eng::Transform* t = &o->transform(); t; t = t->parent()) t->game_object().set_active(true);
  world.step();
  for (const Control& c : controls) {
    SCOPED_TRACE(c.path);
    eng::GameObject* o = at_path(c.path);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, c.name);
    auto* rect = o->get_component<eng::ui::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const eng::ui::Rect r = rect->screen_rect();
    EXPECT_NEAR(r.center().x, c.x, 0.5f);
    EXPECT_NEAR(r.center().y, c.y, 0.5f);
    EXPECT_NEAR(r.size.x, c.width, 0.5f);
    EXPECT_NEAR(r.size.y, c.height, 0.5f);
  }
}

TEST_F(HudPositions, TapsWrittenFromTheTableStartPauseAndResumeALevel) {
  ASSERT_TRUE(loaded);
  std::map<std::string, Control> table;
  for (const Control& c : documented_controls()) table[c.name] = c;
  // A tap on a control's documented centre, in the frame after this one.
  auto tap = [&](const char* name) {
    const Control& c = table[name];
    play(fmt::format("frame {} tap {} {}    # {}\n", world.time().frame_count + 1, c.x, c.y, name));
  };
  play_until([&] { return active("StartOKButton"); });
  tap("StartOKButton");
  EXPECT_FALSE(active("StartOKButton"));
  ASSERT_TRUE(active("PauseButton"));
  EXPECT_FALSE(active("PausePopup"));
  tap("PauseButton");
  EXPECT_TRUE(active("PausePopup"));
  // The popup covers the whole screen: no control behind it takes a tap.
  eng::GameObject* popup = obj("PausePopup");
  auto on_popup = [&](eng::GameObject* hit) {
    for (eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
      if (&t->game_object() == popup) return true;
    return false;
  };
  for (const auto& [name, c] : table) EXPECT_TRUE(on_popup(es->raycast({c.x, c.y}))) << name << " takes a tap behind the pause popup";
  for (eng::Vec2 corner : {eng::Vec2(2, 2), eng::Vec2(1278, 2), eng::Vec2(2, 718), eng::Vec2(1278, 718)})
    EXPECT_TRUE(on_popup(es->raycast(corner))) << corner.x << ", " << corner.y;
  tap("ResumeButton");
  EXPECT_FALSE(active("PausePopup"));
}

}  // namespace
