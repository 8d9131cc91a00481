// Every text of the shipped scenes (the build list's scenes with the levels
// they include, and the templates of the asset files) fits its rect with the
// game's font: every line is shown and none leaves the rect, on a 16:9
// screen and on a 19.5:9 phone, whose root canvases scale to other sizes.
#include "engine/platform/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/ui.hpp"
#include "game/registry.hpp"

#include <gtest/gtest.h>

#include <cstdio>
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

// The texts of `world` (inactive ones too) that do not fit at each screen size.
void check_texts(eng::World& world, eng::Engine& engine, const std::string& where, std::vector<std::string>& faults,
                 int& checked) {
  std::string shown;
  eng::ui::TextLayout layout;
  for (const ScreenSize& screen : kScreens) {
    engine.events.set_screen_size(screen.width, screen.height);
    std::vector<eng::ui::Canvas*> canvases;
    for (eng::GameObject* o : world.objects()) o->get_components(canvases);
    for (eng::ui::Canvas* c : canvases) c->apply_screen();
    for (eng::GameObject* o : world.objects()) {
      std::vector<eng::ui::Text*> texts;
      o->get_components(texts);
      for (const eng::ui::Text* t : texts) {
        t->shown_text(shown);
        if (shown.empty()) continue;
        ++checked;
        const eng::Vec2 size = const_cast<eng::ui::Text*>(t)->rect_transform().size();
        eng::ui::layout_text(eng::ui::game_font(), shown, size, eng::ui::style_of(*t), layout);
        const bool complete = layout.complete, inside = layout.inside(size.x, size.y);
        if (complete && inside) continue;
        std::string line = where + " " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ": " +
                           o->path() + " \"" + shown.substr(0, 40) + "\" in " + std::to_string(size.x) + " x " +
                           std::to_string(size.y) + " at size " + std::to_string(layout.size) + ":";
        if (!complete) line += " lines left out";
        if (!inside) line += " a line leaves the rect";
        faults.push_back(line);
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
      eng::GameObject* root = world.create_object("TemplateCanvas");
      root->add_component<eng::ui::Canvas>();
      eng::instantiate(world, *t, &root->transform());
      check_texts(world, engine, "template " + t->name, faults, checked);
    }
  }
  EXPECT_GT(checked, 300);
  std::printf("%d texts\n", checked);
  EXPECT_TRUE(faults.empty()) << faults.size() << " texts do not fit:\n" << testing::PrintToString(faults);
}

}  // namespace
