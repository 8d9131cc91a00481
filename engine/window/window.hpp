// The window front end: a real window over an existing world, on SDL2, OpenGL
// 3.3 core and Dear ImGui. The engine stays headless; this only reads the
// world (renderers, cameras, canvases, the ad placeholder) to draw it, writes
// the player's keys and pointer into the input module's live source, and
// steps the world with the real frame time.
//
//   eng::WindowFrontEnd window(world, settings);   // throws WindowError without a display
//   window.run();                                  // until closed or the world quits
//
// Input: the left mouse button is the touch (pointer button 0, so every
// button and the on-screen stick work by clicking and dragging); arrows and
// WASD, space, shift ("Sprint" too), digits and the other keys go in as keys;
// Escape is the back key. F5 toggles full screen, F3 shows triggers,
// navigation meshes, agents' ways and checkpoint markers.
#pragma once

#include "engine/core/world.hpp"
#include "engine/input/keys.hpp"

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace eng {

class LiveInputSource;
namespace window_module {
class Window;
}

struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowSettings {
  std::string title = "Mission";
  int width = 1280;  // 16:9 landscape
  int height = 720;
  bool full_screen = false;
  bool hidden = false;        // no window on screen (screenshots only)
  int target_frame_rate = 60;  // when the world sets none; <= 0: unpaced
  // The image files textures name (`file`); a relative folder is taken from the
  // current folder (the game passes the one beside its scenes/).
  std::filesystem::path assets_dir = "assets";
  bool sound = true;  // play audio sources through SDL audio
  bool flat_look = false;  // the plain drawing: one draw per renderer, no shadows, sky or fog
};

// Means over the frames since the window opened (or the last reset).
struct WindowFrameStats {
  long frames = 0;
  double work_ms = 0.0;   // a whole frame's work, without pacing
  double step_ms = 0.0;   // the world's step
  double list_ms = 0.0;   // building the 3D draw list from the world
  double draw_calls = 0.0;
  double instances = 0.0;  // renderers drawn
};

// Where to stop a run early: a screenshot at a game time, a frame count.
struct RunLimits {
  double until_time = std::numeric_limits<double>::infinity();  // game seconds (world time)
  std::optional<std::filesystem::path> screenshot;               // written at until_time
  long max_frames = -1;
};

// Whether a window can be opened here (a display answers). With a desktop's
// address set but the window module missing or broken this says yes, so that
// opening the window tells why it cannot.
bool display_available();

// The engine key for an SDL scancode, or Key::None.
Key key_from_scancode(int sdl_scancode);

class WindowFrontEnd {
 public:
  // Opens the window over `world` (which has its engine services installed);
  // throws WindowError without a display or when the window module (beside
  // the executable) cannot be loaded.
  WindowFrontEnd(World& world, WindowSettings settings = {});
  ~WindowFrontEnd();
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // One frame: events, world step, draw, present, pacing. False once the
  // window was closed or the world asked to quit.
  bool frame();
  // Frames until closed, the world quits, or a limit; returns 0, or 1 when a
  // screenshot could not be written.
  int run(const RunLimits& limits = {});

  // Draws the world as it is now once more (without a step) and writes it as a
  // PNG; false (with a log line) on error.
  bool save_screenshot(const std::filesystem::path& file);

  // Shows `text` in a box at the top of the screen for `seconds` of real
  // time (a later notice replaces it): what a person must be told even when
  // no terminal is in sight, such as a damaged store set aside.
  void show_notice(std::string text, double seconds = 8.0);

  // The plain drawing of the 3D world (to measure the full look against).
  void set_flat_look(bool on);
  WindowFrameStats frame_stats() const;
  void reset_frame_stats();

  void set_debug_overlay(bool on);
  bool debug_overlay() const;
  void toggle_full_screen();

  LiveInputSource& live_input();
  int drawable_width() const;
  int drawable_height() const;
  // Mean milliseconds per frame over the run so far (work, without pacing).
  double mean_frame_ms() const;
  long frames() const;

  struct Impl;

 private:
  std::unique_ptr<window_module::Window> impl_;
};

}  // namespace eng
