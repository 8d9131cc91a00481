#include "engine/render/light.hpp"

#include <vector>

namespace eng {

Vec3 Light::direction() const { return transform().forward(); }

Light* Light::sun(const World& world) {
  static thread_local std::vector<Light*> lights;
  lights.clear();
  world.find_objects_of_type(lights);
  for (Light* l : lights)
    if (l->is_active_and_enabled()) return l;
  return nullptr;
}

void Light::reflect(Reflector<Light>& r) {
  r.field<&Light::color>("color")
      .field<&Light::intensity>("intensity")
      .field<&Light::shadows>("shadows")
      .field<&Light::shadowStrength>("shadowStrength")
      .field<&Light::shadowDistance>("shadowDistance");
}

}  // namespace eng
