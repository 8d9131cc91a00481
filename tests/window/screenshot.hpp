// Reading back the screenshots the window tests take.
#pragma once

#include <stb_image.h>

#include <cstddef>
#include <filesystem>
#include <vector>

namespace window_test {

// Reads the PNG at `file` into `rgb` (three bytes a pixel, the top row first)
// and its size into `w` and `h`, then removes the file. False when it cannot
// be read.
inline bool read_screenshot(const std::filesystem::path& file, int& w, int& h, std::vector<unsigned char>& rgb) {
  int n = 0;
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
  std::filesystem::remove(file);
  if (!data) return false;
  rgb.assign(data, data + static_cast<std::ptrdiff_t>(w) * h * 3);
  stbi_image_free(data);
  return true;
}

}  // namespace window_test
