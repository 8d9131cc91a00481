/*
 * Supplies the vector, angle and rotation helpers that transforms and game code build on. Angles
 * are in degrees unless a parameter says radians, and wrapping them goes through repeat and
 * delta_angle. Inputs without a direction, such as a zero axis, give a fixed fallback instead of a
 * division by zero. The functions keep no state; smooth_damp leaves its velocity with the caller,
 * who must pass the same variable on each step.
 */
#include "engine/core/math.hpp"

namespace eng::math {

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // The zero test matters when max_delta is negative: equal points would otherwise divide by zero.
  if (len <= max_delta || len == 0.0f) return target;
  return current + d / len * max_delta;
}

float repeat(float t, float length) {
  // floor, unlike fmod, wraps negative values upwards: repeat(-1, 4) is -1 + 4 = 3. The clamp
  // catches rounding just outside the range.
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float ping_pong(float t, float length) {
  // For length 3 and t = 4 the period is 6, and 3 - |4 - 3| gives 2, on the way back down.
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float delta_angle(float current, float target) {
  // Gives the short way round, above -180 and up to 180: from 350 to 10, -340 wraps to 20; from 10
  // to 350, 340 becomes -20.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }

float move_towards_angle(float current, float target, float max_delta) {
  float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  // Aims at current + d, not target, to turn the short way. From 350 to 10 with a step of 5 it
  // heads for 370 and returns 355, so results are not wrapped to 360.
  return move_towards(current, current + d, max_delta);
}

// Follows the target like a critically damped spring. From 0 to 10 at rest, with smooth_time 1, dt
// 0.5 and a high max_speed, x is 1 and exp about 0.368, so the value becomes about 2.63 and the
// velocity about 7.37.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt, float max_speed) {
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  // Approximates e^-x by a polynomial: for x = 1 it gives 0.3683 against 0.3679.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original_to = target;
  float max_change = max_speed * smooth_time;
  change = clamp(change, -max_change, max_change);
  // Shifts the target to match the limited change; original_to keeps the real one for the
  // overshoot test.
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((original_to - current > 0.0f) == (output > original_to)) {
    output = original_to;
    velocity = dt > 0 ? (output - original_to) / dt : 0.0f;
  }
  return output;
}

Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed) {
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  Vec3 original_to = target;
  float max_change = max_speed * smooth_time;
  float len = glm::length(change);
  // Limits the length of the vector, not each axis, so that the direction is kept.
  if (len > max_change && len > 0.0f) change = change / len * max_change;
  Vec3 clamped_target = current - change;
  Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  Vec3 output = clamped_target + (change + temp) * exp;
  // Positive when the output lies beyond the target along the direction of travel.
  if (glm::dot(original_to - current, output - original_to) > 0.0f) {
    output = original_to;
    velocity = dt > 0 ? (output - original_to) / dt : Vec3(0);
  }
  return output;
}

Vec3 normalized(const Vec3& v) {
  float len = glm::length(v);
  return len > kEpsilon ? v / len : Vec3(0);
}

float angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos would give NaN. The result is
  // unsigned, from 0 to 180.
  return std::acos(clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 project_on_plane(const Vec3& v, const Vec3& normal) {
  float sq = glm::dot(normal, normal);
  if (sq < 1e-15f) return v;
  // Dividing by the squared length lets the normal have any length: (1, 2, 0) against (0, 2, 0)
  // gives (1, 0, 0).
  return v - normal * (glm::dot(v, normal) / sq);
}

Quat euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, kRight);
  Quat qy = glm::angleAxis(y * kDeg2Rad, kUp);
  Quat qz = glm::angleAxis(z * kDeg2Rad, kForward);
  // Turns about z first, then x, then y; euler_angles relies on this order.
  return qy * qx * qz;
}

Vec3 euler_angles(const Quat& q) {
  // Inverse of euler(): R = Ry * Rx * Rz.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]
  float sx = -m[2][1];
  sx = clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x at 90 or -90 degrees, y and z turn about the same axis, so z is set to 0 and y takes
    // the whole turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Values a hair under 360 become 0, so rounding does not make a zero angle read as a full
    // turn.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
  };
  return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat angle_axis(float degrees, const Vec3& axis) {
  Vec3 n = normalized(axis);
  if (n == Vec3(0)) return kIdentity;
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat look_rotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalized(forward);
  if (f == Vec3(0)) return kIdentity;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < kEpsilon) {
    // forward is parallel to up: pick any perpendicular right vector.
    r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kForward, f);
  }
  r = glm::normalize(r);
  // The up vector is only a hint: it is rebuilt at right angles to forward and right.
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat from_to_rotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalized(from), b = normalized(to);
  if (a == Vec3(0) || b == Vec3(0)) return kIdentity;
  return glm::rotation(a, b);
}

Quat slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

Quat lerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  // q and -q are the same rotation; flipping the sign picks the shorter path.
  Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                             a.z + (bb.z - a.z) * t));
}

float angle(const Quat& a, const Quat& b) {
  float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
  // Angles under about 0.16 degrees come out as exactly 0, which rotate_towards tests before it
  // divides.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees) {
  float a = angle(from, to);
  if (a == 0.0f) return to;
  return glm::normalize(glm::slerp(from, to, std::min(1.0f, max_degrees / a)));
}

Vec3 rotate_towards(const Vec3& current, const Vec3& target, float max_radians, float max_magnitude) {
  float lc = glm::length(current), lt = glm::length(target);
  // A vector this short has no usable direction, so the step is a straight move.
  if (lc < kEpsilon || lt < kEpsilon) return move_towards(current, target, max_magnitude);
  Vec3 a = current / lc, b = target / lt;
  float ang = std::acos(clamp(glm::dot(a, b), -1.0f, 1.0f));
  Vec3 dir;
  if (ang <= max_radians || ang < 1e-6f) {
    dir = b;
  } else {
    Vec3 axis = glm::cross(a, b);
    // Opposite vectors have no cross product to turn about, so any perpendicular axis serves.
    if (glm::length(axis) < 1e-6f) axis = glm::cross(a, std::fabs(a.y) < 0.9f ? kUp : kRight);
    dir = glm::angleAxis(max_radians, glm::normalize(axis)) * a;
  }
  float mag = move_towards(lc, lt, max_magnitude);
  return dir * mag;
}

}  // namespace eng::math
