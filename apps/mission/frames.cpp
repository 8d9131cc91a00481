/*
 * Puts two ways of advancing a world behind one interface: stepping it directly, or through a
 * window front end compiled in only when MISSION_HAVE_WINDOW is set. The factories hide that
 * condition from callers: without the front end, the window functions still exist and answer
 * false, null or a reason. With it, a WindowError while opening becomes a null result.
 */
#include "apps/mission/frames.hpp"

#if MISSION_HAVE_WINDOW
#include "engine/window/sdl_audio.hpp"
#include "engine/window/window.hpp"
#endif

#include <fmt/format.h>

namespace mission {

namespace {

class HeadlessFrames final : public FrameSource {
 public:
  explicit HeadlessFrames(eng::World& world) : world_(world) {}
  // Never reports an end, since there is no window to close; the caller has to decide when to
  // stop.
  bool frame() override {
    world_.step();
    return true;
  }
  bool windowed() const override { return false; }

 private:
  // Not owned: the world must outlive this frame source.
  eng::World& world_;
};

#if MISSION_HAVE_WINDOW
class WindowFrames final : public FrameSource {
 public:
  WindowFrames(eng::World& world, const std::string& title, const std::filesystem::path& assets_dir)
      : window_(world, settings(title, assets_dir)) {}
  bool frame() override { return window_.frame(); }
  bool windowed() const override { return true; }
  bool screenshot(const std::filesystem::path& file) override { return window_.save_screenshot(file); }
  void notice(const std::string& text) override { window_.show_notice(text); }
  std::string frame_time_summary() const override {
    return fmt::format("frames: {}, mean frame time: {:.3f} ms (work, without pacing)", window_.frames(),
                       window_.mean_frame_ms());
  }

 private:
  // Static because it runs in the constructor's initializer list, before window_ exists.
  static eng::WindowSettings settings(const std::string& title, const std::filesystem::path& assets_dir) {
    eng::WindowSettings s;
    s.title = title;
    s.assets_dir = assets_dir;
    return s;
  }
  eng::WindowFrontEnd window_;
};
#endif

}  // namespace

bool window_available() {
#if MISSION_HAVE_WINDOW
  return eng::display_available();
#else
  return false;
#endif
}

std::string window_unavailable_reason() {
#if MISSION_HAVE_WINDOW
  return "no display answers (is DISPLAY set?)";
#else
  return "this build has no window front end (tools/deps.sh installs SDL2, imgui and stb)";
#endif
}

// Null is a normal answer here, so callers must check before installing the result.
std::unique_ptr<eng::AudioBackend> make_window_audio([[maybe_unused]] const std::filesystem::path& assets_dir) {
#if MISSION_HAVE_WINDOW
  try {
    return std::make_unique<eng::SdlAudio>(assets_dir, MISSION_CLIP_DIR);
  } catch (const eng::WindowError&) {
    return nullptr;  // the window module cannot be loaded: opening the window says so
  }
#else
  return nullptr;
#endif
}

std::unique_ptr<FrameSource> make_headless_frames(eng::World& world) { return std::make_unique<HeadlessFrames>(world); }

// `error` is written only when the result is null; on success it keeps whatever the caller had in
// it.
std::unique_ptr<FrameSource> make_window_frames(eng::World& world, const std::string& title,
                                                [[maybe_unused]] const std::filesystem::path& assets_dir, std::string& error) {
#if MISSION_HAVE_WINDOW
  try {
    // The window opens inside this constructor, so a failure surfaces here. Exceptions other than
    // WindowError pass through to the caller.
    return std::make_unique<WindowFrames>(world, title, assets_dir);
  } catch (const eng::WindowError& e) {
    error = e.what();
    return nullptr;
  }
#else
  (void)world;
  (void)title;
  error = window_unavailable_reason();
  return nullptr;
#endif
}

}  // namespace mission
