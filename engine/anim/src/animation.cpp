#include "engine/anim/animation.hpp"

namespace eng {

AnimationClip* Animation::get_clip(std::string_view clip_name) const {
  for (const Ref<AnimationClip>& c : clips)
    if (AnimationClip* p = c.get(); p && p->name == clip_name) return p;
  if (AnimationClip* d = clip.get(); d && d->name == clip_name) return d;
  return nullptr;
}

void Animation::add_clip(AnimationClip* c) {
  if (!c) return;
  for (const Ref<AnimationClip>& r : clips)
    if (r.get() == c) return;
  clips.emplace_back(c);
}

bool Animation::play() {
  AnimationClip* c = clip.get();
  if (!c && !clips.empty()) c = clips.front().get();
  if (!c) return false;
  playing_ = c;
  started_ = world().time().time;
  active_ = true;
  return true;
}

bool Animation::play(std::string_view clip_name) {
  AnimationClip* c = get_clip(clip_name);
  if (!c) {
    Log::warning("Animation on \"{}\": no clip \"{}\"; nothing played", game_object().path(), clip_name);
    return false;
  }
  playing_ = c;
  started_ = world().time().time;
  active_ = true;
  return true;
}

void Animation::stop() { active_ = false; }

void Animation::stop(std::string_view clip_name) {
  if (AnimationClip* p = playing_.get(); p && p->name == clip_name) active_ = false;
}

bool Animation::is_playing() const {
  const AnimationClip* p = playing_.get();
  if (!active_ || !p || !is_active_and_enabled()) return false;
  if (p->wrapMode != WrapMode::Once) return true;  // loops and clamps keep playing
  if (speed <= 0.0f) return speed < 0.0f ? false : true;
  return (world().time().time - started_) * speed < p->length;
}

bool Animation::is_playing(std::string_view clip_name) const {
  const AnimationClip* p = playing_.get();
  return p && p->name == clip_name && is_playing();
}

float Animation::time() const {
  if (!playing_.get()) return 0.0f;
  return static_cast<float>((world().time().time - started_) * speed);
}

void Animation::on_enable() {
  if (playAutomatically) play();
}

void Animation::on_disable() { active_ = false; }

void Animation::reflect(Reflector<Animation>& r) {
  r.field<&Animation::clip>("clip")
      .field<&Animation::clips>("clips")
      .field<&Animation::playAutomatically>("playAutomatically")
      .field<&Animation::speed>("speed");
  r.op_fn("Play", ArgKind::None, [](Component& c, const OpArg&) { static_cast<Animation&>(c).play(); });
  r.op_fn("Stop", ArgKind::None, [](Component& c, const OpArg&) { static_cast<Animation&>(c).stop(); });
}

}  // namespace eng
