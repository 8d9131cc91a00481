// Navigation meshes and agents on Recast/Detour. docs/NAV.md has the rules.
//
//   // on a level root (or any object of the scene): the agent size it bakes for
//   auto* surface = level_root->add_component<eng::NavMeshSurface>();
//   surface->agentRadius = 0.4f;
//   // on a walker
//   auto* agent = walker->add_component<eng::NavMeshAgent>();
//   agent->set_destination(goal);   // bakes the surface first if it has to
//
// A surface bakes when the scene has loaded (the frame after it is enabled, or
// at the first query): from the static colliders and the renderers marked with
// a walkable NavMeshModifier that it collects. Bakes are cached by the content
// hash of their inputs, so loading the same level again does not bake again.
// Agents move on DetourCrowd and place their object's transform themselves
// (kinematic): physics sees the new placement at its next step.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

class NavMeshSystem;
namespace nav_detail {
struct BakedMesh;
struct SurfaceRuntime;
struct SystemImpl;
inline constexpr std::uint32_t kNoSlot = 0xffffffffu;
}  // namespace nav_detail

// What a surface bakes from: every active object of the scene, or only its
// own object and the objects below it.
enum class NavCollect { Scene = 0, Children = 1 };
std::vector<std::pair<const char*, NavCollect>> describe_enum(NavCollect);

// The navigation mesh of a level: the agent size it is baked for (radius,
// height, how high a step it climbs, how steep a slope it walks) and the
// voxel size of the bake.
class NavMeshSurface final : public Behaviour {
 public:
  using reflect_base = Behaviour;
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;  // degrees
  float cellSize = 0.25f;    // horizontal voxel size
  float cellHeight = 0.125f;  // vertical voxel size
  NavCollect collectObjects = NavCollect::Scene;

  NavMeshSurface();
  ~NavMeshSurface() override;
  // Bakes now (or takes the cached bake of the same inputs); false when
  // nothing walkable was found. Agents on the surface are placed afresh.
  bool build();
  bool is_baked() const;
  // Whether the last build came from the cache.
  bool last_build_cached() const { return last_cached_; }
  std::size_t polygon_count() const;
  // Content hash of the last build's inputs (0 before any build).
  std::uint64_t input_hash() const { return hash_; }

  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<NavMeshSurface>& r);

 private:
  friend class NavMeshSystem;
  friend struct nav_detail::SystemImpl;
  NavMeshSystem* system_ = nullptr;
  std::unique_ptr<nav_detail::SurfaceRuntime> runtime_;
  std::uint64_t hash_ = 0;
  bool last_cached_ = false;
  bool pending_ = false;
};

// Marks an object (and the objects below it) for the bake: renderers count
// only under a modifier; colliders count unless one says `ignoreFromBuild`.
// `walkable` false keeps the geometry as an obstacle nobody walks on.
class NavMeshModifier final : public Behaviour {
 public:
  using reflect_base = Behaviour;
  bool ignoreFromBuild = false;
  bool walkable = true;
  static void reflect(Reflector<NavMeshModifier>& r);
};

// A walker on the navigation mesh. While enabled it owns its object's
// position (and, with updateRotation, its heading); code may still move the
// object: the agent follows along the mesh surface (or is placed afresh when
// the move is long).
class NavMeshAgent final : public Behaviour {
 public:
  using reflect_base = Behaviour;
  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  float baseOffset = 0.0f;  // object height above the mesh
  bool updateRotation = true;
  bool obstacleAvoidance = true;

  ~NavMeshAgent() override;
  // Plans a way to the point of the mesh nearest `target`; false when the
  // agent is not on a mesh or nothing walkable is near `target`.
  bool set_destination(const Vec3& target);
  Vec3 destination() const { return destination_; }
  // Drops the destination; the agent brakes to a stop.
  void reset_path();
  // Puts the agent (and its object) at the mesh point nearest `position`.
  bool warp(const Vec3& position);
  // Distance left along the planned way (0 without a destination; the
  // straight distance while the way is still being planned).
  float remaining_distance() const;
  Vec3 velocity() const;
  bool is_stopped() const { return stopped_; }
  void set_is_stopped(bool stopped);
  bool path_pending() const;
  bool has_path() const;
  bool is_on_nav_mesh() const;
  // The corners of the way ahead (the agent's position first), for debug views.
  std::size_t path_corners(Vec3* out, std::size_t max) const;

  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<NavMeshAgent>& r);

 private:
  friend class NavMeshSystem;
  friend class NavMeshSurface;
  friend struct nav_detail::SystemImpl;
  NavMeshSystem* system() const;
  NavMeshSystem* system_ = nullptr;
  NavMeshSurface* surface_ = nullptr;
  int crowd_index_ = -1;
  std::uint32_t slot_ = nav_detail::kNoSlot;
  Vec3 destination_{0.0f};
  Vec3 written_{0.0f};  // the object position the agent last wrote
  std::uint32_t written_version_ = 0;  // its transform's version right after that write
  // Where the crowd's last two steps left the object; frames between steps
  // carry it on along the last step's move.
  Vec3 step_from_{0.0f};
  Vec3 step_to_{0.0f};
  float ahead_ = 0.0f;  // how far the object is carried on past the last step
  Vec3 target_{0.0f};   // the destination on the mesh (mesh height)
  float params_key_[5] = {};  // the fields Detour holds a copy of, as last given
  bool has_target_ = false;
  bool wants_target_ = false;  // asked before it was on a mesh
  bool stopped_ = false;
  bool arrived_ = false;
  bool cannot_move_ = false;
  bool warned_ = false;
  bool avoiding_ = false;  // avoidance given to Detour: only while others are near
  bool settled_ = false;   // went through a crowd update where it was not moved by code
  bool parked_ = false;    // left out of this crowd update: at rest with nobody near
  // The last request found the agent already at its destination (within its
  // stopping distance), standing at `held_at_` (mesh point) with that distance.
  bool held_ = false;
  Vec3 held_at_{0.0f};
  float held_stopping_ = 0.0f;
};

// A planned way between two points of the mesh.
enum class NavPathStatus { Complete, Partial, Invalid };
struct NavMeshPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;
};

struct NavStats {
  std::size_t surfaces = 0;
  std::size_t agents = 0;
  std::uint64_t bakes = 0;       // bakes run
  std::uint64_t cache_hits = 0;  // builds served from the cache
};

// The service: bakes surfaces when they come, steps the crowds and answers
// queries. The crowds step at a rate of their own (`kCrowdStep` of world time
// a step, after the updates and routines, before the animators), so walkers
// take the same ways at any frame rate; the frames between steps carry each
// walking agent's object on along its last step's move. An agent brought to
// rest stands where it is seen.
class NavMeshSystem final : public Service {
 public:
  static constexpr double kCrowdStep = 1.0 / 20.0;
  explicit NavMeshSystem(World& world);
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  World& world() const { return world_; }
  // Bakes every surface that has come since the last frame.
  void bake_pending();
  // The mesh point nearest `position` within `max_distance`.
  bool sample_position(const Vec3& position, float max_distance, Vec3& hit);
  // A way over the mesh from `from` to `to` (both snapped to the mesh within
  // 2 m); Partial when `to` cannot be reached and the way ends nearest to it.
  bool calculate_path(const Vec3& from, const Vec3& to, NavMeshPath& path);
  // The baked polygons as triangles (three points each), for debug views.
  void debug_triangles(std::vector<Vec3>& out);
  // Every enabled agent, for debug views.
  const std::vector<NavMeshAgent*>& agents() const;
  NavStats stats() const;
  // Forgets every cached bake.
  void clear_cache();

  void begin_frame() override;
  void after_routines() override;

 private:
  friend class NavMeshSurface;
  friend class NavMeshAgent;
  friend struct nav_detail::SystemImpl;
  World& world_;
  std::unique_ptr<nav_detail::SystemImpl> impl_;
};

// A surface of a scene that is not running (scene checks build scenes on
// inactive objects): baked as it will be once its own object is on, answering
// the service's questions. No cache, no agents.
class NavMeshSnapshot {
 public:
  explicit NavMeshSnapshot(const NavMeshSurface& surface);
  ~NavMeshSnapshot();
  NavMeshSnapshot(const NavMeshSnapshot&) = delete;
  NavMeshSnapshot& operator=(const NavMeshSnapshot&) = delete;
  bool baked() const { return runtime_ != nullptr; }
  bool sample_position(const Vec3& position, float max_distance, Vec3& hit) const;
  bool calculate_path(const Vec3& from, const Vec3& to, NavMeshPath& path) const;

 private:
  std::unique_ptr<nav_detail::SurfaceRuntime> runtime_;
};

// Registers the navigation components with the class registry.
void register_nav_classes();

}  // namespace eng
