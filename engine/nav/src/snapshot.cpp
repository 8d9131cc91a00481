// Bakes for scene checks: the scene's data, not a running scene.
#include "engine/nav/src/internal.hpp"

namespace eng {

using namespace nav_detail;

NavMeshSnapshot::NavMeshSnapshot(const NavMeshSurface& surface) {
  BakeInput input;
  const BakeSettings settings = settings_of(surface);
  gather(surface.world(), surface, input, GatherFrom::SceneData);
  // A null bake leaves runtime_ empty, and both queries then return false.
  if (auto mesh = bake(settings, input)) runtime_ = std::make_unique<SurfaceRuntime>(std::move(mesh));
}

// Defined where SurfaceRuntime is complete, as deleting it through a unique_ptr requires.
NavMeshSnapshot::~NavMeshSnapshot() = default;

bool NavMeshSnapshot::sample_position(const Vec3& position, float max_distance, Vec3& hit) const {
  float d;
  return runtime_ && runtime_->sample(position, max_distance, hit, d);
}

bool NavMeshSnapshot::calculate_path(const Vec3& from, const Vec3& to, NavMeshPath& path) const {
  // Reset before runtime_ is tested, so a reused path never keeps old corners when there is no
  // mesh.
  path.status = NavPathStatus::Invalid;
  path.corners.clear();
  return runtime_ && runtime_->path(from, to, path);
}

}  // namespace eng
