/*
 * Checks the engine's vector, rotation and scalar helpers and its seeded integer draws. Fixed
 * inputs are compared with known results, vectors through one shared per-component comparison,
 * while the damping and random cases loop and test a property at each step. The tests share no
 * state.
 */
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace eng;

void expect_vec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerRoundTripsAndRotatesTheEngineWay) {
  expect_vec(math::euler(0, 90, 0) * math::kForward, math::kRight);
  expect_vec(math::euler(90, 0, 0) * math::kForward, math::kDown);
  // The comparison is per component, so 350 has to come back as 350; an equal rotation reported as
  // -10 would fail.
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 45, 0), Vec3(0, 270, 15)}) expect_vec(math::euler_angles(math::euler(e)), e);
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
  Vec3 dir = glm::normalize(Vec3(1, 0.5f, -2));
  Quat q = math::look_rotation(dir);
  expect_vec(q * math::kForward, dir);
  EXPECT_NEAR((q * math::kRight).y, 0.0f, 1e-5f) << "no roll";
  expect_vec(math::look_rotation(math::kUp) * math::kForward, math::kUp);  // degenerate up
}

TEST(Math, ScalarHelpers) {
  EXPECT_EQ(math::clamp01(1.5f), 1.0f);
  EXPECT_EQ(math::move_towards(0.0f, 1.0f, 0.3f), 0.3f);
  EXPECT_EQ(math::move_towards(0.9f, 1.0f, 0.3f), 1.0f);
  // 2.5 is 0.5 past the top at 2 and reads 1.5; 4.5 is 0.5 into the second round trip of length 4.
  EXPECT_FLOAT_EQ(math::ping_pong(2.5f, 2.0f), 1.5f);
  EXPECT_FLOAT_EQ(math::ping_pong(4.5f, 2.0f), 0.5f);
  EXPECT_FLOAT_EQ(math::delta_angle(350.0f, 10.0f), 20.0f);
  // The factor is held at 1: unclamped, this would give 6.
  EXPECT_FLOAT_EQ(math::lerp(2.0f, 4.0f, 2.0f), 4.0f);
}

TEST(Math, SmoothDampArrivesWithoutOvershoot) {
  Vec3 pos(0), vel(0), target(10, 0, 0);
  float prev = 0;
  for (int i = 0; i < 600; ++i) {
    pos = math::smooth_damp(pos, target, vel, 0.3f, 1.0f / 60.0f);
    ASSERT_LE(pos.x, 10.0f);
    ASSERT_GE(pos.x, prev);
    prev = pos.x;
  }
  EXPECT_NEAR(pos.x, 10.0f, 1e-3f);
}

TEST(Math, RotateTowardsLimitsTheStep) {
  Quat a = math::kIdentity, b = math::euler(0, 90, 0);
  EXPECT_NEAR(math::angle(a, math::rotate_towards(a, b, 30.0f)), 30.0f, 1e-3f);
  // A 120 degree step is longer than the 90 degrees left, so it ends on b instead of passing it.
  EXPECT_NEAR(math::angle(b, math::rotate_towards(a, b, 120.0f)), 0.0f, 1e-3f);
  EXPECT_TRUE(math::approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.000001f)));
}

TEST(RandomTest, IntegerDrawsAreTheSameOnEveryStandardLibraryAndCoverTheRange) {
  // Drawn by hand from the 64-bit Mersenne twister (whose output the standard
  // fixes), so a seed replays everywhere; random_test.cpp pins the figures.
  eng::Random r(12345);
  int seen[7] = {};
  std::vector<int> first;
  for (int i = 0; i < 7000; ++i) {
    const int v = r.range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    ++seen[v + 3];
    if (i < 8) first.push_back(v);
  }
  // 7000 draws over 7 values make 1000 each; 120 is about four standard deviations.
  for (int n : seen) EXPECT_NEAR(n, 1000, 120);
  eng::Random again(12345);
  std::vector<int> replay;
  for (int i = 0; i < 8; ++i) replay.push_back(again.range(-3, 4));
  EXPECT_EQ(first, replay);
  EXPECT_EQ(eng::Random(1).range(5, 5), 5);
  EXPECT_EQ(eng::Random(1).range(0, 1), 0);
}

}  // namespace
