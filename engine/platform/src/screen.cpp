/*
 * Keeps the display, window and current sizes apart, and pushes the current one to the world's
 * render settings on every accepted change. Cursor and frame rate settings are forwarded in the
 * same way to the input service and the world's time.
 */
#include "engine/platform/screen.hpp"

#include "engine/input/input.hpp"
#include "engine/render/render.hpp"

namespace eng {

std::vector<std::pair<const char*, ScreenOrientation>> describe_enum(ScreenOrientation) {
  return {{"Portrait", ScreenOrientation::Portrait},
          {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
          {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
          {"LandscapeRight", ScreenOrientation::LandscapeRight},
          {"AutoRotation", ScreenOrientation::AutoRotation}};
}

Screen::Screen(World& world, Resolution display, Resolution window)
    : world_(world), display_(display), window_(window), size_(display) {
  apply_size();
}

void Screen::apply_size() {
  if (auto* rs = world_.service<RenderSettings>()) rs->set_screen_size(size_.width, size_.height);
}

void Screen::set_full_screen(bool on) {
  full_screen_ = on;
  size_ = on ? display_ : window_;
  apply_size();
}

void Screen::set_resolution(int width, int height, bool full_screen) {
  if (width <= 0 || height <= 0) {
    Log::warning("screen: resolution {} x {} refused", width, height);
    return;
  }
  full_screen_ = full_screen;
  // The given size is used even in full screen, but only a windowed size is remembered. After 1600
  // x 900 in a window, full screen on a 1920 x 1080 display gives 1920 x 1080, and leaving it
  // brings back 1600 x 900.
  size_ = {width, height};
  if (!full_screen) window_ = size_;
  apply_size();
}

int Screen::target_frame_rate() const { return world_.time().target_frame_rate; }
void Screen::set_target_frame_rate(int fps) { world_.time().target_frame_rate = fps; }

void Screen::set_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  // Without an input service the value is still kept and can be read back.
  if (auto* in = world_.service<Input>()) in->set_cursor_visible(visible);
}

void Screen::set_cursor_locked(bool locked) {
  cursor_locked_ = locked;
  if (auto* in = world_.service<Input>()) in->set_cursor_lock(locked ? CursorLock::Locked : CursorLock::None);
}

void Screen::quit() { world_.request_quit(); }

}  // namespace eng
