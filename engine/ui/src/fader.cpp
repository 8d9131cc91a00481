#include "engine/ui/fader.hpp"

#include "engine/ui/layout.hpp"

#include <algorithm>

namespace eng::ui {

void ScreenFader::awake() {
  queue_.reserve(8);
  alpha_ = math::clamp01(startAlpha);
  show();
}

void ScreenFader::request(float target, float seconds) {
  if (running_ || queued() > 0) {
    queue_.push_back({target, seconds});
    return;
  }
  if (seconds <= 0.0f) {
    alpha_ = target;
    show();
    return;
  }
  begin({target, seconds});
}

void ScreenFader::begin(const Fade& f) {
  from_ = alpha_;
  target_ = f.target;
  duration_ = f.seconds;
  elapsed_ = 0.0f;
  running_ = true;
}

void ScreenFader::update() {
  if (!running_) return;
  float dt = delta_time();
  while (running_) {
    elapsed_ += dt;
    // Within a rounding error of the end counts as the end: frame times add up inexactly.
    if (elapsed_ + 1e-5f < duration_) {
      alpha_ = math::lerp(from_, target_, elapsed_ / duration_);
      break;
    }
    // This fade is done; the next one starts with the time left over.
    dt = std::max(0.0f, elapsed_ - duration_);
    alpha_ = target_;
    running_ = false;
    if (head_ < queue_.size()) {
      Fade next = queue_[head_++];
      if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
      }
      begin(next);
    }
  }
  show();
}

void ScreenFader::show() {
  Image* img = image.get();
  if (!img) {
    img = get_component<Image>();
    image = img;
  }
  if (!img) return;
  // The cover is a look, not a wall: the buttons under it take the pointer
  // while it fades (an intro's skip button is pressed at once).
  img->raycastTarget = false;
  img->color = Color{fadeColor.r, fadeColor.g, fadeColor.b, fadeColor.a * alpha_};
  img->set_enabled(alpha_ > 0.0f);
}

ScreenFader* ScreenFader::create(World& world, Color color) {
  GameObject* root = world.create_object("ScreenFader");
  root->add_component<Canvas>()->sortingOrder = 1000;
  GameObject* cover = world.create_object("Cover", &root->transform());
  cover->add_component<RectTransform>()->stretch_to_parent();
  Image* img = cover->add_component<Image>();
  auto* fader = root->add_component<ScreenFader>();
  fader->fadeColor = color;
  fader->image = img;
  fader->show();
  return fader;
}

void ScreenFader::reflect(Reflector<ScreenFader>& r) {
  r.field<&ScreenFader::fadeColor>("fadeColor")
      .field<&ScreenFader::startAlpha>("startAlpha")
      .field<&ScreenFader::image>("image")
      .op_fn("FadeIn", ArgKind::Float, [](Component& c, const OpArg& a) { static_cast<ScreenFader&>(c).fade_in(a.f); })
      .op_fn("FadeOut", ArgKind::Float, [](Component& c, const OpArg& a) { static_cast<ScreenFader&>(c).fade_out(a.f); });
}

}  // namespace eng::ui
