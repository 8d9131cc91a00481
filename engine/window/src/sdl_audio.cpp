/*
 * Decodes sound clips into stereo float samples at one rate and mixes the playing voices into the
 * blocks that SDL's audio thread asks for. The game's thread starts and changes voices through the
 * public calls, which take the device lock, while the callback clears a block and lets mix add
 * each voice to it. Decoded clips stay in a cache for the mixer's life, and voices point straight
 * into them. Without a sound device everything but the output still works: ids are handed out,
 * clips load and mix can be called directly.
 */
#include "engine/window/sdl_audio.hpp"

#include "engine/core/log.hpp"
#include "engine/window/src/module.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace eng {

namespace {

// The mixer: voices in a fixed table over the clips' samples, played by
// SDL's audio thread (the callback) under the device's lock.
class SdlMixer final : public window_module::Mixer {
 public:
  static constexpr int kRate = SdlAudio::kRate;
  static constexpr std::size_t kVoices = SdlAudio::kVoices;

  SdlMixer(std::filesystem::path assets_dir, std::filesystem::path clip_dir, bool open_device);
  ~SdlMixer() override;

  VoiceId start(const VoiceDesc& voice) override;
  void stop(VoiceId voice) override;
  void pause(VoiceId voice) override;
  void resume(VoiceId voice) override;
  void set_volume(VoiceId voice, float volume) override;
  void set_pitch(VoiceId voice, float pitch) override;
  void mix(float* out, int frames) override;
  bool has_device() const override { return device_ != 0; }
  std::size_t playing() const override;
  const std::vector<float>* samples(const AudioClip& clip) override;

 private:
  // One slot of the voice table. An id of 0 marks the slot as free, so resetting to Voice{} is how
  // a voice ends.
  struct Voice {
    VoiceId id = 0;
    // Borrowed from clips_, whose entries are not erased while the mixer lives.
    const std::vector<float>* data = nullptr;
    // Fractional, so that a pitch such as 1.5 can advance by one and a half frames per output
    // frame.
    double position = 0.0;  // in frames
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool paused = false;
  };
  Voice* find(VoiceId id);
  void lock();
  void unlock();
  static void callback(void* self, unsigned char* stream, int bytes);

  std::filesystem::path assets_dir_;
  std::filesystem::path clip_dir_;
  // The vectors sit behind unique_ptr so that their addresses hold when the map rehashes under
  // playing voices. A null entry records a clip that could not be read.
  std::unordered_map<std::string, std::unique_ptr<std::vector<float>>> clips_;  // by file path
  std::array<Voice, kVoices> voices_{};
  VoiceId next_ = 1;
  std::uint32_t device_ = 0;
};

}  // namespace

// Each early return leaves device_ at 0, which the rest of the class takes to mean that there is
// no audio thread.
SdlMixer::SdlMixer(std::filesystem::path assets_dir, std::filesystem::path clip_dir, bool open_device)
    : assets_dir_(std::move(assets_dir)), clip_dir_(std::move(clip_dir)) {
  if (!open_device) return;
  if (!sound_output_present()) {
    Log::warning("audio: no sound device (no sound server and nothing under /dev/snd); the game plays silently");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::warning("audio: no sound ({})", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlMixer::callback;
  want.userdata = this;
  // With 0 as the allowed changes SDL converts to the hardware's format itself, so the callback
  // can count on stereo floats at kRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::warning("audio: no sound device ({})", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens a device paused; this starts the callbacks.
  SDL_PauseAudioDevice(device_, 0);
}

SdlMixer::~SdlMixer() {
  if (device_ != 0) {
    // Closing the device ends the callbacks before voices_ and clips_ are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

// Does nothing without a device, since no other thread then runs the mixer.
void SdlMixer::lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}
void SdlMixer::unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

// Returns the clip as interleaved left and right floats at kRate, or null. The pointer stays valid
// as long as the mixer.
const std::vector<float>* SdlMixer::samples(const AudioClip& clip) {
  std::filesystem::path file = clip.file.empty() ? clip_dir_ / (clip.name + ".wav") : assets_dir_ / clip.file;
  const std::string key = file.string();
  if (auto it = clips_.find(key); it != clips_.end()) return it->second.get();
  std::unique_ptr<std::vector<float>> data;
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(key.c_str(), &spec, &buffer, &length) == nullptr) {
    // Only a clip that names its own file is warned about; one looked up by its name may be absent
    // quietly.
    if (!clip.file.empty()) Log::warning("audio: clip \"{}\": cannot read {} ({})", clip.name, key, SDL_GetError());
  } else {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, kRate) < 0) {
      Log::warning("audio: clip \"{}\": {} has an unsupported format", clip.name, key);
    } else {
      // SDL converts in place, so the buffer must hold the largest intermediate size, which is the
      // input length times len_mult.
      std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult) + 16);
      std::memcpy(work.data(), buffer, length);
      cvt.buf = work.data();
      cvt.len = static_cast<int>(length);
      if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
        // For example, 1000 mono 16-bit frames already at kRate are 2000 bytes and become 8000,
        // that is 2000 floats or 1000 stereo frames.
        const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
        data = std::make_unique<std::vector<float>>(static_cast<std::size_t>(bytes) / sizeof(float));
        std::memcpy(data->data(), work.data(), data->size() * sizeof(float));
      }
    }
    SDL_FreeWAV(buffer);
  }
  auto* raw = data.get();
  clips_.emplace(key, std::move(data));  // a missing file is remembered too
  return raw;
}

// Call it with the lock held. Id 0 is refused first because it would match a free slot.
SdlMixer::Voice* SdlMixer::find(VoiceId id) {
  if (id == 0) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

VoiceId SdlMixer::start(const VoiceDesc& desc) {
  const VoiceId id = next_++;
  // After a wrap the counter skips 0, the mark of a free slot.
  if (next_ == 0) next_ = 1;
  // Done before the lock is taken, so reading and converting a file does not hold up the audio
  // thread.
  const std::vector<float>* data = desc.clip ? samples(*desc.clip) : nullptr;
  if (!data || data->empty()) return id;  // silent: the source keeps the timing
  lock();
  // A free slot, else the one nearest its end.
  Voice* slot = nullptr;
  for (Voice& v : voices_)
    if (v.id == 0) {
      slot = &v;
      break;
    }
  if (!slot) slot = &voices_[0];
  *slot = Voice{};
  slot->id = id;
  slot->data = data;
  // Seconds to frames: a start at 0.5 s begins at frame kRate / 2.
  slot->position = static_cast<double>(desc.start_at) * kRate;
  slot->volume = desc.volume;
  slot->pitch = desc.pitch;
  slot->loop = desc.loop;
  unlock();
  return id;
}

void SdlMixer::stop(VoiceId id) {
  lock();
  if (Voice* v = find(id)) *v = Voice{};
  unlock();
}
void SdlMixer::pause(VoiceId id) {
  lock();
  // The slot and its position are kept, so resume goes on from the same frame.
  if (Voice* v = find(id)) v->paused = true;
  unlock();
}
void SdlMixer::resume(VoiceId id) {
  lock();
  if (Voice* v = find(id)) v->paused = false;
  unlock();
}
void SdlMixer::set_volume(VoiceId id, float volume) {
  lock();
  if (Voice* v = find(id)) v->volume = volume;
  unlock();
}
void SdlMixer::set_pitch(VoiceId id, float pitch) {
  lock();
  if (Voice* v = find(id)) v->pitch = pitch;
  unlock();
}

std::size_t SdlMixer::playing() const {
  std::size_t n = 0;
  for (const Voice& v : voices_)
    if (v.id != 0 && !v.paused) ++n;
  return n;
}

// Adds to what out already holds, so the caller supplies a cleared buffer. It takes no lock
// itself: SDL holds the device lock while the callback runs.
void SdlMixer::mix(float* out, int frames) {
  for (Voice& v : voices_) {
    if (v.id == 0 || v.paused || !v.data) continue;
    const std::vector<float>& d = *v.data;
    const double count = static_cast<double>(d.size() / 2);
    // The sign of the pitch is dropped; a pitch of -2 plays forwards at double speed.
    const double step = std::fabs(v.pitch);
    for (int i = 0; i < frames; ++i) {
      if (v.position >= count) {
        if (!v.loop || step == 0.0) break;
        // Keeps the overshoot so that loops stay in time: position 1003.5 in a clip of 1000 frames
        // goes on at 3.5.
        v.position = std::fmod(v.position, count);
      }
      const std::size_t f = static_cast<std::size_t>(v.position) * 2;
      out[2 * i] += d[f] * v.volume;
      out[2 * i + 1] += d[f + 1] * v.volume;
      v.position += step;
    }
    // A finished one-shot voice frees its slot here, after which its id finds nothing.
    if (v.position >= count && !v.loop) v = Voice{};
  }
  // Clamped after all voices are summed, so loud voices can still cancel each other.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void SdlMixer::callback(void* self, unsigned char* stream, int bytes) {
  std::memset(stream, 0, static_cast<std::size_t>(bytes));
  // A stereo frame is 8 bytes, so a block of 8192 bytes is 1024 frames.
  static_cast<SdlMixer*>(self)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

std::unique_ptr<window_module::Mixer> window_module::open_sdl_audio(std::filesystem::path assets_dir,
                                                                  std::filesystem::path clip_dir, bool open_device) {
  return std::make_unique<SdlMixer>(std::move(assets_dir), std::move(clip_dir), open_device);
}

}  // namespace eng
