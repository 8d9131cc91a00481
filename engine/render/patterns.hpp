// The project's own surface textures, made at load time from a name: grass,
// road, pavement, brick, wood, water, tiles, metal, fabric. Tileable (the
// left edge meets the right, the top the bottom), the same on every machine
// (integer noise), RGBA8 rows top-down. Only the window makes them.
#pragma once

#include <string_view>
#include <vector>

namespace eng {

// The names make_pattern knows.
const std::vector<std::string_view>& pattern_names();

// Fills `rgba` with a `size` x `size` image of the named pattern; false (and
// `rgba` left alone) for an unknown name. `size` is a power of two >= 16.
bool make_pattern(std::string_view name, int size, std::vector<unsigned char>& rgba);

}  // namespace eng
