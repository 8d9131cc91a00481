#include "engine/render/light.hpp"

#include <vector>

namespace eng {

Vec3 Light::direction() const { return transform().forward(); }

Light* Light::sun(const World& world) {
  static thread_local std::vector<Light*> lights;
  lights.clear();
  world.find_objects_of_type(lights);
  // The last made wins: a level's own light, built after its scene's, takes over.
  for (auto it = lights.rbegin(); it != lights.rend(); ++it)
    if ((*it)->is_active_and_enabled()) return *it;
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
