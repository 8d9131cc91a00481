// What an input script waits on (`when shown NAME`, `after NAME +S`): the
// controls of the scene on the screen, found by name the way the autoplay
// finds its buttons (the first object of that name, in creation order, looked
// up once per scene load) and shown while the autoplay would tap them:
// drawn, interactable and not covered at their middle.
#pragma once

#include "engine/core/world.hpp"
#include "engine/input/script.hpp"

#include <string>
#include <vector>

namespace eng::ui {
class EventSystem;
class RectTransform;
}  // namespace eng::ui

namespace mission {

class ScriptScreenControls final : public eng::ScriptScreen {
 public:
  // Looks every watched name up again in the new scene.
  void scene_loaded(eng::World& world);

  std::size_t watch(std::string_view name) override;
  bool shown(std::size_t handle, float& x, float& y) override;

 private:
  struct Control {
    std::string name;
    eng::Ref<eng::GameObject> object;
    eng::Ref<eng::ui::RectTransform> rect;
  };
  std::vector<Control> controls_;
  eng::World* world_ = nullptr;
  eng::ui::EventSystem* events_ = nullptr;
};

}  // namespace mission
