// Audio: clips, sources and the back end that plays them.
//
// Sources keep their own timing on the world's real (unscaled) clock, so a
// paused game (time scale 0) does not hold sounds, and a sound is playing
// until its clip's length at its pitch has passed: length / |pitch| seconds.
// The back end only mirrors what the sources do: the headless one records it,
// the window's mixer plays the clips' WAV files.
//
//   auto& audio = world.add_service<eng::Audio>();       // headless
//   audio.headless()->records()                          // what played
//   audio.set_clip_dir(dir)                              // lengths from <dir>/<clip>.wav
#pragma once

#include "engine/core/asset.hpp"
#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class AudioSource;

class AudioClip final : public Asset {
 public:
  float length = 1.0f;  // seconds at pitch 1
  int frequency = 44100;
  int channels = 2;
  std::string file;  // optional sound file under the assets folder (for the mixer)
  static void reflect(RecordReflector<AudioClip>& r) {
    r.field<&AudioClip::length>("length")
        .field<&AudioClip::frequency>("frequency")
        .field<&AudioClip::channels>("channels")
        .field<&AudioClip::file>("file");
  }

 private:
  friend class Audio;
  bool sound_file_read_ = false;  // Audio::prepare looked for its sound file
};

// The format of a PCM WAV file (RIFF "WAVE", "fmt " and "data" chunks).
struct WavFormat {
  int frequency = 0;
  int channels = 0;
  int bits = 0;        // per sample
  float length = 0.0f; // seconds
};
// Reads the header of a WAV file; nothing when it is missing or not PCM WAV.
std::optional<WavFormat> read_wav_format(const std::filesystem::path& file);

using VoiceId = std::uint32_t;  // 0: none

struct VoiceDesc {
  const AudioClip* clip = nullptr;
  const AudioSource* source = nullptr;
  float volume = 1.0f;  // source volume x one-shot scale x master, 0 when muted
  float pitch = 1.0f;
  bool loop = false;
  bool one_shot = false;
  float start_at = 0.0f;  // seconds into the clip
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual VoiceId start(const VoiceDesc& voice) = 0;
  virtual void stop(VoiceId voice) = 0;
  virtual void pause(VoiceId voice) = 0;
  virtual void resume(VoiceId voice) = 0;
  virtual void set_volume(VoiceId voice, float volume) = 0;
  virtual void set_pitch(VoiceId voice, float pitch) = 0;
};

enum class AudioEvent : std::uint8_t { Play, OneShot, Stop, Pause, Resume, Volume, Pitch };
const char* to_string(AudioEvent e);

// Records every call, in order, with the world's real time.
class HeadlessAudio final : public AudioBackend {
 public:
  struct Record {
    AudioEvent event;
    VoiceId voice;
    std::string clip;    // clip name ("" when unknown)
    std::string source;  // object path of the source
    float volume;
    float pitch;
    bool loop;
    double time;         // unscaled seconds
  };
  explicit HeadlessAudio(const World* world = nullptr) : world_(world) {}
  VoiceId start(const VoiceDesc& voice) override;
  void stop(VoiceId voice) override;
  void pause(VoiceId voice) override;
  void resume(VoiceId voice) override;
  void set_volume(VoiceId voice, float volume) override;
  void set_pitch(VoiceId voice, float pitch) override;

  const std::vector<Record>& records() const { return records_; }
  // How many records of `event` name `clip` (any clip when empty).
  std::size_t count(AudioEvent event, std::string_view clip = {}) const;
  void clear() { records_.clear(); }

 private:
  struct Voice {
    VoiceId id;
    std::string clip, source;
  };
  void record(AudioEvent e, VoiceId v, float volume, float pitch, bool loop);
  const World* world_;
  std::vector<Record> records_;
  std::vector<Voice> voices_;  // what each voice played (for later records)
  VoiceId next_ = 1;
};

// The world's audio: the back end and the master volume.
class Audio final : public Service {
 public:
  explicit Audio(World& world);
  Audio(World& world, std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The headless back end, or null when another one is in use.
  HeadlessAudio* headless() { return dynamic_cast<HeadlessAudio*>(backend_.get()); }
  float master_volume() const { return master_volume_; }
  void set_master_volume(float v) { master_volume_ = v < 0.0f ? 0.0f : v; }

  // The folder of the clips' sound files: a clip without `file` sounds
  // `<dir>/<clip name>.wav`, as the window's mixer plays it. With a folder
  // set, a clip's length, frequency and channels come from its file the first
  // time it plays; a clip without a file keeps the values its scene gives
  // (the first such clip writes one warning for the world).
  void set_clip_dir(std::filesystem::path dir) { clip_dir_ = std::move(dir); }
  const std::filesystem::path& clip_dir() const { return clip_dir_; }
  // Looks for the clip's sound file, once per clip (sources call it on play).
  void prepare(AudioClip& clip);

 private:
  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  float master_volume_ = 1.0f;
  std::filesystem::path clip_dir_;
  bool warned_missing_ = false;
};

class AudioSource final : public Behaviour {
 public:
  // Designer fields.
  Ref<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  float spatialBlend = 0.0f;
  int priority = 128;

  // Plays `clip` from the start (restarting it when it plays).
  void play();
  // Plays `clip` after `seconds` of real time.
  void play_delayed(float seconds);
  // Plays `c` over whatever plays, at volume x volume_scale; overlapping
  // one-shots each run their own length at the source's pitch.
  void play_one_shot(AudioClip* c, float volume_scale = 1.0f);
  // Stops the clip and every one-shot.
  void stop();
  void pause();
  void unpause();
  void resume() { unpause(); }

  // The clip or a one-shot is sounding (not while paused).
  bool is_playing() const;
  bool is_paused() const { return paused_; }
  // Seconds into `clip` (0 when it does not play).
  float time() const;

  // Changing these while playing keeps the timing right.
  void set_pitch(float p);
  void set_volume(float v);
  void set_mute(bool m);

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  static void reflect(Reflector<AudioSource>& r);

 private:
  struct Shot {
    double end = 0.0;  // unscaled time it ends (shifted by pauses)
    VoiceId voice = 0;
  };
  static constexpr int kMaxShots = 8;
  double now() const;
  double position_at(double t) const;  // clip seconds
  bool main_playing_at(double t) const;
  float effective_volume(float scale = 1.0f) const;
  AudioBackend* backend() const;
  void prepare(AudioClip& c) const;
  bool can_play(const char* what);
  void stop_voices();

  bool playing_ = false;   // the clip was started and not stopped
  bool paused_ = false;
  double base_time_ = 0.0; // unscaled time of the last rebase
  double base_pos_ = 0.0;  // clip seconds at base_time_ (negative: delay left)
  double paused_at_ = 0.0;
  VoiceId voice_ = 0;
  Shot shots_[kMaxShots];
  bool warned_disabled_ = false;
};

// Hears the sources; one per scene, on the main camera. No state headless.
class AudioListener final : public Behaviour {};

// Registers AudioSource, AudioListener and the AudioClip asset. Idempotent.
void register_audio_classes();

}  // namespace eng
