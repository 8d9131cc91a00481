// Screen and application settings: orientation, full screen and resolution,
// target frame rate, cursor visibility and lock, quitting. Headless they are
// recorded; the window front end applies them.
#pragma once

#include "engine/core/world.hpp"

#include <vector>

namespace eng {

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };
std::vector<std::pair<const char*, ScreenOrientation>> describe_enum(ScreenOrientation);

struct Resolution {
  int width = 0;
  int height = 0;
  bool operator==(const Resolution&) const = default;
};

class Screen final : public Service {
 public:
  explicit Screen(World& world, Resolution display = {1920, 1080}, Resolution window = {1280, 720});

  ScreenOrientation orientation() const { return orientation_; }
  void set_orientation(ScreenOrientation o) { orientation_ = o; }

  bool full_screen() const { return full_screen_; }
  // Full screen takes the display's resolution; a window keeps its last size.
  void set_full_screen(bool on);
  int width() const { return size_.width; }
  int height() const { return size_.height; }
  // Sets the size and the mode (full screen or a window); the world's render
  // settings follow.
  void set_resolution(int width, int height, bool full_screen);
  // The display's own resolution.
  Resolution current_resolution() const { return display_; }

  int target_frame_rate() const;
  void set_target_frame_rate(int fps);

  // Cursor: kept here and passed on to the input module when the world has one.
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_visible(bool visible);
  bool cursor_locked() const { return cursor_locked_; }
  void set_cursor_locked(bool locked);

  // Asks the runner to stop (World::request_quit).
  void quit();

 private:
  void apply_size();
  World& world_;
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  Resolution display_;
  Resolution window_;
  Resolution size_;
  bool full_screen_ = true;
  bool cursor_visible_ = true;
  bool cursor_locked_ = false;
};

}  // namespace eng
