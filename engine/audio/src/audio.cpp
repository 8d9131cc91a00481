/*
 * Implements the headless back end, which makes no sound and logs each call, and the Audio
 * constructors that choose a back end. start hands out a voice id and keeps the clip and source
 * names; later calls carry just the id, and record looks the names up again.
 */
#include "engine/audio/audio.hpp"

namespace eng {

const char* to_string(AudioEvent e) {
  switch (e) {
    case AudioEvent::Play: return "play";
    case AudioEvent::OneShot: return "one-shot";
    case AudioEvent::Stop: return "stop";
    case AudioEvent::Pause: return "pause";
    case AudioEvent::Resume: return "resume";
    case AudioEvent::Volume: return "volume";
    case AudioEvent::Pitch: return "pitch";
  }
  return "?";
}

VoiceId HeadlessAudio::start(const VoiceDesc& v) {
  // Ids count up from 1, because 0 means no voice.
  const VoiceId id = next_++;
  // Names are stored as strings, so later records don't need the clip or source to be alive.
  Voice voice{id, v.clip ? v.clip->name : std::string(), v.source ? v.source->game_object().path() : std::string()};
  voices_.push_back(std::move(voice));
  // The voice must be in voices_ by now, since record finds the names there.
  record(v.one_shot ? AudioEvent::OneShot : AudioEvent::Play, id, v.volume, v.pitch, v.loop);
  return id;
}

// The zeros here and below fill fields the event doesn't use; they are not the voice's volume or
// pitch.
void HeadlessAudio::stop(VoiceId v) { record(AudioEvent::Stop, v, 0.0f, 0.0f, false); }
void HeadlessAudio::pause(VoiceId v) { record(AudioEvent::Pause, v, 0.0f, 0.0f, false); }
void HeadlessAudio::resume(VoiceId v) { record(AudioEvent::Resume, v, 0.0f, 0.0f, false); }
void HeadlessAudio::set_volume(VoiceId v, float volume) { record(AudioEvent::Volume, v, volume, 0.0f, false); }
void HeadlessAudio::set_pitch(VoiceId v, float pitch) { record(AudioEvent::Pitch, v, 0.0f, pitch, false); }

void HeadlessAudio::record(AudioEvent e, VoiceId v, float volume, float pitch, bool loop) {
  // Without a world the time is 0. An id not found in voices_ leaves both names empty.
  Record r{e, v, {}, {}, volume, pitch, loop, world_ ? world_->time().unscaled_time : 0.0};
  for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
    if (it->id == v) {
      r.clip = it->clip;
      r.source = it->source;
      break;
    }
  records_.push_back(std::move(r));
}

std::size_t HeadlessAudio::count(AudioEvent event, std::string_view clip) const {
  std::size_t n = 0;
  for (const Record& r : records_)
    if (r.event == event && (clip.empty() || r.clip == clip)) ++n;
  return n;
}

Audio::Audio(World& world) : world_(world), backend_(std::make_unique<HeadlessAudio>(&world)) {}
// A null `backend` falls back to the headless one, so backend() has an object to dereference.
Audio::Audio(World& world, std::unique_ptr<AudioBackend> backend)
    : world_(world), backend_(backend ? std::move(backend) : std::make_unique<HeadlessAudio>(&world)) {}

void register_audio_classes() {
  Registry& reg = Registry::global();
  reg.add_asset<AudioClip>();
  reg.add<AudioSource>();
  reg.add<AudioListener>();
}

}  // namespace eng
