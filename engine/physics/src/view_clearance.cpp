#include "engine/physics/view_clearance.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

float ViewClearance::free_length(PhysicsWorld& physics, const Vec3& from, const Vec3& dir, float length,
                                 const Transform* ignore) {
  physics.raycast_all_static(from, dir, length, kDefaultRaycastLayers, hits_);
  return first_free(ignore, length);
}

float ViewClearance::first_free(const Transform* ignore, float length) const {
  for (const RaycastHit& h : hits_) {  // nearest first
    const Collider* c = h.collider;
    if (!c || c->is_trigger || c->attached_rigidbody()) continue;
    if (dynamic_cast<const CharacterController*>(c)) continue;
    if (ignore && c->transform().is_child_of(*ignore)) continue;
    if (h.distance < 1e-3f) continue;  // a surface the line starts on
    return h.distance;
  }
  return length;
}

Vec3 ViewClearance::place(PhysicsWorld* physics, const Vec3& focus, const Vec3& desired, const Transform* ignore,
                          float dt) {
  const Vec3 line = desired - focus;
  const float length = math::length(line);
  if (!physics || length < 1e-4f) {
    allowed_ = length;
    return desired;
  }
  const Vec3 dir = line / length;
  // Four lines around the centre one, across the line of sight.
  Vec3 side = math::cross(dir, math::kUp);
  if (math::length(side) < 1e-3f) side = math::kRight;
  side = math::normalized(side);
  const Vec3 up = math::cross(side, dir);
  // Every line lies within `radius` of the centre one: what they may meet
  // is gathered once for all of them.
  const Vec3 reach(std::max(radius, 0.0f) * 1.01f + 1e-3f);
  physics->gather_statics(glm::min(focus, desired) - reach, glm::max(focus, desired) + reach, kDefaultRaycastLayers,
                          near_);
  auto free_along = [&](const Vec3& from, const Vec3& d, float len) {
    physics->raycast_all_static(near_, from, d, len, hits_);
    return first_free(ignore, len);
  };
  float free = free_along(focus, dir, length);
  // A side line whose start the focus cannot reach (under the road beneath a
  // car, through a wall the player leans on) is left out.
  const Vec3 offsets[4] = {side, -side, up, -up};
  for (const Vec3& o : offsets) {
    if (radius <= 0.0f || free_along(focus, o, radius) < radius) continue;
    free = std::min(free, free_along(focus + o * radius, dir, length));
  }
  float want = free < length ? std::max(min_distance, free - margin) : length;
  want = std::min(want, length);
  if (allowed_ < 0.0f || dt <= 0.0f || want <= allowed_) allowed_ = want;
  else allowed_ = std::min(want, allowed_ + return_speed * dt);
  return focus + dir * allowed_;
}

}  // namespace eng
