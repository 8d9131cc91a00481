/*
 * Plays one legacy clip at a time by writing sampled curve values straight onto transforms. The
 * play calls choose a clip, stamp the world's time and run bind, which looks up each curve's
 * transform once; update then turns the time since the stamp into a clip time by the wrap mode and
 * poses the targets. sampled_ and targets_ run parallel by curve index, so bind replaces them
 * together. Nothing is blended: a new play simply takes over.
 */
#include "engine/anim/animation.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// The first object of that name below `root`, an active one before an inactive one.
Transform* named_below(Transform& root, std::string_view name) {
  // An active match ends the search at once; the first inactive one is only kept in case no active
  // one turns up.
  Transform* inactive = nullptr;
  for (Transform* c : root.children()) {
    if (c->game_object().name == name) {
      if (c->game_object().active_in_hierarchy()) return c;
      if (!inactive) inactive = c;
    }
    Transform* below = named_below(*c, name);
    if (below && below->game_object().active_in_hierarchy()) return below;
    if (below && !inactive) inactive = below;
  }
  return inactive;
}

}  // namespace

void Animation::bind(AnimationClip& c) {
  // The shared pointer keeps these curves alive if the clip is invalidated while it plays.
  sampled_ = c.sampled_shared();
  targets_.assign(sampled_->curves.size(), Target{});
  Transform& root = game_object().transform();
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const std::string& path = sampled_->curves[i].path;
    Transform* t = path.empty()                              ? &root
                   : path.find('/') != std::string::npos ? root.find(path)
                                                          : named_below(root, path);
    // A curve without a target keeps an empty slot, so the indices still match; the handle lets
    // update notice a destroyed transform.
    if (t) targets_[i] = {t->handle(), t};
  }
  finished_ = false;
}

void Animation::update() {
  if (!active_ || finished_ || !sampled_ || sampled_->curves.empty()) return;
  const AnimationClip* c = playing_.get();
  if (!c) return;
  const float length = c->length > 0.0f ? c->length : 0.0f;
  float t = time();
  switch (c->wrapMode) {
    // The floor also folds negative times: with length 2, t = -0.5 becomes 1.5, so a negative
    // speed loops backwards.
    case WrapMode::Loop: t = length > 0.0f ? t - length * std::floor(t / length) : 0.0f; break;
    case WrapMode::PingPong: {
      // One round is there and back: with length 2 the span is 4, and t = 3 folds to 1.
      const float span = 2.0f * length;
      t = span > 0.0f ? t - span * std::floor(t / span) : 0.0f;
      if (t > length) t = span - t;
      break;
    }
    case WrapMode::Once:
      // The end pose is still written this time; from the next update on finished_ ends the work.
      if (t >= length) {
        t = length;
        finished_ = true;
      }
      break;
    case WrapMode::ClampForever: break;
  }
  t = std::clamp(t, 0.0f, length);
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    Target& target = targets_[i];
    if (!target.transform) continue;
    if (HandleTable::get(target.handle) != target.transform) {
      target.transform = nullptr;  // destroyed
      continue;
    }
    const AnimationClip::Sampled::Curve& curve = sampled_->curves[i];
    const Vec4 v = sample_curve(curve, t);
    switch (curve.property) {
      case CurveProperty::Position: target.transform->set_local_position(Vec3(v)); break;
      case CurveProperty::Scale: target.transform->set_local_scale(Vec3(v)); break;
      case CurveProperty::Rotation: target.transform->set_local_rotation(Quat(v.w, v.x, v.y, v.z)); break;
    }
  }
}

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
  bind(*c);
  return true;
}

bool Animation::play(std::string_view clip_name) {
  AnimationClip* c = get_clip(clip_name);
  // The clip already playing goes on when the name is unknown.
  if (!c) {
    Log::warning("Animation on \"{}\": no clip \"{}\"; nothing played", game_object().path(), clip_name);
    return false;
  }
  playing_ = c;
  started_ = world().time().time;
  active_ = true;
  bind(*c);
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
  // At zero speed a Once clip never reaches its end and counts as playing; a backward one does
  // not.
  if (speed <= 0.0f) return speed < 0.0f ? false : true;
  return (world().time().time - started_) * speed < p->length;
}

bool Animation::is_playing(std::string_view clip_name) const {
  const AnimationClip* p = playing_.get();
  return p && p->name == clip_name && is_playing();
}

float Animation::time() const {
  if (!playing_.get()) return 0.0f;
  // Speed scales the whole time since the start, so changing it from 1 to 2 after 3 seconds jumps
  // from 3 to 6.
  return static_cast<float>((world().time().time - started_) * speed);
}

// Enabling starts over from time zero, because play stamps a new start time.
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
