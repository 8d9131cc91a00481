// Keeps a follow camera out of walls: a cast from the point the camera looks
// at (the player's head, the car) back to where the camera wants to be stops
// short of the first solid, still collider on the way. Moving things (the
// player's own controller, cars, anything with a body), triggers and the
// followed object's own colliders never pull the camera in.
//
// The cast is a thick ray: the centre line and four lines `radius` around it,
// so a wall that only clips the camera's edge counts too (a side line whose
// start lies beyond a surface next to the focus is left out). Pulling in is
// immediate (the camera never shows the inside of a wall); letting go eases
// back out at `return_speed` metres a second.
#pragma once

#include "engine/core/math.hpp"
#include "engine/physics/physics.hpp"

#include <vector>

namespace eng {

class ViewClearance {
 public:
  float radius = 0.2f;        // half the thickness of the cast
  float margin = 0.15f;       // kept between the camera and the wall
  float min_distance = 0.3f;  // never closer to the focus than this
  float return_speed = 6.0f;  // metres a second back out once clear

  // Where the camera goes this frame: on the line from `focus` to `desired`,
  // no further than the wall allows. `ignore` (may be null) and everything
  // under it is left out of the cast. `dt` is the frame's duration (0 snaps).
  Vec3 place(PhysicsWorld* physics, const Vec3& focus, const Vec3& desired, const Transform* ignore, float dt);

  // The free length of the line last time (the full length when clear).
  float allowed() const { return allowed_; }
  // Forgets the last distance, so the next place() snaps (a cut to a new shot).
  void reset() { allowed_ = -1.0f; }

  // The nearest distance along the line from `from` in direction `dir` (unit)
  // within `length` at which a solid, still collider not under `ignore` lies;
  // `length` when none.
  float free_length(PhysicsWorld& physics, const Vec3& from, const Vec3& dir, float length, const Transform* ignore);

 private:
  // The first distance in hits_ at which a solid, still collider not under
  // `ignore` lies; `length` when none.
  float first_free(const Transform* ignore, float length) const;
  std::vector<RaycastHit> hits_;  // reused: no allocation once warm
  NearStatics near_;              // what this frame's lines may meet
  float allowed_ = -1.0f;
};

}  // namespace eng
