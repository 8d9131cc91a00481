// Vector maths on glm, with the engine-style helpers behaviours use.
// Conventions: y is up, +z is forward, +x is right; angles in degrees at the API.
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kBack{0, 0, -1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kDown{0, -1, 0};
inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kLeft{-1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float inverse_lerp(float a, float b, float v) { return a == b ? 0.0f : clamp01((v - a) / (b - a)); }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
inline Color lerp(const Color& a, const Color& b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta);
// Repeats t in [0, length).
float repeat(float t, float length);
// Bounces t between 0 and length.
float ping_pong(float t, float length);
// Shortest difference between two angles in degrees, in [-180, 180].
float delta_angle(float current, float target);
float lerp_angle(float a, float b, float t);
float move_towards_angle(float current, float target, float max_delta);
// Critically damped spring towards target; velocity is kept by the caller.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = INFINITY);
Vec3 smooth_damp(const Vec3& current, const Vec3& target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = INFINITY);

inline float length(const Vec3& v) { return glm::length(v); }
inline float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
inline float dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }
inline Vec3 cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }
// Unit vector, or zero for a (near) zero vector.
Vec3 normalized(const Vec3& v);
// Equal within 1e-5 in distance, as engines compare vectors.
inline bool approximately(const Vec3& a, const Vec3& b) { return glm::length(a - b) < kEpsilon; }
inline bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
// Unsigned angle between two vectors in degrees.
float angle(const Vec3& from, const Vec3& to);
Vec3 project_on_plane(const Vec3& v, const Vec3& normal);

// Rotations from Euler angles in degrees, applied z, then x, then y.
Quat euler(float x, float y, float z);
inline Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
// Euler angles in degrees, each in [0, 360).
Vec3 euler_angles(const Quat& q);
Quat angle_axis(float degrees, const Vec3& axis);
// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat look_rotation(const Vec3& forward, const Vec3& up = kUp);
Quat from_to_rotation(const Vec3& from, const Vec3& to);
Quat slerp(const Quat& a, const Quat& b, float t);
Quat lerp(const Quat& a, const Quat& b, float t);
// Angle between two rotations in degrees.
float angle(const Quat& a, const Quat& b);
Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees);
Vec3 rotate_towards(const Vec3& current, const Vec3& target, float max_radians, float max_magnitude);

}  // namespace math
}  // namespace eng
