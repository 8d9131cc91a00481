// The made textures: every name makes a tileable, varied image, the same
// each time; unknown names and bad sizes make nothing.
#include "engine/render/patterns.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int channel(const std::vector<unsigned char>& img, int size, int x, int y, int c) {
  return img[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 +
             static_cast<std::size_t>(c)];
}

TEST(Patterns, EachNameMakesAVariedTileableImageTheSameEveryTime) {
  const int size = 256;  // as the window makes them
  for (std::string_view name : eng::pattern_names()) {
    std::vector<unsigned char> img, again;
    ASSERT_TRUE(eng::make_pattern(name, size, img)) << name;
    ASSERT_EQ(img.size(), static_cast<std::size_t>(size * size * 4)) << name;
    ASSERT_TRUE(eng::make_pattern(name, size, again));
    EXPECT_EQ(img, again) << name;
    int lo = 255, hi = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const int g = channel(img, size, x, y, 1);
        lo = std::min(lo, g);
        hi = std::max(hi, g);
        EXPECT_EQ(channel(img, size, x, y, 3), 255) << name;
      }
    // Across the wrap the image runs on as it does inside: in each row and
    // column the step from the last pixel to the first is no bigger than the
    // biggest step inside it.
    int seams = 0;
    for (int i = 0; i < size; ++i) {
      int row = 0, col = 0;
      for (int j = 1; j < size; ++j) {
        row = std::max(row, std::abs(channel(img, size, j - 1, i, 1) - channel(img, size, j, i, 1)));
        col = std::max(col, std::abs(channel(img, size, i, j - 1, 1) - channel(img, size, i, j, 1)));
      }
      seams += std::abs(channel(img, size, size - 1, i, 1) - channel(img, size, 0, i, 1)) > row + 2;
      seams += std::abs(channel(img, size, i, size - 1, 1) - channel(img, size, i, 0, 1)) > col + 2;
    }
    EXPECT_GT(hi - lo, 20) << name << ": a flat image";
    EXPECT_EQ(seams, 0) << name << ": a seam at the edge";
  }
}

TEST(Patterns, UnknownNamesAndSizesThatAreNotPowersOfTwoMakeNothing) {
  std::vector<unsigned char> img{1, 2, 3};
  struct Case { const char* name; int size; };
  for (const Case& c : {Case{"marble", 64}, Case{"", 64}, Case{"grass", 48}, Case{"grass", 8}, Case{"grass", 0}}) {
    EXPECT_FALSE(eng::make_pattern(c.name, c.size, img)) << c.name << " " << c.size;
    EXPECT_EQ(img.size(), 3u);
  }
}

}  // namespace
