// Audio sources through SDL audio: a small mixer of the clips' WAV files.
//
// A clip plays its `file` (under the assets folder) or, without one,
// `<clip dir>/<clip name>.wav`. Files are loaded once, on first play, and
// converted to the device format (stereo float). A clip without a sound file
// plays silently for its timing (the sources keep the time either way).
// Voices live in a fixed table: nothing is allocated while mixing.
#pragma once

#include "engine/audio/audio.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace eng {

namespace window_module {
class Mixer;
}

// Whether a sound output may answer: a sound driver asked for by name
// (SDL_AUDIODRIVER), a sound server's socket (PulseAudio, PipeWire) or sound
// devices under `dev_snd`. Without any, opening audio only makes the sound
// libraries print their failures (eight "ALSA lib" lines) to the terminal.
bool sound_output_present(const std::filesystem::path& dev_snd = "/dev/snd");

class SdlAudio final : public AudioBackend {
 public:
  static constexpr int kRate = 44100;
  static constexpr std::size_t kVoices = 32;

  // Opens the default output device when `open_device` and a sound output is
  // present; without one (said in one warning line) or when it cannot be
  // opened, the mixer still runs, for tests, through mix(). Loads the window
  // module (SDL); throws WindowError when it cannot be loaded.
  SdlAudio(std::filesystem::path assets_dir, std::filesystem::path clip_dir, bool open_device = true);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  VoiceId start(const VoiceDesc& voice) override;
  void stop(VoiceId voice) override;
  void pause(VoiceId voice) override;
  void resume(VoiceId voice) override;
  void set_volume(VoiceId voice, float volume) override;
  void set_pitch(VoiceId voice, float pitch) override;

  // Adds `frames` stereo frames of the playing voices to `out` (interleaved).
  void mix(float* out, int frames);
  bool has_device() const;
  // Voices with sound still playing.
  std::size_t playing() const;
  // Stereo samples of a clip at kRate, or null when it has no sound file.
  const std::vector<float>* samples(const AudioClip& clip);

 private:
  std::unique_ptr<window_module::Mixer> mixer_;
};

}  // namespace eng
