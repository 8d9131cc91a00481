// Where the runner's frames come from: the headless clock (fixed frame
// length, as fast as the machine goes) or the window front end (real time,
// paced, drawn, with the mouse and keyboard as input).
#pragma once

#include "engine/audio/audio.hpp"
#include "engine/core/world.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace mission {

// --window / --headless; Auto opens the window when a display answers.
enum class Display { Auto, Window, Headless };

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Plays one frame; false once the window was closed.
  virtual bool frame() = 0;
  virtual bool windowed() const = 0;
  // Writes the last presented frame as a PNG (windowed only).
  virtual bool screenshot(const std::filesystem::path& /*file*/) { return false; }
  // "frames: N, mean frame time: X ms" for a windowed run; empty headless.
  virtual std::string frame_time_summary() const { return {}; }
  // Tells the person at the screen (windowed only; the terminal has it already).
  virtual void notice(const std::string& /*text*/) {}
};

// Whether this build has the window front end and a display answers.
bool window_available();
// Why a window cannot be opened here (for --window without one).
std::string window_unavailable_reason();

// The sound back end of a windowed run (SDL audio), to install with the engine:
// the clips the build made, and sound files named by clips under `assets_dir`.
std::unique_ptr<eng::AudioBackend> make_window_audio(const std::filesystem::path& assets_dir);

// Frames of `world` at its set frame length, without a window.
std::unique_ptr<FrameSource> make_headless_frames(eng::World& world);
// A window over `world` (its engine installed), reading the image files textures
// name under `assets_dir`; null with `error` set when it cannot open.
std::unique_ptr<FrameSource> make_window_frames(eng::World& world, const std::string& title,
                                                const std::filesystem::path& assets_dir, std::string& error);

}  // namespace mission
