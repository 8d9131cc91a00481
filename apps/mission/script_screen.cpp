/*
 * Resolves the control names an input script waits on to objects of the current scene, and answers
 * whether one can be tapped right now and where. A name keeps its handle, its index in the list,
 * across scene loads. Each load refreshes the references behind the handles, while every query
 * works out position and cover afresh.
 */
#include "apps/mission/script_screen.hpp"

#include "apps/mission/autoplay_screen.hpp"
#include "engine/ui/events.hpp"

namespace mission {

void ScriptScreenControls::scene_loaded(eng::World& world) {
  world_ = &world;
  events_ = world.service<eng::ui::EventSystem>();
  for (Control& c : controls_) {
    c.object = nullptr;
    c.rect = nullptr;
  }
  for (eng::GameObject* o : world.objects()) {
    if (o->destroying()) continue;
    for (Control& c : controls_)
      if (!c.object && o->name == c.name) {
        c.object = o;
        c.rect = o->get_component<eng::ui::RectTransform>();
      }
  }
}

std::size_t ScriptScreenControls::watch(std::string_view name) {
  controls_.push_back({std::string(name), nullptr, nullptr});
  if (world_) scene_loaded(*world_);
  return controls_.size() - 1;
}

bool ScriptScreenControls::shown(std::size_t handle, float& x, float& y) {
  if (handle >= controls_.size()) return false;
  const Control& c = controls_[handle];
  const eng::GameObject* o = c.object.get();
  const eng::ui::RectTransform* rect = c.rect.get();
  if (!rect || !screen::pressable(o)) return false;
  const eng::Vec2 middle = rect->screen_rect().center();
  if (events_) {
    // Something drawn over its middle (a popup's shade) takes the finger.
    const eng::GameObject* hit = events_->raycast(middle);
    // The raycast may hit a child of the control, such as its label, so the hit's ancestors are
    // climbed. Ending at null means another object, or nothing, was hit.
    const eng::Transform* t = hit ? &hit->transform() : nullptr;
    while (t && &t->game_object() != o) t = t->parent();
    if (!t) return false;
  }
  x = middle.x;
  y = middle.y;
  return true;
}

}  // namespace mission
