// The character controller: a sweep-and-slide capsule over Bullet convex sweeps.
#include "engine/physics/src/internal.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

using namespace physics_detail;

namespace {

// Closest blocking hit of a sweep: non-trigger colliders other than the
// controller itself, ignoring surfaces the motion leaves.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btCollisionObject* self, const btConvexShape* shape, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(self), shape(shape) {
    m_collisionFilterGroup = kGroupKinematic;
    m_collisionFilterMask = kMaskKinematic;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || !o->hasContactResponse()) return false;
    if ((proxy->m_collisionFilterGroup & m_collisionFilterMask) == 0) return false;
    // Flat ground is met where the shape's lowest point reaches its plane;
    // the library's triangle cast (most of a walking step) is left for the
    // ground's edges and for a shape that starts below the plane.
    return !const_cast<SweepCallback*>(this)->flat_ground(*o);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A surface the motion runs along is no block either: after a slide the
    // motion is tangent to what it touches, and a sweep that starts touching a
    // box's rounded edge would otherwise stop there at once (pinned on the
    // corner, and a drop past the edge held up in the air).
    const btVector3 motion = m_convexToWorld - m_convexFromWorld;
    constexpr btScalar kGrazing = 1e-3f;
    if (n.dot(motion) > -kGrazing * motion.length() * n.length()) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }

  // Whether `o` is flat ground whose meeting with the sweep was worked out
  // here (a hit or none). Like the library's cast, it stops within a
  // millimetre of the surface: at the start when it begins that close.
  bool flat_ground(const btCollisionObject& o) {
    float hx = 0.0f, hz = 0.0f;
    if (!flat_ground_extent(o.getCollisionShape(), hx, hz)) return false;
    constexpr float kClose = 0.001f;
    const btTransform& t = o.getWorldTransform();
    const btVector3 n = t.getBasis().getColumn(1);
    const btVector3 motion = m_convexToWorld - m_convexFromWorld;
    const btVector3 lowest = shape->localGetSupportingVertex(-n);  // the sweep keeps its rotation
    const float start = n.dot(m_convexFromWorld + lowest - t.getOrigin());
    if (start < 0.0f) return false;  // under the plane or through it
    const float towards = -n.dot(motion);
    if (towards <= SIMD_EPSILON) return true;  // along it or away: never met
    const float fraction = start <= kClose ? 0.0f : start / towards;
    if (fraction > 1.0f) return true;
    const btVector3 contact = m_convexFromWorld + motion * fraction + lowest;
    const btVector3 local = t.invXform(contact);
    constexpr float kEdge = 1e-3f;
    if (std::fabs(local.x()) > hx - kEdge || std::fabs(local.z()) > hz - kEdge) return false;  // at an edge
    if (fraction > m_closestHitFraction) return true;
    m_closestHitFraction = fraction;
    m_hitCollisionObject = &o;
    m_hitNormalWorld = n;
    m_hitPointWorld = contact;
    return true;
  }

  const btCollisionObject* self;
  const btConvexShape* shape;
};

constexpr float kMaxPenetration = 0.002f;

}  // namespace

namespace physics_detail {

float Impl::sweep(btPairCachingGhostObject& ghost, const btVector3& from, const btVector3& to, btVector3& normal,
                  bool& hit) {
  hit = false;
  if ((to - from).length2() < 1e-12f) return 1.0f;
  auto* shape = static_cast<btConvexShape*>(ghost.getCollisionShape());
  SweepCallback cb(&ghost, shape, from, to);
  btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
  // What the library's sweep does, with the broad phase's trees walked by
  // the box the shape sweeps through (a box test per node, where the
  // library's ray against widened boxes costs several times that): the same
  // leaves in the same order, and each one's shape cast the same way.
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 low = from, high = from;
  low.setMin(to);
  high.setMax(to);
  const btDbvtVolume swept = btDbvtVolume::FromMM(low + lo, high + hi);
  for (btDbvt& tree : broadphase.m_sets) {
    if (!tree.m_root) continue;
    node_stack.clear();
    node_stack.push_back(tree.m_root);
    while (!node_stack.empty() && cb.m_closestHitFraction > 0.0f) {
      const btDbvtNode* n = node_stack.back();
      node_stack.pop_back();
      if (!Intersect(n->volume, swept)) continue;
      if (n->isinternal()) {
        node_stack.push_back(n->childs[0]);
        node_stack.push_back(n->childs[1]);
        continue;
      }
      auto* proxy = static_cast<btBroadphaseProxy*>(n->data);
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (cb.needsCollision(proxy))
        btCollisionWorld::objectQuerySingle(shape, a, b, o, o->getCollisionShape(), o->getWorldTransform(), cb, 0.0f);
    }
  }
  if (!cb.hasHit()) return 1.0f;
  hit = true;
  normal = cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
  return cb.m_closestHitFraction;
}

bool Impl::needs_recovery(std::uint32_t slot, btPairCachingGhostObject& ghost, const btVector3& pos) const {
  const ColliderRec& r = recs[slot];
  if (!r.at_rest || to_vec(pos) != r.rest_position) return true;
  // Something whose box overlaps the controller's moved or came since.
  btHashedOverlappingPairCache* cache = ghost.getOverlappingPairCache();
  const int n = cache->getNumOverlappingPairs();
  const btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
  for (int i = 0; i < n; ++i) {
    auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    const btCollisionObject* other = o0 == &ghost ? o1 : o0;
    if (other->hasContactResponse() && moved_of(other) >= r.rest_epoch) return true;
  }
  return false;
}

void Impl::forget_contacts(btPairCachingGhostObject& ghost) {
  btHashedOverlappingPairCache* cache = ghost.getOverlappingPairCache();
  for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
    btBroadphasePair& pair = cache->getOverlappingPairArray()[i];
    if (!pair.m_algorithm) continue;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m) manifolds[m]->clearManifold();
  }
}

bool Impl::recover(btPairCachingGhostObject& ghost, btVector3& pos) {
  bool found = false;
  for (int iteration = 0; iteration < 4; ++iteration) {
    ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
    dynamics.updateSingleAabb(&ghost);
    btHashedOverlappingPairCache* cache = ghost.getOverlappingPairCache();
    dispatcher.mode = Dispatcher::kController;
    dispatcher.dispatchAllCollisionPairs(cache, dynamics.getDispatchInfo(), &dispatcher);
    dispatcher.mode = Dispatcher::kNormal;
    bool pushed = false;
    for (int i = 0; i < cache->getNumOverlappingPairs(); ++i) {
      btBroadphasePair& pair = cache->getOverlappingPairArray()[i];
      auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
      auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
      const btCollisionObject* other = o0 == &ghost ? o1 : o0;
      if (!other->hasContactResponse() || !pair.m_algorithm) continue;
      manifolds.resize(0);
      pair.m_algorithm->getAllContactManifolds(manifolds);
      for (int m = 0; m < manifolds.size(); ++m) {
        btPersistentManifold* man = manifolds[m];
        btScalar sign = man->getBody0() == &ghost ? -1.0f : 1.0f;
        for (int p = 0; p < man->getNumContacts(); ++p) {
          const btManifoldPoint& pt = man->getContactPoint(p);
          btScalar d = pt.getDistance();
          if (d < -kMaxPenetration) {
            pos += pt.m_normalWorldOnB * sign * d * 0.5f;
            pushed = true;
          }
        }
      }
    }
    if (!pushed) break;
    found = true;
  }
  ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
  return found;
}

int Impl::controller_move(CharacterController& cc, const Vec3& motion) {
  const std::uint32_t slot = cc.slot_;
  sync(false);  // the controller and everything it may meet, where code put them
  settle_broadphase(false);  // and in the broad phase, with their pairs
  if (cc.slot_ != slot) return 0;
  ColliderRec& r = recs[slot];
  auto& ghost = *static_cast<btPairCachingGhostObject*>(r.own.get());
  Transform& t = r.object->transform();
  const Vec3 offset = cc.center.get() * cc.built_scale_;
  const Vec3 start = t.position();
  btVector3 pos = bt(start + offset);
  const float gap = std::clamp(cc.skin_width * 0.125f, 0.001f, 0.01f);
  const float walkable = std::cos(std::clamp(cc.slope_limit, 0.0f, 90.0f) * math::kDeg2Rad);
  const btVector3 up(0, 1, 0);

  // Put somewhere by code since its last move: the contact points kept from
  // where it was would read as deep penetrations here (a point kept on a
  // roof it stood on pushes it back up through the ceiling).
  if (to_vec(pos) != r.rest_position) forget_contacts(ghost);
  // Recovery only when the last move ended in something, or something near
  // moved since: a controller walking in the open skips it.
  const bool recovered = needs_recovery(slot, ghost, pos) && recover(ghost, pos);

  btVector3 normal;
  bool hit = false;
  auto advance = [&](const btVector3& delta) -> float {
    float len = delta.length();
    float f = sweep(ghost, pos, pos + delta, normal, hit);
    if (!hit) {
      pos += delta;
      return len;
    }
    float travel = std::max(0.0f, f * len - gap);
    pos += delta * (travel / len);
    return travel;
  };

  const btVector3 horizontal(motion.x, 0, motion.z);
  const float vertical = motion.y;
  const btVector3 origin = pos;
  // Up first (a jump), then a lift for steps, the slide, and the drop back.
  // A lift that ends on no walkable ground (the edge of a step too high) is
  // taken back and the move made again without it.
  auto attempt = [&](bool allow_lift, bool& lift_failed) {
    int f = 0;
    lift_failed = false;
    pos = origin;
    if (vertical > 0) {
      advance(up * vertical);
      if (hit) f |= collision_flags::kAbove;
    }
    float lifted = 0.0f;
    if (allow_lift && horizontal.length2() > 1e-12f && cc.step_offset > 0 && (cc.flags_ & collision_flags::kBelow)) {
      lifted = advance(up * cc.step_offset);
    }
    btVector3 remaining = horizontal;
    for (int iteration = 0; iteration < 4 && remaining.length2() > 1e-12f; ++iteration) {
      float len = remaining.length();
      float travelled = advance(remaining);
      if (!hit) break;
      btVector3 rest = remaining * (1.0f - travelled / len);
      if (normal.y() >= walkable) {
        rest -= normal * rest.dot(normal);  // up the slope
      } else {
        if (normal.y() < -0.5f) f |= collision_flags::kAbove;
        else f |= collision_flags::kSides;
        btVector3 wall(normal.x(), 0, normal.z());
        if (wall.length2() > 1e-12f) {
          wall.normalize();
          rest -= wall * rest.dot(wall);  // along the wall, never up it
        }
        rest.setY(0);
      }
      remaining = rest;
    }
    // The drop undoes the lift and carries the downward motion; a little more
    // finds the ground the controller stands on without pulling it down in the air.
    const float drop = lifted + (vertical < 0 ? -vertical : 0.0f);
    const float probe = vertical <= 0 ? 2.0f * gap : 0.0f;
    if (drop + probe > 0) {
      const btVector3 before = pos;
      advance(-up * (drop + probe));
      if (!hit) {
        pos = before - up * drop;
      } else if (normal.y() > 1e-3f) {
        f |= collision_flags::kBelow;
      }
      if (lifted > 0 && (!hit || normal.y() < walkable) && pos.y() > origin.y() + 1e-4f) lift_failed = true;
    }
    return f;
  };
  bool lift_failed = false;
  int flags = attempt(true, lift_failed);
  if (lift_failed) flags = attempt(false, lift_failed);

  ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
  dynamics.updateSingleAabb(&ghost);
  const Vec3 end = to_vec(pos) - offset;
  t.set_position(end);
  (void)t.position();
  ColliderRec& after = recs[slot];
  after.version = t.version();
  after.moved = epoch;
  after.at_rest = !recovered;
  after.rest_epoch = epoch;
  after.rest_position = to_vec(pos);
  const float dt = world.time().delta();
  cc.velocity_ = dt > 0 ? (end - start) / dt : Vec3(0.0f);
  cc.flags_ = flags;
  return flags;
}

}  // namespace physics_detail

int CharacterController::move(const Vec3& motion) {
  if (math::length(motion) < min_move_distance) {
    velocity_ = Vec3(0.0f);
    return flags_;
  }
  if (!physics() || !registered()) {
    transform().set_position(transform().position() + motion);
    flags_ = collision_flags::kNone;
    float dt = world().time().delta();
    velocity_ = dt > 0 ? motion / dt : Vec3(0.0f);
    return flags_;
  }
  return physics()->impl_->controller_move(*this, motion);
}

bool CharacterController::simple_move(const Vec3& speed) {
  const float dt = world().time().delta();
  const float g = physics() ? physics()->gravity().y : -9.81f;
  if (is_grounded()) fall_speed_ = 0.0f;
  fall_speed_ += g * dt;
  move(Vec3(speed.x * dt, fall_speed_ * dt, speed.z * dt));
  return is_grounded();
}

}  // namespace eng
