// Colliders: lifecycle hooks and their Bullet shapes.
#include "engine/physics/src/internal.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>

namespace eng {

using namespace physics_detail;

namespace {

float max3(const Vec3& v) { return std::max(v.x, std::max(v.y, v.z)); }

// Flat ground: a rectangle at y = 0 facing +y that gives each query only two
// triangles covering the query's box (clipped to the rectangle). Bullet's
// sweeps lose precision against triangles kilometres long, and a mesh of tiles
// costs every sweep a tree walk; these triangles are as small as the query.
// (Its type is one the library treats as a plain concave shape: the custom
// concave type is taken for distance fields.)
class PlaneShape final : public btConcaveShape {
 public:
  PlaneShape(float half_x, float half_z) : half_x_(half_x), half_z_(half_z) { m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE; }

  void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
    const btVector3 extent = t.getBasis().absolute() * btVector3(half_x_, 0, half_z_);
    const btVector3 margin(getMargin(), getMargin(), getMargin());
    lo = t.getOrigin() - extent - margin;
    hi = t.getOrigin() + extent + margin;
  }

  void processAllTriangles(btTriangleCallback* callback, const btVector3& lo, const btVector3& hi) const override {
    // A little wider than the query, so a ray straight down still gets a
    // triangle with an area.
    constexpr float kPad = 1.0f;
    const float x0 = std::max(lo.x() - kPad, -half_x_), x1 = std::min(hi.x() + kPad, half_x_);
    const float z0 = std::max(lo.z() - kPad, -half_z_), z1 = std::min(hi.z() + kPad, half_z_);
    if (!(x0 < x1) || !(z0 < z1)) return;
    btVector3 tri[3] = {{x0, 0, z0}, {x1, 0, z1}, {x1, 0, z0}};
    callback->processTriangle(tri, 0, 0);
    tri[1] = {x0, 0, z1};
    tri[2] = {x1, 0, z1};
    callback->processTriangle(tri, 0, 1);
  }

  void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
  void setLocalScaling(const btVector3& s) override { scaling_ = s; }
  const btVector3& getLocalScaling() const override { return scaling_; }
  const char* getName() const override { return "FlatGround"; }

  float half_x() const { return half_x_; }
  float half_z() const { return half_z_; }

 private:
  float half_x_, half_z_;
  btVector3 scaling_{1, 1, 1};
};

bool warned_no_service = false;

template <typename S, typename... Args> ShapePtr make_shape(Args&&... args) {
  return ShapePtr(new S(std::forward<Args>(args)...));
}

}  // namespace

bool physics_detail::flat_ground_extent(const btCollisionShape* shape, float& half_x, float& half_z) {
  if (shape->getShapeType() != FAST_CONCAVE_MESH_PROXYTYPE) return false;
  const auto* plane = dynamic_cast<const PlaneShape*>(shape);
  if (!plane) return false;
  half_x = plane->half_x();
  half_z = plane->half_z();
  return true;
}

void physics_detail::DeleteShape::operator()(btCollisionShape* shape) const { delete shape; }
void physics_detail::DeleteMesh::operator()(btTriangleIndexVertexArray* mesh) const { delete mesh; }

Collider::~Collider() = default;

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
    btTransform child(btQuaternion::getIdentity(), bt(center.get() * built_scale_));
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

ShapePtr BoxCollider::build_shape(const Vec3& scale) {
  Vec3 he = glm::max(glm::abs(size.get() * scale) * 0.5f, Vec3(1e-4f));
  auto s = make_shape<btBoxShape>(bt(he));
  s->setMargin(std::min(0.04f, 0.25f * std::min(he.x, std::min(he.y, he.z))));
  return s;
}

void BoxCollider::shape_key(float (&key)[8]) const {
  key[0] = size.get().x;
  key[1] = size.get().y;
  key[2] = size.get().z;
}

ShapePtr SphereCollider::build_shape(const Vec3& scale) {
  return make_shape<btSphereShape>(std::max(1e-4f, std::fabs(radius) * max3(scale)));
}

void SphereCollider::shape_key(float (&key)[8]) const { key[0] = radius; }

ShapePtr CapsuleCollider::build_shape(const Vec3& scale) {
  int axis = std::clamp(direction.get(), 0, 2);
  float along = scale[axis];
  float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  float r = std::max(1e-4f, std::fabs(radius) * across);
  float h = std::max(0.0f, std::fabs(height) * along - 2.0f * r);
  if (axis == 0) return make_shape<btCapsuleShapeX>(r, h);
  if (axis == 2) return make_shape<btCapsuleShapeZ>(r, h);
  return make_shape<btCapsuleShape>(r, h);
}

void CapsuleCollider::shape_key(float (&key)[8]) const {
  key[0] = radius;
  key[1] = height;
  key[2] = static_cast<float>(direction);
}

ShapePtr CharacterController::build_shape(const Vec3& scale) {
  float r = std::max(1e-3f, std::fabs(radius) * std::max(scale.x, scale.z));
  float h = std::max(0.0f, std::fabs(height) * scale.y - 2.0f * r);
  return make_shape<btCapsuleShape>(r, h);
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
  shape_.reset();
}

void MeshCollider::set_mesh(std::vector<Vec3> v, std::vector<int> i) {
  vertices = std::move(v);
  indices = std::move(i);
  source = MeshSource::Triangles;
  ++mesh_version_;
}

void MeshCollider::shape_key(float (&key)[8]) const {
  key[0] = static_cast<float>(source.get());
  key[1] = size.get().x;
  key[2] = size.get().y;
  key[3] = size.get().z;
  key[4] = static_cast<float>(vertices.get().size());
  key[5] = static_cast<float>(indices.get().size());
  key[6] = static_cast<float>(mesh_version_);
}

ShapePtr MeshCollider::build_shape(const Vec3& scale) {
  // The old shape (if any) was already dropped by the caller; the mesh it read goes now.
  mesh_.reset();
  scaled_.clear();
  built_indices_.clear();
  auto add = [&](const Vec3& v) {
    scaled_.push_back(v.x * scale.x);
    scaled_.push_back(v.y * scale.y);
    scaled_.push_back(v.z * scale.z);
  };
  const Vec3& extent = size.get();
  switch (source.get()) {
    case MeshSource::Triangles: {
      const std::vector<Vec3>& vertices = this->vertices.get();
      const std::vector<int>& indices = this->indices.get();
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
    case MeshSource::Plane:
      return make_shape<PlaneShape>(std::fabs(extent.x * scale.x) * 0.5f, std::fabs(extent.z * scale.z) * 0.5f);
    case MeshSource::Box: {
      Vec3 h = extent * 0.5f;
      for (int i = 0; i < 8; ++i) add({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
      built_indices_ = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
      break;
    }
  }
  if (built_indices_.empty()) return make_shape<btEmptyShape>();
  mesh_ = MeshPtr(new btTriangleIndexVertexArray(static_cast<int>(built_indices_.size() / 3), built_indices_.data(),
                                         3 * sizeof(int), static_cast<int>(scaled_.size() / 3), scaled_.data(),
                                         3 * sizeof(float)));
  return make_shape<btBvhTriangleMeshShape>(mesh_.get(), true);
}

}  // namespace eng
