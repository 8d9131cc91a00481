// Inside the navigation module: bake inputs, baked meshes and the per-surface
// run-time state. Recast and Detour stay in here.
#pragma once

#include "engine/nav/nav.hpp"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng::nav_detail {

// The agent size and voxel size of one bake.
struct BakeSettings {
  float radius = 0.5f;
  float height = 2.0f;
  float climb = 0.4f;
  float slope = 45.0f;
  float cell_size = 0.25f;
  float cell_height = 0.125f;
};

// World-space triangles; `walkable` is 0 for triangles nobody may walk on
// (they still block). Triangles face up on their walkable side: the normal
// (v1 - v0) x (v2 - v0) decides what Recast calls floor.
struct BakeInput {
  std::vector<float> verts;  // x, y, z
  std::vector<int> tris;     // three per triangle
  std::vector<unsigned char> walkable;  // one per triangle
  void clear() {
    verts.clear();
    tris.clear();
    walkable.clear();
  }
};

struct BakedMesh {
  dtNavMesh* mesh = nullptr;  // owns its tile data
  std::vector<Vec3> triangles;  // the detail mesh, three points each (debug views)
  std::size_t polygons = 0;
  // Recast puts the mesh about one cell above the floor it was baked from;
  // agents subtract this when they place their objects.
  float lift = 0.0f;
  BakedMesh() = default;
  BakedMesh(const BakedMesh&) = delete;
  BakedMesh& operator=(const BakedMesh&) = delete;
  ~BakedMesh();
};

BakeSettings settings_of(const NavMeshSurface& s);
// Which objects a bake takes: those active now (a running scene), or, for a
// scene that is not running (its objects all inactive), those that will be
// active once the surface's own object is: every object whose own flags are on
// below the line of objects that holds the surface.
enum class GatherFrom { Running, SceneData };
// The triangles `surface` bakes from: static colliders and walkable-marked renderers.
void gather(const World& world, const NavMeshSurface& surface, BakeInput& out, GatherFrom from = GatherFrom::Running);
std::uint64_t hash_input(const BakeSettings& s, const BakeInput& in);
// Runs Recast and builds the Detour mesh; null when nothing walkable was found.
std::shared_ptr<const BakedMesh> bake(const BakeSettings& s, const BakeInput& in);

// Polygons that agents walk on carry this flag (Detour's default filter
// excludes polygons whose flags are 0).
inline constexpr unsigned short kWalkFlag = 1;

// How far from a point the nearest polygon is looked for.
inline constexpr float kSnapReach = 2.0f;

// A surface's query object and crowd (none for a scene check) over its baked mesh.
struct SurfaceRuntime {
  std::shared_ptr<const BakedMesh> baked;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  int capacity = 0;
  float max_radius = 0.0f;
  // By crowd index: whether an agent of the last update had it among its neighbours.
  std::vector<std::uint8_t> seen;
  explicit SurfaceRuntime(std::shared_ptr<const BakedMesh> mesh);
  Vec3 lift() const { return Vec3(0.0f, baked->lift, 0.0f); }
  // The nearest walkable point to `p` within the reach, both at mesh height.
  dtPolyRef nearest(const Vec3& p, const Vec3& reach, Vec3& out) const;
  // The floor point nearest `floor_point` within `max_distance`, and its distance.
  bool sample(const Vec3& floor_point, float max_distance, Vec3& hit, float& distance) const;
  // A way between two floor points (each snapped within kSnapReach); false
  // when `from` is not near this mesh.
  bool path(const Vec3& from, const Vec3& to, NavMeshPath& out) const;
  SurfaceRuntime(const SurfaceRuntime&) = delete;
  SurfaceRuntime& operator=(const SurfaceRuntime&) = delete;
  ~SurfaceRuntime();
};

inline const float* f3(const Vec3& v) { return &v.x; }
inline float* f3(Vec3& v) { return &v.x; }
inline Vec3 v3(const float* f) { return {f[0], f[1], f[2]}; }

}  // namespace eng::nav_detail
