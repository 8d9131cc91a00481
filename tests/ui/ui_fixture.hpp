// A world with the event system on a 1280x720 screen (the reference
// resolution, so canvas units are pixels) and helpers to build screens.
#pragma once

#include "engine/ui/ui.hpp"
#include "tests/support/fixture.hpp"

#include <string>
#include <vector>

namespace test {

class UiFixture : public WorldFixture {
 protected:
  UiFixture() { eng::ui::register_ui_classes(); }

  eng::ui::EventSystem& es = eng::ui::event_system(world);

  eng::GameObject* canvas(const std::string& name = "Canvas", int sorting_order = 0) {
    eng::GameObject* o = make(name);
    o->add_component<eng::ui::Canvas>()->sortingOrder = sorting_order;
    return o;
  }

  // An element whose rect is centred on `center` (screen pixels at scale 1,
  // anchored to the parent's bottom-left corner) with size `size`.
  eng::GameObject* element(eng::GameObject* parent, const std::string& name, eng::Vec2 center, eng::Vec2 size) {
    eng::GameObject* o = make(name, parent);
    auto* rt = o->add_component<eng::ui::RectTransform>();
    eng::Vec2 origin(0, 0);
    if (auto* prt = parent ? parent->get_component<eng::ui::RectTransform>() : nullptr) {
      eng::Vec2 c[4];
      prt->screen_corners(c);
      origin = c[0];
    }
    rt->set_layout({0, 0}, {0, 0}, {0.5f, 0.5f}, center - origin, size);
    return o;
  }

  eng::ui::Image* image(eng::GameObject* parent, const std::string& name, eng::Vec2 center,
                        eng::Vec2 size = {100, 100}) {
    return element(parent, name, center, size)->add_component<eng::ui::Image>();
  }

  eng::ui::Button* button(eng::GameObject* parent, const std::string& name, eng::Vec2 center,
                          eng::Vec2 size = {100, 100}) {
    eng::ui::Image* img = image(parent, name, center, size);
    return img->game_object().add_component<eng::ui::Button>();
  }

  static eng::Vec2 center_of(const eng::GameObject& o) {
    return o.get_component<eng::ui::RectTransform>()->screen_rect().center();
  }
};

// Records pointer events in order as "name:event".
struct EventLog {
  std::vector<std::string> events;
  void add(const std::string& who, const char* what) { events.push_back(who + ":" + what); }
};

}  // namespace test
