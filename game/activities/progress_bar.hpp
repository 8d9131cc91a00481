// The progress bar of a tap, chase, smash, scan or health activity: an
// on-screen image whose fill amount (0 to 1, the image clamps it) is the
// activity's state.
//
// - A tap or hit adds a fixed amount plus one hundredth of the frame's game
//   time (a physics callback counts its physics step); a drain subtracts the
//   same every frame. Some bars count another fraction of the step: the
//   divisor is part of the step.
// - A pause holds the bar: while the time scale is 0 neither a tap nor a
//   drain moves it (a drain's fixed amount would otherwise empty a paused bar).
// - Crossing the threshold ends the activity once: `crossed` is true in the
//   first frame the fill is above it, and never again.
//
//   ProgressBar bar_{0.95f};
//   void smash() { bar_.add(*Mask, *this, {0.05f}); }
//   void update() { if (bar_.crossed(*Mask)) open_the_door(); }
#pragma once

#include "engine/ui/graphic.hpp"
#include "game/activities/outcome.hpp"

namespace game {

// How far one tap, hit or drained frame moves a bar: `amount` plus the
// frame's game time divided by `divisor`.
struct BarStep {
  float amount = 0.0f;
  float divisor = 100.0f;
};

class ProgressBar {
 public:
  explicit ProgressBar(float threshold) : threshold_(threshold) {}

  // A tap, a hit or a step spent filling, by the behaviour `by` (its clock).
  // A bar without a threshold uses these alone.
  static void add(eng::ui::Image& bar, const eng::Behaviour& by, BarStep step) { move(bar, by, step, 1.0f); }
  // One frame of draining.
  static void drain(eng::ui::Image& bar, const eng::Behaviour& by, BarStep step) { move(bar, by, step, -1.0f); }

  // Whether the fill is above the threshold now.
  bool full(const eng::ui::Image& bar) const { return bar.fill_amount() > threshold_; }
  // True in the first frame the fill is above the threshold, false ever after.
  bool crossed(const eng::ui::Image& bar) { return crossed_.first(full(bar)); }
  bool done() const { return crossed_.reported(); }
  float threshold() const { return threshold_; }

 private:
  static void move(eng::ui::Image& bar, const eng::Behaviour& by, BarStep step, float sign);
  float threshold_;
  Outcome crossed_;
};

}  // namespace game
