#include "engine/render/renderer.hpp"

namespace eng {

std::vector<std::pair<const char*, PrimitiveShape>> describe_enum(PrimitiveShape) {
  return {{"Box", PrimitiveShape::Box},
          {"Sphere", PrimitiveShape::Sphere},
          {"Capsule", PrimitiveShape::Capsule},
          {"Cylinder", PrimitiveShape::Cylinder},
          {"Plane", PrimitiveShape::Plane}};
}

Renderer::~Renderer() = default;

void Renderer::awake() {
  // A scene may name only "material"; keep the two views in step.
  if (materials.empty() && material_ref) materials.push_back(material_ref);
  material_ref = materials.empty() ? Ref<Material>() : materials.front();
}

Material* Renderer::shared_material() const { return materials.empty() ? material_ref.get() : materials.front().get(); }

void Renderer::set_shared_material(Material* m) {
  if (materials.empty()) materials.emplace_back();
  materials.front() = m;
  material_ref = m;
  drop_instance();
}

void Renderer::set_shared_materials(const std::vector<Ref<Material>>& list) {
  materials = list;
  material_ref = materials.empty() ? Ref<Material>() : materials.front();
  drop_instance();
}

void Renderer::drop_instance() {
  instance_.reset();
  instance_of_ = {};
}

Material* Renderer::material() {
  Material* shared = shared_material();
  if (instance_ && (!shared || shared == instance_.get() || shared->handle() == instance_of_)) return instance_.get();
  if (!shared) return nullptr;
  instance_ = std::make_unique<Material>();
  instance_->copy_from(*shared);
  instance_->name = shared->name + " (Instance)";
  instance_of_ = shared->handle();
  return instance_.get();
}

Material* Renderer::first() const {
  if (instance_) {
    Material* shared = shared_material();
    if (shared && shared->handle() == instance_of_) return instance_.get();
  }
  return shared_material();
}

Texture* Renderer::main_texture() const {
  Material* m = first();
  return m ? m->mainTexture.get() : nullptr;
}

void Renderer::set_main_texture(Texture* texture) {
  if (Material* m = first()) m->mainTexture = texture;
}

float Renderer::get_float(std::string_view property) const {
  Material* m = first();
  return m ? m->get_float(property) : 0.0f;
}

void Renderer::set_float(std::string_view property, float value) {
  if (Material* m = first()) m->set_float(property, value);
}

void Renderer::reflect(Reflector<Renderer>& r) {
  r.field<&Renderer::material_ref>("material")
      .field<&Renderer::materials>("materials")
      .field<&Renderer::castShadows>("castShadows")
      .field<&Renderer::receiveShadows>("receiveShadows")
      .field<&Renderer::sortingOrder>("sortingOrder")
      .field<&Renderer::shape>("shape");
}

void SpriteRenderer::reflect(Reflector<SpriteRenderer>& r) {
  r.field<&SpriteRenderer::sprite>("sprite")
      .field<&SpriteRenderer::color>("color")
      .field<&SpriteRenderer::flipX>("flipX")
      .field<&SpriteRenderer::flipY>("flipY");
}

}  // namespace eng
