// Physics on Bullet: colliders, trigger and collision events, rigid bodies,
// the character controller and ray casts. docs/PHYSICS.md has the rules.
//
//   auto& physics = world.add_service<eng::PhysicsWorld>(world);
//   auto* box = obj->add_component<eng::BoxCollider>();
//   box->is_trigger = true;
//
// The service steps the simulation once per fixed step, after the fixed
// updates, and then delivers the trigger and collision events of that step.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace eng {

class Collider;
class Rigidbody;
class CharacterController;
class PhysicsWorld;

namespace physics_detail {
struct Impl;
struct BodyRec;
inline constexpr std::uint32_t kNoSlot = 0xffffffffu;
// Deleters defined where Bullet is seen, so this header needs only its names.
struct DeleteShape {
  void operator()(btCollisionShape* shape) const;
};
struct DeleteMesh {
  void operator()(btTriangleIndexVertexArray* mesh) const;
};
// Writes to shaping fields so far, in every world.
extern std::uint64_t shape_writes;
}  // namespace physics_detail

// A collider field that shapes it. It reads as its value; writing it (by
// assignment, through edit(), or by name through the class registry) has the
// physics look at the colliders' fields at its next step, which it does not
// do otherwise: a collider nobody changes costs the step nothing.
template <typename T>
class ShapeField {
 public:
  using reflected_type = T;
  ShapeField() = default;
  ShapeField(const T& value) : value_(value) {}  // NOLINT: reads and starts as a T
  ShapeField& operator=(const T& value) {
    value_ = value;
    ++physics_detail::shape_writes;
    return *this;
  }
  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  // For changes in place.
  T& edit() {
    ++physics_detail::shape_writes;
    return value_;
  }
  void* reflected_address() { return &edit(); }

 private:
  T value_{};
};

using ShapePtr = std::unique_ptr<btCollisionShape, physics_detail::DeleteShape>;
using MeshPtr = std::unique_ptr<btTriangleIndexVertexArray, physics_detail::DeleteMesh>;

// Axis-aligned box in world space.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(const Vec3& p) const;
  bool intersects(const Bounds& o) const;
};

// What a collision event tells each side: the other collider, its object and
// body, and the deepest contact. `normal` points from the other collider
// towards this one; `relative_velocity` is this side's velocity minus the
// other's (zero for static sides). Exit events carry no contact (zero point
// and normal).
struct Collision {
  Collider* collider = nullptr;       // the other collider
  GameObject* game_object = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;     // the other side's body, if any
  Collider* this_collider = nullptr;  // the collider of the receiving side
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  Vec3 relative_velocity{0.0f};
  float separation = 0.0f;  // negative when penetrating
  Transform& transform() const { return game_object->transform(); }
  const Tag& tag() const { return game_object->tag(); }
};

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

// Layer bits for ray casts: every layer except 2 ("Ignore Raycast").
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr std::uint32_t kAllLayers = ~0u;
inline constexpr std::uint32_t layer_bit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// --- Colliders ---------------------------------------------------------------

// Base of every collider. A collider takes part while it is enabled and its
// object is active; it follows its object's world position, rotation and
// lossy scale, wherever they are changed from. Its fields may be changed at
// any time; the shape is rebuilt at the next physics step (the fields that
// shape it are ShapeFields: assign them, or change them in place through edit()).
class Collider : public Behaviour {
 public:
  using reflect_base = Behaviour;
  ShapeField<bool> is_trigger = false;
  ShapeField<Vec3> center = Vec3(0.0f);  // in the object's local space
  float friction = 0.6f;  // contact friction of non-trigger colliders
  float bounciness = 0.0f;

  ~Collider() override;
  // World-space box around the collider (empty when it takes no part).
  Bounds bounds() const;
  // The body this collider moves with: its own object's or the nearest
  // ancestor's (null when static).
  Rigidbody* attached_rigidbody() const;
  int layer() const { return game_object().layer; }
  // Whether it is in the simulation now.
  bool registered() const { return slot_ != physics_detail::kNoSlot; }
  PhysicsWorld* physics() const { return physics_; }

  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<Collider>& r);

 protected:
  Collider() = default;
  // The Bullet shape for the current fields at this world scale.
  virtual ShapePtr build_shape(const Vec3& scale) = 0;
  // The fields that shape the collider, for change detection.
  virtual void shape_key(float (&key)[8]) const = 0;
  // Mesh colliders cannot be part of a dynamic body.
  virtual bool can_be_dynamic() const { return true; }
  ShapePtr shape_;  // built by the service from build_shape

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Impl;
  PhysicsWorld* physics_ = nullptr;
  std::uint32_t slot_ = physics_detail::kNoSlot;
  float key_[8] = {};
  Vec3 built_scale_{0.0f};
  Vec3 built_center_{0.0f};
};

class BoxCollider final : public Collider {
 public:
  using reflect_base = Collider;
  ShapeField<Vec3> size = Vec3(1.0f);
  static void reflect(Reflector<BoxCollider>& r);

 protected:
  ShapePtr build_shape(const Vec3& scale) override;
  void shape_key(float (&key)[8]) const override;
};

class SphereCollider final : public Collider {
 public:
  using reflect_base = Collider;
  ShapeField<float> radius = 0.5f;
  static void reflect(Reflector<SphereCollider>& r);

 protected:
  ShapePtr build_shape(const Vec3& scale) override;
  void shape_key(float (&key)[8]) const override;
};

// A capsule along `direction` (0 = x, 1 = y, 2 = z); `height` includes the caps.
class CapsuleCollider final : public Collider {
 public:
  using reflect_base = Collider;
  ShapeField<float> radius = 0.5f;
  ShapeField<float> height = 2.0f;
  ShapeField<int> direction = 1;
  static void reflect(Reflector<CapsuleCollider>& r);

 protected:
  ShapePtr build_shape(const Vec3& scale) override;
  void shape_key(float (&key)[8]) const override;
};

// A triangle surface: the given triangles, or a flat plane (size.x by size.z,
// facing +y; it hands each query only the triangles under it, however wide the
// plane) or the six faces of a box of `size`, for simple levels. Surfaces are
// for static and kinematic use; a dynamic body ignores them.
enum class MeshSource { Triangles = 0, Plane = 1, Box = 2 };
std::vector<std::pair<const char*, MeshSource>> describe_enum(MeshSource);

class MeshCollider final : public Collider {
 public:
  using reflect_base = Collider;
  ShapeField<MeshSource> source = MeshSource::Triangles;
  ShapeField<std::vector<Vec3>> vertices;  // local space
  ShapeField<std::vector<int>> indices;    // three per triangle
  ShapeField<Vec3> size = Vec3(10.0f, 0.0f, 10.0f);

  ~MeshCollider() override;
  // Replaces the triangles (the shape is rebuilt at the next step).
  void set_mesh(std::vector<Vec3> v, std::vector<int> i);
  static void reflect(Reflector<MeshCollider>& r);

 protected:
  ShapePtr build_shape(const Vec3& scale) override;
  void shape_key(float (&key)[8]) const override;
  bool can_be_dynamic() const override { return false; }

 private:
  std::vector<float> scaled_;  // the vertices Bullet reads
  std::vector<int> built_indices_;
  MeshPtr mesh_;
  std::uint32_t mesh_version_ = 0;
};

// --- Rigid bodies ------------------------------------------------------------------

enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };
std::vector<std::pair<const char*, ForceMode>> describe_enum(ForceMode);

// Bits of Rigidbody::constraints.
namespace constraints {
inline constexpr int kNone = 0;
inline constexpr int kFreezePositionX = 2;
inline constexpr int kFreezePositionY = 4;
inline constexpr int kFreezePositionZ = 8;
inline constexpr int kFreezeRotationX = 16;
inline constexpr int kFreezeRotationY = 32;
inline constexpr int kFreezeRotationZ = 64;
inline constexpr int kFreezePosition = 14;
inline constexpr int kFreezeRotation = 112;
inline constexpr int kFreezeAll = 126;
}  // namespace constraints

// A body moved by the simulation (dynamic) or by code (kinematic). Its shape is
// made of the enabled non-trigger colliders on its own object; colliders on
// child objects and triggers move with it and report it as their body.
//
// Drag has the engine meaning: each step the velocity is multiplied by
// 1 / (1 + drag * dt), so 0.05 lets a body run and 20 stops it within a second.
class Rigidbody final : public Behaviour {
 public:
  using reflect_base = Behaviour;
  float mass = 1.0f;
  float drag = 0.0f;
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool is_kinematic = false;
  int constraints = constraints::kNone;

  ~Rigidbody() override;
  Vec3 velocity() const;
  void set_velocity(const Vec3& v);
  Vec3 angular_velocity() const;  // radians per second
  void set_angular_velocity(const Vec3& w);
  Vec3 position() const;
  Quat rotation() const;

  void add_force(const Vec3& force, ForceMode mode = ForceMode::Force);
  void add_relative_force(const Vec3& force, ForceMode mode = ForceMode::Force);
  void add_torque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void add_relative_torque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Kinematic bodies move there over the next step (pushing what is in the
  // way); dynamic bodies are placed there, keeping their velocity.
  void move_position(const Vec3& p);
  void move_rotation(const Quat& q);

  bool is_sleeping() const;
  void sleep();
  void wake_up();
  bool registered() const { return rec_ != nullptr; }

  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<Rigidbody>& r);

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Impl;
  // Fields set since the last step (kinematic, constraints, mass) apply
  // before a call that depends on them.
  void settle();
  PhysicsWorld* physics_ = nullptr;
  physics_detail::BodyRec* rec_ = nullptr;
  Vec3 pending_velocity_{0.0f};
  Vec3 pending_angular_{0.0f};
};

// --- Character controller ------------------------------------------------------------

// Sides of a controller that a move touched.
namespace collision_flags {
inline constexpr int kNone = 0;
inline constexpr int kSides = 1;
inline constexpr int kAbove = 2;
inline constexpr int kBelow = 4;
}  // namespace collision_flags

// An upright capsule moved by code that slides along what it hits, climbs
// steps up to `step_offset` and slopes up to `slope_limit` degrees, is blocked
// by non-trigger colliders and enters triggers. It is a collider itself
// (others see it in their events); it is never a trigger.
class CharacterController final : public Collider {
 public:
  using reflect_base = Collider;
  ShapeField<float> height = 2.0f;
  ShapeField<float> radius = 0.5f;
  float slope_limit = 45.0f;  // degrees
  float step_offset = 0.3f;
  float skin_width = 0.08f;
  float min_move_distance = 0.001f;

  CharacterController() { center = Vec3(0.0f, 1.0f, 0.0f); }
  // Moves by `motion` (world space), returns collision_flags bits.
  int move(const Vec3& motion);
  // Moves horizontally at `speed` units per second for this frame, with
  // gravity; returns whether it is grounded afterwards.
  bool simple_move(const Vec3& speed);
  bool is_grounded() const { return (flags_ & collision_flags::kBelow) != 0; }
  int collision_flags() const { return flags_; }
  // Velocity of the last move.
  Vec3 velocity() const { return velocity_; }
  static void reflect(Reflector<CharacterController>& r);

 protected:
  ShapePtr build_shape(const Vec3& scale) override;
  void shape_key(float (&key)[8]) const override;
  bool can_be_dynamic() const override { return false; }

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Impl;
  int flags_ = 0;
  Vec3 velocity_{0.0f};
  float fall_speed_ = 0.0f;  // simple_move's gravity
};

// --- The service ------------------------------------------------------------------------

// The static colliders (no trigger, no body, no character) on some layers
// whose bounds meet a box, gathered once for several casts that all lie
// inside it (the lines of a camera's thick cast): each cast then tests only
// these instead of searching the world again. A cast that leaves the box, or
// comes after a collider came, went or was placed anew, searches the world.
class NearStatics {
 public:
  std::size_t size() const { return objects_.size(); }

 private:
  friend class PhysicsWorld;
  std::vector<const void*> objects_;  // the library's collision objects
  std::uint32_t layer_mask_ = 0;
  std::uint64_t stamp_ = 0;  // the world's placement count when gathered (0: never)
  Vec3 lo_{0.0f}, hi_{0.0f};
};

struct PhysicsStats {
  std::size_t colliders = 0;
  std::size_t bodies = 0;
  std::size_t trigger_pairs = 0;    // overlapping now
  std::size_t collision_pairs = 0;  // touching now
  std::size_t trigger_tests = 0;    // narrow-phase tests in the last step (unmoved pairs reuse theirs)
  std::uint64_t steps = 0;
};

class PhysicsWorld final : public Service {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }
  Vec3 gravity() const { return gravity_; }
  void set_gravity(const Vec3& g);

  // Closest hit along the ray within max_distance on the layers of layer_mask.
  bool raycast(const Vec3& origin, const Vec3& direction, float max_distance, std::uint32_t layer_mask,
               RaycastHit& hit, QueryTriggers triggers = QueryTriggers::Ignore);
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance = INFINITY) {
    return raycast(origin, direction, max_distance, kDefaultRaycastLayers, hit);
  }
  // Every hit, nearest first, into `hits` (cleared first); returns the count.
  std::size_t raycast_all(const Vec3& origin, const Vec3& direction, float max_distance, std::uint32_t layer_mask,
                          std::vector<RaycastHit>& hits, QueryTriggers triggers = QueryTriggers::Ignore);
  // Every hit on a static collider (no trigger, no body, no character),
  // nearest first: what blocks a line of sight. Moving things are left out
  // before their shapes are tested.
  std::size_t raycast_all_static(const Vec3& origin, const Vec3& direction, float max_distance,
                                 std::uint32_t layer_mask, std::vector<RaycastHit>& hits);
  // Gathers into `near` the static colliders on `layer_mask` whose bounds
  // meet the box from `lo` to `hi`.
  void gather_statics(const Vec3& lo, const Vec3& hi, std::uint32_t layer_mask, NearStatics& near);
  // raycast_all_static on the layers `near` was gathered for, testing only
  // those colliders while the whole line lies in its box and they stand where
  // they stood (the same hits as the cast over the world).
  std::size_t raycast_all_static(const NearStatics& near, const Vec3& origin, const Vec3& direction,
                                 float max_distance, std::vector<RaycastHit>& hits);

  // Brings every collider and body to its object's current placement (the
  // step and the queries do this themselves).
  void sync_transforms();
  PhysicsStats stats() const;
  // Whether the two colliders overlap (a trigger pair) or touch (a collision
  // pair) as of the last step whose events were delivered.
  bool touching(const Collider& a, const Collider& b) const;

  void fixed_step() override;
  void on_component_destroyed(Component& c) override;
  // While a scene is built or cleared, colliders and bodies come and go
  // without a broad-phase insert or removal each: their boxes go in (and
  // their pairs are found) together at the end, or at the first query or
  // step before it.
  void begin_bulk() override;
  void end_bulk() override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;
  friend struct physics_detail::Impl;
  World& world_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::unique_ptr<physics_detail::Impl> impl_;
};

// Registers the physics components with the class registry.
void register_physics_classes();

}  // namespace eng
