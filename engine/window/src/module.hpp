// The window module: the SDL2, OpenGL and Dear ImGui side of the window front
// end, built as a shared library of its own (libmission_window.so, beside the
// executable) and loaded only when a window opens or sound plays. A headless
// run (tests, the autoplay, `mission --help`, `mission check`) never maps the
// window, sound and desktop libraries it pulls in.
//
// The executable keeps the public classes (WindowFrontEnd, SdlAudio); they
// forward to the objects the module makes through the interfaces below. The
// module calls back into the engine code the executable holds (the executable
// exports what the module needs; the build lists it from the module).
#pragma once

#include "engine/audio/audio.hpp"
#include "engine/window/window.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng::window_module {

// An open window: what WindowFrontEnd does, made by the module.
class Window {
 public:
  virtual ~Window() = default;
  virtual void close() = 0;
  virtual bool frame() = 0;
  virtual int run(const RunLimits& limits) = 0;
  virtual bool save_screenshot(const std::filesystem::path& file) = 0;
  virtual void show_notice(std::string text, double seconds) = 0;
  virtual void set_flat_look(bool on) = 0;
  virtual WindowFrameStats frame_stats() const = 0;
  virtual void reset_frame_stats() = 0;
  virtual void set_debug_overlay(bool on) = 0;
  virtual bool debug_overlay() const = 0;
  virtual void toggle_full_screen() = 0;
  virtual LiveInputSource& live_input() = 0;
  virtual int drawable_width() const = 0;
  virtual int drawable_height() const = 0;
  virtual double mean_frame_ms() const = 0;
  virtual long frames() const = 0;
};

// The SDL audio mixer behind SdlAudio.
class Mixer : public AudioBackend {
 public:
  virtual void mix(float* out, int frames) = 0;
  virtual bool has_device() const = 0;
  virtual std::size_t playing() const = 0;
  virtual const std::vector<float>* samples(const AudioClip& clip) = 0;
};

// What the module hands over; `size` and `version` guard against a module
// left from another build.
struct Entry {
  std::size_t size = sizeof(Entry);
  int version = 1;
  // Whether SDL starts a desktop video driver (or the one asked for by name).
  bool (*display_answers)() = nullptr;
  // Opens a window over `world`; throws WindowError.
  std::unique_ptr<Window> (*open_window)(World& world, WindowSettings settings) = nullptr;
  std::unique_ptr<Mixer> (*open_audio)(std::filesystem::path assets_dir, std::filesystem::path clip_dir,
                                       bool open_device) = nullptr;
};

// The module's one exported function (extern "C", looked up by this name).
inline constexpr const char* kEntryPoint = "mission_window_module";
inline constexpr const char* kFileName = "libmission_window.so";

// The module beside the running executable.
std::filesystem::path default_path();
// The module at `file`, loaded once per path and kept for the process;
// throws WindowError "the window module <file> could not be loaded: <why>".
const Entry& load(const std::filesystem::path& file);
// load(default_path()).
const Entry& load();

// Inside the module: the SDL audio mixer (sdl_audio.cpp).
std::unique_ptr<Mixer> open_sdl_audio(std::filesystem::path assets_dir, std::filesystem::path clip_dir, bool open_device);

}  // namespace eng::window_module
