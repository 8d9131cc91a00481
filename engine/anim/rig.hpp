// A jointed figure built below an object from a template when the object
// wakes: the template's joints are plain child transforms (the curves of an
// animator above move them), its parts primitive meshes. Parts whose material
// is one of the placeholders "RigSkin", "RigHair", "RigTop", "RigBottom" and
// "RigShoes" take this rig's material of that role (an empty one keeps the
// placeholder), so one template dresses every person differently.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/scene/assets.hpp"

namespace eng {

class Rig final : public Behaviour {
 public:
  // Designer fields.
  Ref<Template> model;
  Ref<Material> skin, hair, top, bottom, shoes;
  float height = 1.0f;  // uniform scale of the built figure

  void awake() override;
  // The figure's root (null before the object woke, or without a model).
  GameObject* figure() const { return figure_.get(); }
  // Puts the role materials on the figure's parts again (after changing them).
  void dress();
  static void reflect(Reflector<Rig>& r);

 private:
  Ref<GameObject> figure_;
};

}  // namespace eng
