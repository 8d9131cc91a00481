// Every text of the shipped scenes (the build list's scenes with the levels
// they include, and the templates of the asset files) fits its rect with the
// game's font: every line is shown and none leaves the rect (nor the panel
// or button the text sits on), on a 16:9
// screen and on a 19.5:9 phone, whose root canvases scale to other sizes.
// So do the lines the game writes into texts at run time from the scenes'
// data: dialogue lines, typed stories, level descriptions and objectives.
#include "engine/platform/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui.hpp"
#include "game/checkpoints/checkpoint_system.hpp"
#include "game/checkpoints/dialogue.hpp"
#include "game/level/hud_popup_manager.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/objectives.hpp"
#include "game/registry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ScreenSize {
  int width, height;
};
constexpr ScreenSize kScreens[] = {{1280, 720}, {2340, 1080}};

std::vector<std::string> build_list_scenes() {
  std::ifstream in("scenes/build_list.json");
  const eng::Json list = eng::Json::parse(in);
  std::vector<std::string> names;
  for (const auto& s : list["scenes"]) names.push_back(s["name"].get<std::string>());
  return names;
}

void apply_screen(eng::World& world, eng::Engine& engine, const ScreenSize& screen) {
  engine.events.set_screen_size(screen.width, screen.height);
  std::vector<eng::ui::Canvas*> canvases;
  for (eng::GameObject* o : world.objects()) o->get_components(canvases);
  for (eng::ui::Canvas* c : canvases) c->apply_screen();
}

template <typename T>
std::vector<T*> all(const eng::GameObject& o) {
  std::vector<T*> out;
  o.get_components(out);
  return out;
}

std::string screen_name(const ScreenSize& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

// Whether `shown` fits `label` (its rect and style); else a line for the report.
// Whether every shown line also lies inside the panel the text sits on (its
// parent's image, a panel or a button, when the text's rect is centred on it;
// a caption beside a picture is not on it), in the parent's rect space. Read
// from the designer values, so texts that never woke count too.
bool inside_panel(const eng::ui::RectTransform& rt, const eng::ui::TextLayout& layout) {
  const eng::ui::RectTransform* parent = rt.parent_rect();
  if (!parent || !parent->game_object().get_component<eng::ui::Image>()) return true;
  const eng::ui::Rect panel = parent->rect();
  const eng::Vec2 a = rt.anchor_min() + (rt.anchor_max() - rt.anchor_min()) * rt.pivot();
  const eng::Vec2 at = panel.min + a * panel.size + rt.anchored_position();
  const eng::ui::Rect own = rt.rect();
  const float left = at.x + own.min.x, top = at.y + own.max().y, slack = 0.5f;
  if (!panel.contains(at + own.center())) return true;
  for (const eng::ui::TextLine& l : layout.lines) {
    const float x0 = left + l.x, x1 = x0 + l.width, y1 = top - l.y, y0 = y1 - layout.size;
    if (x0 < panel.min.x - slack || x1 > panel.max().x + slack || y0 < panel.min.y - slack || y1 > panel.max().y + slack)
      return false;
  }
  return true;
}

// A rect in the space of its root canvas's rect (centred on the screen), from
// the designer values up the parents.
eng::ui::Rect rect_in_root(const eng::ui::RectTransform& rt) {
  const eng::ui::RectTransform* parent = rt.parent_rect();
  const eng::ui::Rect own = rt.rect();
  if (!parent) return own;
  const eng::ui::Rect pr = rect_in_root(*parent);
  const eng::Vec2 a = rt.anchor_min() + (rt.anchor_max() - rt.anchor_min()) * rt.pivot();
  const eng::Vec2 at = pr.min + a * pr.size + rt.anchored_position();
  return eng::ui::Rect{at + own.min, own.size};
}

// Whether the shown lines are on the screen: inside the rect of the root
// screen canvas above the text.
bool on_screen(const eng::ui::RectTransform& rt, const eng::ui::TextLayout& layout) {
  eng::ui::Canvas* canvas = eng::ui::canvas_of(rt.game_object());
  if (canvas) canvas = canvas->root_canvas();
  if (!canvas || canvas->renderMode == eng::ui::RenderMode::WorldSpace) return true;
  const eng::ui::Rect screen{-canvas->size() * 0.5f, canvas->size()};
  const eng::ui::Rect r = rect_in_root(rt);
  const float slack = 0.5f;
  for (const eng::ui::TextLine& l : layout.lines) {
    const float x0 = r.min.x + l.x, x1 = x0 + l.width, y1 = r.max().y - l.y, y0 = y1 - layout.size;
    if (x0 < screen.min.x - slack || x1 > screen.max().x + slack || y0 < screen.min.y - slack || y1 > screen.max().y + slack)
      return false;
  }
  return true;
}

bool fits(const eng::ui::Text& label, const std::string& shown, std::string& why) {
  static eng::ui::TextLayout layout;
  const eng::ui::RectTransform& rt = const_cast<eng::ui::Text&>(label).rect_transform();
  const eng::Vec2 size = rt.size();
  eng::ui::layout_text(eng::ui::game_font(), shown, size, eng::ui::style_of(label), layout);
  const bool complete = layout.complete, inside = layout.inside(size.x, size.y), on_panel = inside_panel(rt, layout);
  const bool shown_on_screen = on_screen(rt, layout);
  if (complete && inside && on_panel && shown_on_screen) return true;
  why = label.game_object().path() + " \"" + shown.substr(0, 40) + "\" in " + std::to_string(size.x) + " x " +
        std::to_string(size.y) + " at size " + std::to_string(layout.size) + ":";
  if (!complete) why += " lines left out";
  if (!inside) why += " a line leaves the rect";
  if (!on_panel) why += " a line leaves the panel it sits on";
  if (!shown_on_screen) why += " a line leaves the screen";
  return false;
}

// The texts of `world` (inactive ones too) that do not fit at each screen size.
void check_texts(eng::World& world, eng::Engine& engine, const std::string& where, std::vector<std::string>& faults,
                 int& checked) {
  std::string shown, why;
  for (const ScreenSize& screen : kScreens) {
    apply_screen(world, engine, screen);
    for (eng::GameObject* o : world.objects()) {
      std::vector<eng::ui::Text*> texts;
      o->get_components(texts);
      for (const eng::ui::Text* t : texts) {
        t->shown_text(shown);
        if (shown.empty()) continue;
        ++checked;
        if (!fits(*t, shown, why)) faults.push_back(where + " " + screen_name(screen) + ": " + why);
      }
    }
  }
}

TEST(SceneTexts, EveryTextOfEveryShippedSceneFitsItsRectOnAWideAndAPhoneScreen) {
  game::register_all_classes();
  std::vector<std::string> faults;
  int checked = 0;
  const std::vector<std::string> scenes = build_list_scenes();
  ASSERT_FALSE(scenes.empty());
  for (const std::string& name : scenes) {
    eng::World world;
    eng::EngineSetup setup;
    setup.build_list = "scenes/build_list.json";
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    ASSERT_TRUE(engine.scenes->load_scene_now(name)) << name;
    check_texts(world, engine, name, faults, checked);
  }
  // The templates of the shared asset files, each copied into a world of its own.
  {
    eng::World world;
    eng::EngineSetup setup;
    setup.build_list = "scenes/build_list.json";
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    ASSERT_TRUE(engine.scenes->load_scene_now(scenes.front()));
    for (const fs::directory_entry& e : fs::directory_iterator("scenes")) {
      if (!e.path().string().ends_with(".assets.json")) continue;
      eng::SceneReport report;
      engine.scenes->shared_assets().load_file(e.path(), report);
    }
    std::vector<const eng::Template*> templates;
    for (const auto& a : engine.scenes->shared_assets().assets())
      if (const auto* t = dynamic_cast<const eng::Template*>(a.get())) templates.push_back(t);
    ASSERT_FALSE(templates.empty());
    for (const eng::Template* t : templates) {
      world.clear_objects();
      eng::instantiate(world, *t);
      check_texts(world, engine, "template " + t->name, faults, checked);
    }
  }
  EXPECT_GT(checked, 300);
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit:\n" << testing::PrintToString(faults);
}

// The lines that the level scene's behaviours write into their texts.
TEST(SceneTexts, EveryLineTheLevelsWriteIntoATextFitsIt) {
  game::register_all_classes();
  eng::World world;
  eng::EngineSetup setup;
  setup.build_list = "scenes/build_list.json";
  eng::Engine& engine = eng::install_engine(world, std::move(setup));
  ASSERT_TRUE(engine.scenes->load_scene_now("Main_Scene"));
  // The HUD's objective list shows one objective's description in its caption and in each item.
  eng::GameObject* list = world.find("HUD/ObjectiveList");
  ASSERT_NE(list, nullptr);
  const auto* dropdown = list->get_component<eng::ui::Dropdown>();
  ASSERT_TRUE(dropdown && dropdown->captionText && dropdown->itemText);

  std::vector<std::string> faults;
  int checked = 0;
  std::string why;
  auto check = [&](const eng::ui::Text* label, const std::string& line, const ScreenSize& screen, const std::string& who) {
    if (!label || line.empty()) return;
    ++checked;
    std::string shown;
    eng::ui::strip_markup(line, shown);
    if (!fits(*label, shown, why)) faults.push_back(who + " " + screen_name(screen) + ": " + why);
  };
  for (const ScreenSize& screen : kScreens) {
    apply_screen(world, engine, screen);
    for (eng::GameObject* o : world.objects()) {
      const std::string who = o->path();
      for (const auto* cp : all<game::CheckPointSystem>(*o))
        for (const auto& d : cp->dilogues) check(cp->diolugeopos.get(), d.dialoguestrng, screen, who);
      for (const auto* nd : all<game::newdialogue>(*o))
        for (const std::string& line : nd->sentences) check(nd->textDisplay.get(), line, screen, who);
      for (const auto* tw : all<game::typewriter>(*o)) check(tw->txt.get(), tw->story, screen, who);
      for (const auto* lm : all<game::LevelManager>(*o))
        if (const auto* hud = lm->hudPopupManager.get()) check(hud->LevelDescptionT.get(), lm->LevelDescription, screen, who);
      for (const auto* om : all<game::ObjectiveManager>(*o))
        for (const auto& objective : om->objectives) {
          check(dropdown->captionText.get(), objective.ObjectiveDescription, screen, who);
          check(dropdown->itemText.get(), objective.ObjectiveDescription, screen, who);
        }
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_TRUE(faults.empty()) << faults.size() << " lines do not fit:\n" << testing::PrintToString(faults);
}

}  // namespace
