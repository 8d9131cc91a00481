// Colliders: lifecycle hooks and their Bullet shapes.
#include "engine/physics/src/internal.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace eng {

using namespace physics_detail;

namespace {

float max3(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// A plane mesh is built from tiles of at most this many metres a side, and at
// most this many tiles along a side.
constexpr float kPlaneTile = 50.0f;
constexpr int kMaxPlaneTiles = 64;

bool warned_no_service = false;

}  // namespace

Collider::~Collider() {
  delete shape_;
  shape_ = nullptr;
}

void Collider::on_enable() {
  PhysicsWorld* pw = world().service<PhysicsWorld>();
  if (!pw) {
    if (!warned_no_service) {
      warned_no_service = true;
      Log::warning("{} on '{}' has no physics: the world has no PhysicsWorld service", class_name(),
                   game_object().path());
    }
    return;
  }
  pw->impl_->add_collider(*this);
}

void Collider::on_disable() {
  if (physics_ && registered()) physics_->impl_->remove_collider(*this);
}

Bounds Collider::bounds() const {
  Bounds b;
  b.center = transform().position();
  if (!registered() || !shape_) return b;
  const ColliderRec& r = physics_->impl_->recs[slot_];
  btVector3 lo, hi;
  if (r.own) {
    r.own->getCollisionShape()->getAabb(r.own->getWorldTransform(), lo, hi);
  } else if (r.compound) {
    btTransform child(btQuaternion::getIdentity(), bt(center * built_scale_));
    shape_->getAabb(r.compound->body->getWorldTransform() * child, lo, hi);
  } else {
    return b;
  }
  b.center = to_vec((lo + hi) * 0.5f);
  b.extents = to_vec((hi - lo) * 0.5f);
  return b;
}

Rigidbody* Collider::attached_rigidbody() const {
  if (registered()) {
    const ColliderRec& r = physics_->impl_->recs[slot_];
    return r.attached ? r.attached->rb : nullptr;
  }
  return nullptr;
}

// --- Shapes ------------------------------------------------------------------

btCollisionShape* BoxCollider::build_shape(const Vec3& scale) {
  Vec3 he = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-4f));
  auto* s = new btBoxShape(bt(he));
  s->setMargin(std::min(0.04f, 0.25f * std::min(he.x, std::min(he.y, he.z))));
  return s;
}

void BoxCollider::shape_key(float (&key)[8]) const {
  key[0] = size.x;
  key[1] = size.y;
  key[2] = size.z;
}

btCollisionShape* SphereCollider::build_shape(const Vec3& scale) {
  return new btSphereShape(std::max(1e-4f, std::fabs(radius) * max3(scale)));
}

void SphereCollider::shape_key(float (&key)[8]) const { key[0] = radius; }

btCollisionShape* CapsuleCollider::build_shape(const Vec3& scale) {
  int axis = std::clamp(direction, 0, 2);
  float along = scale[axis];
  float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  float r = std::max(1e-4f, std::fabs(radius) * across);
  float h = std::max(0.0f, std::fabs(height) * along - 2.0f * r);
  if (axis == 0) return new btCapsuleShapeX(r, h);
  if (axis == 2) return new btCapsuleShapeZ(r, h);
  return new btCapsuleShape(r, h);
}

void CapsuleCollider::shape_key(float (&key)[8]) const {
  key[0] = radius;
  key[1] = height;
  key[2] = static_cast<float>(direction);
}

btCollisionShape* CharacterController::build_shape(const Vec3& scale) {
  float r = std::max(1e-3f, std::fabs(radius) * std::max(scale.x, scale.z));
  float h = std::max(0.0f, std::fabs(height) * scale.y - 2.0f * r);
  return new btCapsuleShape(r, h);
}

void CharacterController::shape_key(float (&key)[8]) const {
  key[0] = radius;
  key[1] = height;
}

std::vector<std::pair<const char*, MeshSource>> describe_enum(MeshSource) {
  return {{"Triangles", MeshSource::Triangles}, {"Plane", MeshSource::Plane}, {"Box", MeshSource::Box}};
}

MeshCollider::~MeshCollider() {
  // The shape reads the mesh: it goes first.
  delete shape_;
  shape_ = nullptr;
  delete mesh_;
}

void MeshCollider::set_mesh(std::vector<Vec3> v, std::vector<int> i) {
  vertices = std::move(v);
  indices = std::move(i);
  source = MeshSource::Triangles;
  ++mesh_version_;
}

void MeshCollider::shape_key(float (&key)[8]) const {
  key[0] = static_cast<float>(source);
  key[1] = size.x;
  key[2] = size.y;
  key[3] = size.z;
  key[4] = static_cast<float>(vertices.size());
  key[5] = static_cast<float>(indices.size());
  key[6] = static_cast<float>(mesh_version_);
}

btCollisionShape* MeshCollider::build_shape(const Vec3& scale) {
  // The old shape (if any) was already dropped by the caller; the mesh it read goes now.
  delete mesh_;
  mesh_ = nullptr;
  scaled_.clear();
  built_indices_.clear();
  auto add = [&](const Vec3& v) {
    scaled_.push_back(v.x * scale.x);
    scaled_.push_back(v.y * scale.y);
    scaled_.push_back(v.z * scale.z);
  };
  switch (source) {
    case MeshSource::Triangles: {
      for (const Vec3& v : vertices) add(v);
      if (indices.size() % 3 != 0)
        Log::error("MeshCollider on '{}': {} indices is not a whole number of triangles; the last {} are ignored",
                   game_object().path(), indices.size(), indices.size() % 3);
      const int n = static_cast<int>(vertices.size());
      for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
          Log::error("MeshCollider on '{}': triangle {} ({}, {}, {}) names a vertex outside 0..{}; the triangle is ignored",
                     game_object().path(), t / 3, a, b, c, n - 1);
          continue;
        }
        built_indices_.insert(built_indices_.end(), {a, b, c});
      }
      break;
    }
    case MeshSource::Plane: {
      // Tiles of at most kPlaneTile metres a side (after scaling): Bullet's
      // sweeps lose precision against triangles kilometres long.
      const auto tiles = [&](float extent) {
        const float n = std::ceil(std::fabs(extent) / kPlaneTile);
        return static_cast<int>(std::clamp(n, 1.0f, static_cast<float>(kMaxPlaneTiles)));
      };
      const int nx = tiles(size.x * scale.x), nz = tiles(size.z * scale.z);
      const float hx = size.x * 0.5f, hz = size.z * 0.5f;
      for (int j = 0; j <= nz; ++j)
        for (int i = 0; i <= nx; ++i)
          add({-hx + size.x * static_cast<float>(i) / static_cast<float>(nx), 0,
               -hz + size.z * static_cast<float>(j) / static_cast<float>(nz)});
      built_indices_.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz) * 6);
      for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
          const int a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
          built_indices_.insert(built_indices_.end(), {a, d, b, a, c, d});
        }
      break;
    }
    case MeshSource::Box: {
      Vec3 h = size * 0.5f;
      for (int i = 0; i < 8; ++i) add({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
      built_indices_ = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
      break;
    }
  }
  if (built_indices_.empty()) return new btEmptyShape();
  mesh_ = new btTriangleIndexVertexArray(static_cast<int>(built_indices_.size() / 3), built_indices_.data(),
                                         3 * sizeof(int), static_cast<int>(scaled_.size() / 3), scaled_.data(),
                                         3 * sizeof(float));
  return new btBvhTriangleMeshShape(mesh_, true);
}

}  // namespace eng
