// Seeded numbers are the same from every standard library: the engine's
// generator (the 64-bit Mersenne Twister) is specified to the bit, and its
// mapping to ranges is our own. The expected values were worked out apart
// from this code, from the generator's definition.
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace {

TEST(Random, ASeedGivesTheSameIntegersOnEveryStandardLibrary) {
  struct Case { int min, max; std::array<int, 8> want; };
  // One generator through all rows, in order. The last span (3 * 2^30)
  // rejects a quarter of its draws, so the retry is in the figures too.
  const Case cases[] = {
      {0, 10, {3, 4, 6, 5, 5, 2, 0, 6}},
      {-1000, 1000000, {468812, 206359, 2936, 12042, 419842, 615807, 894778, 410046}},
      {INT_MIN, INT_MAX, {-1027490470, -2032683731, -1683874588, -572587944, -2130790120, 1890182487, 821523753, 1798154892}},
      {INT_MIN, 1 << 30, {442689284, -219158479, -2136378246, -574501773, 694296408, 861985318, 1027634494, -758208549}},
  };
  eng::Random r(12345);
  for (const Case& c : cases)
    for (int want : c.want) EXPECT_EQ(r.range(c.min, c.max), want) << "[" << c.min << ", " << c.max << ")";
}

TEST(Random, IntegersStayInTheirRangeAndFillItEvenly) {
  eng::Random r(7);
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 3), 5);
  EXPECT_EQ(r.range(-3, -2), -3);
  std::vector<int> counts(6);
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) {
    const int v = r.range(-2, 4);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 4);
    ++counts[static_cast<std::size_t>(v + 2)];
  }
  for (int c : counts) EXPECT_NEAR(c, draws / 6, draws / 60);  // within 10 % of even
}

TEST(Random, ASeedGivesTheSameFloatsAndReseedingStartsOver) {
  eng::Random r(12345);
  // Spans of 1 and 2 scale exactly, so these figures hold with or without
  // fused multiply-adds.
  EXPECT_EQ(r.range(-1.0f, 1.0f), -0x1.239304p-2f);
  EXPECT_EQ(r.value(), 0x1.9a0da2p-2f);
  EXPECT_EQ(r.value(), 0x1.60f6dap-1f);
  EXPECT_EQ(r.range(-1.0f, 1.0f), 0x1.e95aap-4f);
  r.seed(12345);
  const float a = r.range(-1.0f, 1.0f), b = r.value();
  r.seed(12345);
  EXPECT_EQ(r.range(-1.0f, 1.0f), a);
  EXPECT_EQ(r.value(), b);
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
  const float swapped = r.range(3.0f, 1.0f);
  EXPECT_GE(swapped, 1.0f);
  EXPECT_LE(swapped, 3.0f);
}

}  // namespace
