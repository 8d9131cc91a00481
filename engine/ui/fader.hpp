// The screen fader: a full-screen colour over everything else. Fade-in takes
// the screen to the fader's colour, fade-out clears it, each over its own
// duration in scaled game time. Requests queue: one made while another runs
// starts when that one ends, from the alpha the previous one reached.
//
// A level finds the fader in its scene (find_object_of_type<ScreenFader>) or
// instantiates its template; ScreenFader::create builds one in code.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/graphic.hpp"

#include <cstdint>
#include <vector>

namespace eng::ui {

class ScreenFader final : public Behaviour {
 public:
  Color fadeColor{0, 0, 0, 1};
  float startAlpha = 0.0f;  // 0 clear, 1 covered when the fader wakes
  Ref<Image> image;         // the full-screen image; the one on this object when empty

  void fade_in(float seconds) { request(1.0f, seconds); }
  void fade_out(float seconds) { request(0.0f, seconds); }
  // 0 clear .. 1 fully covered.
  float alpha() const { return alpha_; }
  bool fading() const { return running_; }
  // Requests waiting behind the running one.
  std::size_t queued() const { return queue_.size() - head_; }

  // A fader object on its own canvas above every other (sorting order 1000),
  // stretched over the screen.
  static ScreenFader* create(World& world, Color color = {0, 0, 0, 1});

  void awake() override;
  void update() override;
  static void reflect(Reflector<ScreenFader>& r);

 private:
  struct Fade {
    float target;
    float seconds;
  };
  void request(float target, float seconds);
  void begin(const Fade& f);
  void show();
  float alpha_ = 0.0f;
  bool running_ = false;
  float from_ = 0.0f;
  float target_ = 0.0f;
  float duration_ = 0.0f;
  float elapsed_ = 0.0f;
  std::vector<Fade> queue_;
  std::size_t head_ = 0;
};

}  // namespace eng::ui
