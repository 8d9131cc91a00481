// Camera effects: the drunk view (a wobbling, swaying picture), switched on
// and off for the world. Headless it is a switch and a wobble the front end
// applies to the main camera's view. The world's owner adds it
// (world.add_service<eng::CameraEffects>(world)); behaviours switch it.
#pragma once

#include "engine/core/world.hpp"

namespace eng {

class CameraEffects final : public Service {
 public:
  explicit CameraEffects(World& world) : world_(world) {}
  bool drunk() const { return drunk_; }
  void set_drunk(bool on);
  void drunk_on() { set_drunk(true); }
  void drunk_off() { set_drunk(false); }
  float strength = 1.0f;  // 1: the full effect
  // Roll (degrees) and sway (view offset, units) of the view now; zero when off.
  float wobble_roll() const;
  float wobble_sway() const;

 private:
  World& world_;
  bool drunk_ = false;
  double since_ = 0.0;
};

}  // namespace eng
