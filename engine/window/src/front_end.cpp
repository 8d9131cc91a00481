// The window front end's side in the executable: the public classes, which
// forward to what the window module makes, and the loading of the module.
// Nothing here calls SDL or OpenGL (the scancodes are SDL's header constants).
#include "engine/window/sdl_audio.hpp"
#include "engine/window/src/module.hpp"
#include "engine/window/window.hpp"

#include <SDL_scancode.h>
#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace eng {

namespace window_module {

// Finds the module beside the running executable, following the /proc/self/exe link instead of the
// current folder. A failed or empty read gives an empty path, which load(file) refuses because it
// is not absolute, so the failure is reported there and not here.
std::filesystem::path default_path() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path() / kFileName;
}

// Opens the module at `file` once and returns its entry table; later calls with the same path text
// get the stored pointer. Failures throw WindowError and are not stored, so a later call tries
// again. The key is the path as written: two spellings of one file would make two map entries.
const Entry& load(const std::filesystem::path& file) {
  static std::mutex mutex;
  static std::map<std::string, const Entry*> loaded;
  const auto fail = [&](const std::string& why) -> WindowError {
    return WindowError("the window module " + file.string() + " could not be loaded: " + why);
  };
  // Only a path: never a name for the loader to look up in its search folders.
  if (!file.is_absolute()) throw fail("the executable's folder is unknown (no /proc/self/exe)");
  // Held from the lookup to the emplace, so two threads asking at the same time cannot both miss
  // the map and load twice. A throw from fail() releases it.
  const std::lock_guard lock(mutex);
  if (auto it = loaded.find(file.string()); it != loaded.end()) return *it->second;
  // Kept for the process: the objects it makes may live until exit.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlerror() is read straight after the failed dlopen because a later dl call replaces its text.
  // Its result may be null, and building a std::string from null is undefined, hence the fallback
  // words.
  if (!handle) {
    const char* e = dlerror();
    throw fail(e ? e : "unknown error");
  }
  using EntryPoint = const Entry* (*)();
  // dlsym returns null for a missing symbol; `entry` then stays null and the check below turns
  // that into an error.
  auto entry_point = reinterpret_cast<EntryPoint>(dlsym(handle, kEntryPoint));
  const Entry* entry = entry_point ? entry_point() : nullptr;
  // The order matters: `size` is compared before the later fields are read, so a table of another
  // layout is turned away by the short circuit before its function pointers are looked at.
  // Entry{}.version is the version this executable was compiled with.
  if (!entry || entry->size != sizeof(Entry) || entry->version != Entry{}.version || !entry->display_answers ||
      !entry->open_window || !entry->open_audio) {
    // Unloads the refused module. After this `entry_point` is only compared with null to choose
    // the message; calling it, or reading `entry`, would touch code and data that may be unmapped.
    dlclose(handle);
    throw fail(entry_point ? "it was built from other sources (rebuild it)"
                           : std::string("it has no entry point ") + kEntryPoint);
  }
  // The handle is dropped on purpose: with no dlclose after a success, the module stays mapped and
  // the stored pointer stays good.
  loaded.emplace(file.string(), entry);
  return *entry;
}

const Entry& load() { return load(default_path()); }

}  // namespace window_module

// Answers whether opening a window is worth trying, without opening one. True is no promise: a
// module that does not load also gives true, so that the caller goes on to the step that reports
// the reason.
bool display_available() {
  // Nothing to ask without a desktop's address (and asking prints errors of
  // the drivers SDL tries).
  const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
  // Here a variable counts as soon as it is set, even to an empty text; sound_output_present()
  // below asks for non-empty values.
  if (!asked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  const window_module::Entry* module = nullptr;
  try {
    module = &window_module::load();
  } catch (const WindowError&) {
    return true;  // opening the window says what is wrong with the module
  }
  return module->display_answers();
}

// Translates an SDL scancode (a position on the keyboard, whatever the layout) to a Key, or
// Key::None when there is no match. Runs of keys are mapped by offset, which needs both
// enumerations to keep the same order without gaps: SDL_SCANCODE_C is A + 2 and gives the Key two
// after Key::A.
Key key_from_scancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(key_index(Key::A) + (sc - SDL_SCANCODE_A));
  // The run stops at 9 because SDL places 0 after 9, not before 1; both zeros, this one and the
  // keypad's, are handled in the switch.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(key_index(Key::Alpha1) + (sc - SDL_SCANCODE_1));
  // F13 and up do not follow F12 in SDL's numbering, so they fall through to Key::None.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(key_index(Key::F1) + (sc - SDL_SCANCODE_F1));
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return static_cast<Key>(key_index(Key::Keypad1) + (sc - SDL_SCANCODE_KP_1));
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_KP_0: return Key::Keypad0;
    case SDL_SCANCODE_KP_PERIOD: return Key::KeypadPeriod;
    case SDL_SCANCODE_KP_DIVIDE: return Key::KeypadDivide;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDL_SCANCODE_KP_MINUS: return Key::KeypadMinus;
    case SDL_SCANCODE_KP_PLUS: return Key::KeypadPlus;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_PAUSE: return Key::Pause;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_LGUI: return Key::LeftCmd;
    case SDL_SCANCODE_RGUI: return Key::RightCmd;
    case SDL_SCANCODE_CAPSLOCK: return Key::CapsLock;
    case SDL_SCANCODE_NUMLOCKCLEAR: return Key::NumLock;
    case SDL_SCANCODE_SCROLLLOCK: return Key::ScrollLock;
    case SDL_SCANCODE_PRINTSCREEN: return Key::PrintScreen;
    case SDL_SCANCODE_MENU: return Key::Menu;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_GRAVE: return Key::BackQuote;
    default: return Key::None;
  }
}

// Looks for signs of a sound output without opening one, and stops at the first. The calls taking
// `ec` report errors as a plain result, so a missing folder counts as absent instead of throwing.
bool sound_output_present(const std::filesystem::path& dev_snd) {
  std::error_code ec;
  // A driver asked for by name is taken at its word, even where there is no sound server or
  // device.
  if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
  if (const char* p = std::getenv("PULSE_SERVER"); p && *p) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    // Only the socket's presence in the runtime folder is tested; nothing connects to the server.
    for (const char* socket : {"pulse/native", "pipewire-0"})
      if (std::filesystem::exists(std::filesystem::path(run) / socket, ec)) return true;
  }
  // The folder must hold at least one entry: an existing but empty one counts as no devices. The
  // && keeps is_empty from running on a path that is no folder.
  return std::filesystem::is_directory(dev_snd, ec) && !std::filesystem::is_empty(dev_snd, ec);
}

// --- WindowFrontEnd ----------------------------------------------------------

WindowFrontEnd::WindowFrontEnd(World& world, WindowSettings settings)
    : impl_(window_module::load().open_window(world, std::move(settings))) {}
// Ends the window through the module's own close(). When load() or open_window() throws in the
// constructor, this does not run, so there is nothing half-made to close.
WindowFrontEnd::~WindowFrontEnd() { impl_->close(); }

// The calls below go straight through `impl_` without a null check; they rely on the constructor
// having set it.
bool WindowFrontEnd::frame() { return impl_->frame(); }
int WindowFrontEnd::run(const RunLimits& limits) { return impl_->run(limits); }
bool WindowFrontEnd::save_screenshot(const std::filesystem::path& file) { return impl_->save_screenshot(file); }
void WindowFrontEnd::show_notice(std::string text, double seconds) { impl_->show_notice(std::move(text), seconds); }
void WindowFrontEnd::set_flat_look(bool on) { impl_->set_flat_look(on); }
WindowFrameStats WindowFrontEnd::frame_stats() const { return impl_->frame_stats(); }
void WindowFrontEnd::reset_frame_stats() { impl_->reset_frame_stats(); }
void WindowFrontEnd::set_debug_overlay(bool on) { impl_->set_debug_overlay(on); }
bool WindowFrontEnd::debug_overlay() const { return impl_->debug_overlay(); }
void WindowFrontEnd::toggle_full_screen() { impl_->toggle_full_screen(); }
LiveInputSource& WindowFrontEnd::live_input() { return impl_->live_input(); }
int WindowFrontEnd::drawable_width() const { return impl_->drawable_width(); }
int WindowFrontEnd::drawable_height() const { return impl_->drawable_height(); }
double WindowFrontEnd::mean_frame_ms() const { return impl_->mean_frame_ms(); }
long WindowFrontEnd::frames() const { return impl_->frames(); }

// --- SdlAudio ----------------------------------------------------------------

SdlAudio::SdlAudio(std::filesystem::path assets_dir, std::filesystem::path clip_dir, bool open_device)
    : mixer_(window_module::load().open_audio(std::move(assets_dir), std::move(clip_dir), open_device)) {}
// Defaulted here and not in the header: destroying the unique_ptr needs the complete Mixer type,
// which sdl_audio.hpp only declares.
SdlAudio::~SdlAudio() = default;

// Voice ids pass through unchanged; this side keeps no table of its own, so an id has a meaning
// only for the mixer that gave it.
VoiceId SdlAudio::start(const VoiceDesc& voice) { return mixer_->start(voice); }
void SdlAudio::stop(VoiceId voice) { mixer_->stop(voice); }
void SdlAudio::pause(VoiceId voice) { mixer_->pause(voice); }
void SdlAudio::resume(VoiceId voice) { mixer_->resume(voice); }
void SdlAudio::set_volume(VoiceId voice, float volume) { mixer_->set_volume(voice, volume); }
void SdlAudio::set_pitch(VoiceId voice, float pitch) { mixer_->set_pitch(voice, pitch); }
void SdlAudio::mix(float* out, int frames) { mixer_->mix(out, frames); }
bool SdlAudio::has_device() const { return mixer_->has_device(); }
std::size_t SdlAudio::playing() const { return mixer_->playing(); }
const std::vector<float>* SdlAudio::samples(const AudioClip& clip) { return mixer_->samples(clip); }

}  // namespace eng
