// The free-play map loaded from a scene file into a front-end world, with the
// few things a map test does: open the map, see what is shown, read a text and
// tap an element through the event system as a finger would.
#pragma once

#include "tests/frontend/frontend_fixture.hpp"

#include "engine/scene/scene_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test {

class MapFixture : public FrontendFixture {
 protected:
  explicit MapFixture(const std::filesystem::path& map_file) {
    eng::BuildList list;
    list.add("Menu", "tests/frontend/data/empty.scene.json");
    list.add("select_map", map_file);
    scenes = &world.add_service<eng::SceneManager>(world, list);
  }

  void open_map() {
    eng::SceneReport report;
    ASSERT_TRUE(scenes->load_scene_now("select_map", &report)) << report.to_string();
    frames(1);
    ASSERT_TRUE(shown("Town"));
  }

  bool shown(const std::string& name) const {
    eng::GameObject* o = world.find(name);
    return o && o->active_in_hierarchy();
  }
  std::string text_of(const std::string& name) const { return world.find(name)->get_component<eng::ui::Text>()->text; }

  // A tap through the event system on the topmost element over `name`.
  void tap(const std::string& name) {
    eng::GameObject* o = world.find(name);
    ASSERT_NE(o, nullptr) << name << " is not in the scene";
    ASSERT_TRUE(o->active_in_hierarchy()) << name << " is not shown";
    const eng::Vec2 at = o->get_component<eng::ui::RectTransform>()->screen_rect().center();
    ASSERT_EQ(es->raycast(at), o) << name << " is not the topmost element under the pointer";
    es->tap(at);
  }
};

}  // namespace test
