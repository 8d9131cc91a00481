// Particle systems. Headless there are no particles to draw; the system keeps
// its play state on the world's scaled clock, which is what behaviours read:
// playing, stopped, alive (emitting, or particles left after it stopped) and
// its timing fields.
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"

namespace eng {

class ParticleSystem final : public Behaviour {
 public:
  // Designer fields (main module).
  float duration = 5.0f;       // seconds of one emission cycle
  bool loop = true;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  float startLifetime = 5.0f;  // how long each particle lives
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  float startRotation = 0.0f;  // degrees
  Color startColor{1, 1, 1, 1};
  float simulationSpeed = 1.0f;
  int maxParticles = 1000;

  // Starts (or continues after a pause); with `with_children` the systems of
  // child objects too.
  void play(bool with_children = true);
  // Stops emitting; particles already out live their lifetime.
  void stop(bool with_children = true);
  // Stops and removes every particle at once.
  void stop_and_clear(bool with_children = true);
  void pause(bool with_children = true);
  void clear(bool with_children = true);

  // Emitting now.
  bool is_playing() const;
  bool is_paused() const { return paused_; }
  bool is_stopped() const { return !is_alive() && !paused_; }
  // Emitting, or particles still alive after it stopped.
  bool is_alive(bool with_children = true) const;
  // Seconds into the current cycle run.
  float time() const;
  // The total time from play until the last particle dies (infinite for loops).
  float total_duration() const;

  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<ParticleSystem>& r);

 private:
  double now() const;
  bool alive_self() const;
  template <typename F> void each(bool with_children, F&& fn);
  bool played_ = false;      // play() was called and neither stop nor clear since
  bool paused_ = false;
  double started_ = 0.0;     // world time the current run started (shifted by pauses)
  double paused_at_ = 0.0;
  double stopped_at_ = -1.0; // world time emission stopped; particles fade after it
};

}  // namespace eng
