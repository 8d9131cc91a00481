/*
 * Builds a figure from a template below the Rig's object and gives it the Rig's own materials.
 * awake instantiates the template, scales it, stores it in figure_, calls dress, and lastly
 * rebinds the nearest Animator, which needs the new objects in place.
 */
#include "engine/anim/rig.hpp"

#include "engine/anim/animator.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/instantiate.hpp"

#include <string_view>

namespace eng {

void Rig::awake() {
  const Template* t = model.get();
  if (!t) {
    Log::warning("Rig on \"{}\": no model template; nothing built", game_object().path());
    return;
  }
  GameObject* built = instantiate(world(), *t, &game_object().transform());
  if (!built) return;
  // Multiplies rather than assigns, so the template's own scale survives: 0.5 at height 2 gives 1.
  built->transform().set_local_scale(built->transform().local_scale() * height);
  figure_ = built;
  dress();
  // The animator above binds its curves to the new joints.
  for (Transform* p = &game_object().transform(); p; p = p->parent())
    if (auto* a = p->game_object().get_component<Animator>()) {
      // The walk starts at the Rig's own object and stops at the first Animator, so one further up
      // is not rebound.
      a->rebind();
      break;
    }
}

void Rig::dress() {
  GameObject* f = figure_.get();
  if (!f) return;
  std::vector<Renderer*> parts;
  f->get_components_in_children(parts, /*include_inactive=*/true);
  for (Renderer* r : parts) {
    // `list` is a copy; the swaps reach the renderer through set_shared_materials below.
    std::vector<Ref<Material>> list = r->shared_materials();
    bool changed = false;
    for (Ref<Material>& m : list) {
      const Material* cur = m.get();
      if (!cur) continue;
      const std::string_view n = cur->name;
      // Slots are matched by the exact name of the material they hold now. An unset role yields
      // null and leaves the slot as it is.
      Material* role = n == "RigSkin"     ? skin.get()
                       : n == "RigHair"   ? hair.get()
                       : n == "RigTop"    ? top.get()
                       : n == "RigBottom" ? bottom.get()
                       : n == "RigShoes"  ? shoes.get()
                                          : nullptr;
      if (role) {
        m = role;
        changed = true;
      }
    }
    if (changed) r->set_shared_materials(list);
  }
}

void Rig::reflect(Reflector<Rig>& r) {
  r.field<&Rig::model>("model")
      .field<&Rig::skin>("skin")
      .field<&Rig::hair>("hair")
      .field<&Rig::top>("top")
      .field<&Rig::bottom>("bottom")
      .field<&Rig::shoes>("shoes")
      .field<&Rig::height>("height");
}

}  // namespace eng
