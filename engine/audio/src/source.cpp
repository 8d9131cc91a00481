/*
 * Works out what a source is playing from the unscaled clock, with no per-frame update. The main
 * clip is a start point, base_time_ and base_pos_, from which position_at extrapolates at the
 * current pitch; each one-shot just stores its end time. A clip that runs out leaves playing_ set,
 * and main_playing_at finds by comparison that it has ended. The back end is told of changes but
 * not asked for state, so timing also works without an Audio service.
 */
#include "engine/audio/audio.hpp"

#include <cmath>

namespace eng {

double AudioSource::now() const { return world().time().unscaled_time; }

AudioBackend* AudioSource::backend() const {
  Audio* a = world().service<Audio>();
  return a ? &a->backend() : nullptr;
}

void AudioSource::prepare(AudioClip& c) const {
  if (Audio* a = world().service<Audio>()) a->prepare(c);
}

// Mute wins over all factors. Without an Audio service the master volume counts as 1.
float AudioSource::effective_volume(float scale) const {
  if (mute) return 0.0f;
  const Audio* a = world().service<Audio>();
  return volume * scale * (a ? a->master_volume() : 1.0f);
}

// With base_time_ 10, base_pos_ 0 and pitch 2, time 13 gives 6 clip seconds. Before base_time_,
// during a delay, the position stays at base_pos_. A negative pitch counts forward by its size.
double AudioSource::position_at(double t) const {
  if (t <= base_time_) return base_pos_;
  return base_pos_ + (t - base_time_) * std::fabs(pitch);
}

bool AudioSource::main_playing_at(double t) const {
  if (!playing_ || paused_) return false;
  const AudioClip* c = clip.get();
  if (!c) return false;
  // A loop or a zero pitch has no end to reach. A delayed clip still waiting also counts as
  // playing, as its position is below the length.
  if (loop || pitch == 0.0f) return true;
  return position_at(t) < static_cast<double>(c->length);
}

bool AudioSource::is_playing() const {
  if (paused_) return false;
  const double t = now();
  if (main_playing_at(t)) return true;
  for (const Shot& s : shots_)
    if (s.voice && s.end > t) return true;
  return false;
}

float AudioSource::time() const {
  const AudioClip* c = clip.get();
  if (!c || !playing_) return 0.0f;
  // While paused, the clock is read as it stood at the pause, so the position holds still.
  const double t = paused_ ? paused_at_ : now();
  double p = position_at(t);
  // Wraps a loop: position 5 in a clip of length 2 gives 1. The min below holds a finished clip at
  // its length.
  if (loop && c->length > 0.0f) p = std::fmod(p, static_cast<double>(c->length));
  return static_cast<float>(std::min(p, static_cast<double>(c->length)));
}

bool AudioSource::can_play(const char* what) {
  if (is_active_and_enabled()) return true;
  // Warns once, until on_enable clears the flag.
  if (!warned_disabled_) {
    warned_disabled_ = true;
    Log::warning("AudioSource on \"{}\": cannot {} while the source is disabled or its object inactive",
                 game_object().path(), what);
  }
  return false;
}

void AudioSource::play() { play_delayed(0.0f); }

void AudioSource::play_delayed(float seconds) {
  if (!can_play("play")) return;
  AudioBackend* b = backend();
  const double t = now();
  // A voice that already ran out gets no stop call. The paused_ test is needed because
  // main_playing_at is false during a pause.
  if (voice_ && b && (main_playing_at(t) || paused_)) b->stop(voice_);
  voice_ = 0;
  paused_ = false;
  AudioClip* c = clip.get();
  if (!c) {
    playing_ = false;
    return;
  }
  // Must come before the start: it can replace the clip's length with that of its sound file.
  prepare(*c);
  playing_ = true;
  base_pos_ = 0.0;
  // A delay is a base time in the future; negative seconds count as none.
  base_time_ = t + (seconds > 0.0f ? seconds : 0.0f);
  if (b) {
    VoiceDesc v;
    v.clip = c;
    v.source = this;
    v.volume = effective_volume();
    v.pitch = pitch;
    v.loop = loop;
    voice_ = b->start(v);
  }
}

void AudioSource::play_one_shot(AudioClip* c, float volume_scale) {
  if (!c || !can_play("play a one-shot")) return;
  prepare(*c);
  const double t = now();
  // A free slot, else the one that ends first.
  Shot* slot = &shots_[0];
  for (Shot& s : shots_) {
    if (!s.voice || s.end <= t) {
      slot = &s;
      break;
    }
    // With all slots busy, the shot with the least time left is cut off for the new one.
    if (s.end < slot->end) slot = &s;
  }
  AudioBackend* b = backend();
  if (slot->voice && slot->end > t && b) b->stop(slot->voice);
  const double p = std::fabs(pitch);
  // Length 3 at pitch 1.5 ends 2 seconds from now. At pitch 0 the shot has no end and holds its
  // slot until it is stopped or displaced.
  slot->end = p > 0.0 ? t + c->length / p : INFINITY;
  slot->voice = 1;  // a live slot even without a back end
  if (b) {
    VoiceDesc v;
    v.clip = c;
    v.source = this;
    v.volume = effective_volume(volume_scale);
    v.pitch = pitch;
    v.one_shot = true;
    slot->voice = b->start(v);
  }
}

void AudioSource::stop_voices() {
  AudioBackend* b = backend();
  const double t = now();
  if (b && voice_ && (main_playing_at(t) || paused_)) b->stop(voice_);
  for (Shot& s : shots_) {
    if (b && s.voice && (s.end > t || paused_)) b->stop(s.voice);
    // Slots are cleared even without a back end, since is_playing reads them.
    s = Shot{};
  }
  voice_ = 0;
  playing_ = false;
  paused_ = false;
}

void AudioSource::stop() { stop_voices(); }

void AudioSource::pause() {
  if (paused_) return;
  const double t = now();
  // The second test lets a start that is still waiting for its delay be paused too.
  const bool any = is_playing() || (playing_ && base_time_ > t);
  if (!any) return;
  AudioBackend* b = backend();
  if (b && voice_ && main_playing_at(t)) b->pause(voice_);
  for (Shot& s : shots_)
    if (b && s.voice && s.end > t) b->pause(s.voice);
  // Set after the voices are paused, because main_playing_at returns false once paused_ is true.
  paused_ = true;
  paused_at_ = t;
}

void AudioSource::unpause() {
  if (!paused_) return;
  const double t = now();
  const double held = t - paused_at_;
  // The clip continues where it was, the one-shots likewise.
  base_pos_ = position_at(paused_at_);
  // Paused at 10 and resumed at 15, a clip that was running gets base time 15. One due to start at
  // 12 gets 17, keeping its 2 seconds of delay. base_pos_ has to be taken first, as position_at
  // reads the old base time.
  base_time_ = std::max(base_time_, paused_at_) + held;
  paused_ = false;
  AudioBackend* b = backend();
  for (Shot& s : shots_)
    if (s.voice && s.end > paused_at_) {
      // A shot due to end at 12, paused at 10 and resumed at 15, now ends at 17.
      s.end += held;
      if (b) b->resume(s.voice);
    }
  if (b && voice_ && main_playing_at(t)) b->resume(voice_);
}

void AudioSource::set_pitch(float p) {
  // During a pause the change counts from the moment of the pause, so held time isn't taken for
  // playing time.
  const double t = paused_ ? paused_at_ : now();
  if (playing_) {
    // Rebase so the part already played keeps the old pitch.
    const double pos = position_at(t);
    // A start still in the future keeps its base time, so a new pitch doesn't shorten the delay.
    if (base_time_ < t) {
      base_pos_ = pos;
      base_time_ = t;
    }
  }
  // The old pitch is needed to rescale the shots' remaining time: 4 seconds left at pitch 1 become
  // 2 at pitch 2. So `pitch` is assigned after the loop.
  const double old_p = std::fabs(pitch), new_p = std::fabs(p);
  for (Shot& s : shots_)
    if (s.voice && s.end > t && std::isfinite(s.end) && new_p > 0.0) s.end = t + (s.end - t) * old_p / new_p;
  pitch = p;
  if (AudioBackend* b = backend(); b && voice_ && main_playing_at(t)) b->set_pitch(voice_, p);
}

void AudioSource::set_volume(float v) {
  volume = v;
  if (AudioBackend* b = backend(); b && voice_ && main_playing_at(now())) b->set_volume(voice_, effective_volume());
}

void AudioSource::set_mute(bool m) {
  mute = m;
  if (AudioBackend* b = backend(); b && voice_ && main_playing_at(now())) b->set_volume(voice_, effective_volume());
}

void AudioSource::on_enable() {
  warned_disabled_ = false;
  // Starts from the beginning each time, since on_disable has dropped the earlier position.
  if (playOnAwake && clip) play();
}

void AudioSource::on_disable() { stop_voices(); }

// After on_disable this finds no voices left and sends no second stop.
void AudioSource::on_destroy() { stop_voices(); }

void AudioSource::reflect(Reflector<AudioSource>& r) {
  r.field<&AudioSource::clip>("clip")
      .field<&AudioSource::volume>("volume")
      .field<&AudioSource::pitch>("pitch")
      .field<&AudioSource::loop>("loop")
      .field<&AudioSource::playOnAwake>("playOnAwake")
      .field<&AudioSource::mute>("mute")
      .field<&AudioSource::spatialBlend>("spatialBlend")
      .field<&AudioSource::priority>("priority");
  // The casts here are unchecked, so these operations must be run on an AudioSource.
  r.op_fn("Play", ArgKind::None, [](Component& c, const OpArg&) { static_cast<AudioSource&>(c).play(); });
  r.op_fn("Stop", ArgKind::None, [](Component& c, const OpArg&) { static_cast<AudioSource&>(c).stop(); });
  r.op_fn("Pause", ArgKind::None, [](Component& c, const OpArg&) { static_cast<AudioSource&>(c).pause(); });
  r.op_fn("UnPause", ArgKind::None, [](Component& c, const OpArg&) { static_cast<AudioSource&>(c).unpause(); });
}

}  // namespace eng
