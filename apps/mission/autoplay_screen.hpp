// What the autoplay's players read off the screen: whether an object is on,
// whether it is drawn, whether a finger can press it, and a button's label;
// and a direction laid flat on the ground. Shared by the players.
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"

#include <string_view>
#include <vector>

namespace mission::screen {

// On: the object and every object above it are active, and it is not going.
inline bool visible(const eng::GameObject* o) { return o && !o->destroying() && o->active_in_hierarchy(); }

// A direction or offset with its height dropped.
inline eng::Vec3 flat(eng::Vec3 v) {
  v.y = 0.0f;
  return v;
}

// Drawn: the object is on and every canvas above it is enabled.
inline bool drawn(const eng::GameObject* o) {
  if (!o || o->destroying() || !o->active_in_hierarchy()) return false;
  for (const eng::Transform* t = &o->transform(); t; t = t->parent())
    if (const auto* canvas = t->game_object().get_component<eng::ui::Canvas>(); canvas && !canvas->enabled()) return false;
  return true;
}

// A button that a finger can press: drawn and interactable.
inline bool pressable(const eng::GameObject* o) {
  if (!drawn(o)) return false;
  const auto* s = o->get_component<eng::ui::Selectable>();
  return !s || s->is_interactable();
}

// The first text under `o` (a button's label), or "".
inline std::string_view label_of(const eng::GameObject& o) {
  if (const auto* t = o.get_component<eng::ui::Text>()) return t->text;
  for (const eng::Transform* c : o.transform().children())
    if (const auto* t = c->game_object().get_component<eng::ui::Text>()) return t->text;
  return {};
}

// The view on screen: of the cameras found at load, the enabled one on an
// object that is on with the greatest depth (the last drawn, as the renderer
// picks it; the later one wins a tie).
inline const eng::Camera* drawn_camera(const std::vector<eng::Ref<eng::Camera>>& cameras) {
  const eng::Camera* best = nullptr;
  for (const eng::Ref<eng::Camera>& r : cameras) {
    const eng::Camera* cam = r.get();
    if (!cam || !cam->enabled() || !visible(&cam->game_object())) continue;
    if (!best || cam->depth >= best->depth) best = cam;
  }
  return best;
}

}  // namespace mission::screen
