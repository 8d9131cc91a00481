// Renderers: what draws an object, with its materials. Headless, they keep the
// state (enabled, materials) that the window front end draws and tests read.
//
// Materials follow the usual engine split: shared_material() / set_material()
// work on the shared asset (a change shows on every renderer using it);
// material() gives this renderer its own copy on first use, so per-object
// tweaks (a scrolling texture offset) leave the shared asset alone.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"

#include <memory>
#include <vector>

namespace eng {

// The primitive the window front end draws for a renderer, sized by its
// object's transform (unit box, sphere of diameter 1, capsule and cylinder
// 1 wide and 2 high, plane 10 x 10 on the ground).
enum class PrimitiveShape { Box = 0, Sphere = 1, Capsule = 2, Cylinder = 3, Plane = 4 };
std::vector<std::pair<const char*, PrimitiveShape>> describe_enum(PrimitiveShape);

class Renderer : public Behaviour {
 public:
  // Designer fields. `material` is the first entry of `materials`; a scene
  // may set either (both set: `materials` wins).
  Ref<Material> material_ref;  // field "material"
  std::vector<Ref<Material>> materials;
  bool castShadows = true;
  bool receiveShadows = true;
  int sortingOrder = 0;
  PrimitiveShape shape = PrimitiveShape::Box;  // field "shape"

  ~Renderer() override;

  // The first shared material (may be null).
  Material* shared_material() const;
  // Puts `m` in the first slot (a shared asset; null clears the slot).
  void set_shared_material(Material* m);
  void set_material(Material* m) { set_shared_material(m); }
  // This renderer's own copy of its first material, made on first use from the
  // shared one; null when the renderer has no material.
  Material* material();
  bool has_instance_material() const { return instance_ != nullptr; }

  const std::vector<Ref<Material>>& shared_materials() const { return materials; }
  void set_shared_materials(const std::vector<Ref<Material>>& list);

  // The main texture of the (instance or shared) first material.
  Texture* main_texture() const;
  void set_main_texture(Texture* texture);
  // Named float properties of the first material (instance when one exists).
  float get_float(std::string_view property) const;
  void set_float(std::string_view property, float value);

  // Whether the object is visible: enabled and active in the hierarchy.
  bool is_visible() const { return is_active_and_enabled(); }

  void awake() override;
  static void reflect(Reflector<Renderer>& r);

 private:
  Material* first() const;
  void drop_instance();
  std::unique_ptr<Material> instance_;
  Handle instance_of_;  // the shared material the instance was made from
};

class MeshRenderer final : public Renderer {
 public:
  using reflect_base = Renderer;
};

class SkinnedMeshRenderer final : public Renderer {
 public:
  using reflect_base = Renderer;
};

class SpriteRenderer final : public Renderer {
 public:
  using reflect_base = Renderer;
  Ref<Sprite> sprite;
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  static void reflect(Reflector<SpriteRenderer>& r);
};

}  // namespace eng
