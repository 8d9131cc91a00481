// Every full-screen panel of the shipped scenes that is drawn over another
// canvas takes the taps on it, shown or not yet: a finger on the panel must
// not press a control of a canvas below it. A panel is an image, drawn at
// least half opaque, whose rect and every rect up to its screen canvas fill
// their parent. The screen fader's cover passes taps on purpose.
#include "engine/platform/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/ui/ui.hpp"
#include "game/registry.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> build_list_scenes() {
  std::ifstream in(fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json");
  const eng::Json list = eng::Json::parse(in);
  std::vector<std::string> names;
  for (const auto& s : list["scenes"]) names.push_back(s["name"].get<std::string>());
  return names;
}

bool fills_parent(const eng::ui::RectTransform& rt) {
  return rt.anchor_min() == eng::Vec2(0.0f, 0.0f) && rt.anchor_max() == eng::Vec2(1.0f, 1.0f) &&
         rt.size_delta().x >= 0.0f && rt.size_delta().y >= 0.0f;
}

// The screen canvas that `o` fills, or null when some rect on the way does not fill its parent.
const eng::ui::Canvas* filled_canvas(const eng::GameObject& o) {
  for (const eng::Transform* t = &o.transform(); t; t = t->parent()) {
    const eng::GameObject& g = t->game_object();
    if (const auto* c = g.get_component<eng::ui::Canvas>(); c && c->is_root())
      return c->renderMode == eng::ui::RenderMode::WorldSpace ? nullptr : c;
    const auto* rt = g.get_component<eng::ui::RectTransform>();
    if (!rt || !fills_parent(*rt)) return nullptr;
  }
  return nullptr;
}

bool under_fader(const eng::GameObject& o) {
  for (const eng::Transform* t = &o.transform(); t; t = t->parent())
    if (t->game_object().get_component<eng::ui::ScreenFader>()) return true;
  return false;
}

// The panels of the world's objects that let taps through to a canvas below.
void check_panels(const eng::World& world, const std::string& where, std::vector<std::string>& faults, int& panels) {
  std::vector<const eng::ui::Canvas*> screens;
  for (eng::GameObject* o : world.objects())
    if (const auto* c = o->get_component<eng::ui::Canvas>(); c && c->is_root() && c->renderMode != eng::ui::RenderMode::WorldSpace)
      screens.push_back(c);
  for (eng::GameObject* o : world.objects()) {
    const auto* image = o->get_component<eng::ui::Image>();
    if (!image || !image->enabled() || image->color.a < 0.5f || under_fader(*o)) continue;
    const eng::ui::Canvas* canvas = filled_canvas(*o);
    if (!canvas) continue;
    const eng::ui::Canvas* below = nullptr;
    for (const eng::ui::Canvas* c : screens)
      if (c->sortingOrder < canvas->sortingOrder && (!below || c->sortingOrder > below->sortingOrder)) below = c;
    if (!below) continue;
    ++panels;
    if (!image->raycastTarget)
      faults.push_back(fmt::format("{}: /{} (over the canvas /{}, sorting order {} under {}) takes no taps: a tap on it "
                                   "presses what lies under it",
                                   where, o->path(), below->game_object().path(), below->sortingOrder,
                                   canvas->sortingOrder));
  }
}

TEST(Panels, EveryFullScreenPanelOverAnotherCanvasTakesTheTapsOnIt) {
  game::register_all_classes();
  std::vector<std::string> faults;
  int panels = 0;
  for (const std::string& name : build_list_scenes()) {
    eng::World world;
    eng::EngineSetup setup;
    setup.build_list = fs::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    ASSERT_TRUE(engine.scenes->load_scene_now(name)) << name;
    check_panels(world, name, faults, panels);
  }
  // Level 4's screens, the level popups' shades, the free-play result.
  EXPECT_GE(panels, 9);
  EXPECT_TRUE(faults.empty()) << faults.size() << " panels:\n" << testing::PrintToString(faults);
}

}  // namespace
