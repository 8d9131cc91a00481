#include "engine/render/particles.hpp"

#include <limits>
#include <vector>

namespace eng {

double ParticleSystem::now() const { return world().time().time; }

template <typename F>
void ParticleSystem::each(bool with_children, F&& fn) {
  fn(*this);
  if (!with_children) return;
  // Child systems, depth first; no list is built.
  struct Walk {
    static void run(Transform& t, F& f) {
      for (Transform* c : t.children()) {
        for (Component* comp : c->game_object().components())
          if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) f(*ps);
        run(*c, f);
      }
    }
  };
  Walk::run(transform(), fn);
}

void ParticleSystem::play(bool with_children) {
  each(with_children, [](ParticleSystem& ps) {
    const double t = ps.now();
    if (ps.paused_) {
      ps.started_ += t - ps.paused_at_;
      if (ps.stopped_at_ >= 0.0) ps.stopped_at_ += t - ps.paused_at_;
      ps.paused_ = false;
      return;
    }
    if (ps.is_playing()) return;
    ps.played_ = true;
    ps.started_ = t;
    ps.stopped_at_ = -1.0;
  });
}

void ParticleSystem::stop(bool with_children) {
  each(with_children, [](ParticleSystem& ps) {
    if (!ps.played_) return;
    if (ps.paused_) {
      ps.paused_ = false;
      ps.played_ = false;  // a paused system stops at once
      return;
    }
    if (ps.stopped_at_ < 0.0) ps.stopped_at_ = ps.now();
  });
}

void ParticleSystem::stop_and_clear(bool with_children) {
  each(with_children, [](ParticleSystem& ps) {
    ps.played_ = false;
    ps.paused_ = false;
    ps.stopped_at_ = -1.0;
  });
}

void ParticleSystem::pause(bool with_children) {
  each(with_children, [](ParticleSystem& ps) {
    if (!ps.played_ || ps.paused_) return;
    ps.paused_ = true;
    ps.paused_at_ = ps.now();
  });
}

void ParticleSystem::clear(bool with_children) {
  each(with_children, [](ParticleSystem& ps) {
    // Particles already out vanish; a system still emitting goes on.
    if (ps.played_ && !ps.is_playing() && !ps.paused_) ps.played_ = false;
  });
}

float ParticleSystem::total_duration() const {
  if (loop) return std::numeric_limits<float>::infinity();
  return startDelay + duration + startLifetime;
}

bool ParticleSystem::is_playing() const {
  if (!played_ || paused_ || stopped_at_ >= 0.0) return false;
  if (loop) return true;
  const double elapsed = (now() - started_) * simulationSpeed;
  return elapsed < static_cast<double>(startDelay + duration);
}

bool ParticleSystem::alive_self() const {
  if (!played_) return false;
  if (paused_) return true;
  const double speed = simulationSpeed;
  const double elapsed = (now() - started_) * speed;
  double emit_end = loop ? std::numeric_limits<double>::infinity() : static_cast<double>(startDelay + duration);
  if (stopped_at_ >= 0.0) emit_end = std::min(emit_end, (stopped_at_ - started_) * speed);
  return elapsed < emit_end + static_cast<double>(startLifetime);
}

bool ParticleSystem::is_alive(bool with_children) const {
  if (alive_self()) return true;
  if (!with_children) return false;
  struct Walk {
    static bool run(const Transform& t) {
      for (const Transform* c : t.children()) {
        for (const Component* comp : c->game_object().components())
          if (auto* ps = dynamic_cast<const ParticleSystem*>(comp); ps && ps->alive_self()) return true;
        if (run(*c)) return true;
      }
      return false;
    }
  };
  return Walk::run(transform());
}

float ParticleSystem::time() const {
  if (!played_) return 0.0f;
  const double end = paused_ ? paused_at_ : (stopped_at_ >= 0.0 ? stopped_at_ : now());
  double elapsed = (end - started_) * simulationSpeed - startDelay;
  if (elapsed < 0.0) return 0.0f;
  if (loop && duration > 0.0f) return static_cast<float>(std::fmod(elapsed, static_cast<double>(duration)));
  return static_cast<float>(std::min(elapsed, static_cast<double>(duration)));
}

void ParticleSystem::on_enable() {
  if (playOnAwake) play(false);
}

void ParticleSystem::on_disable() { stop_and_clear(false); }

void ParticleSystem::reflect(Reflector<ParticleSystem>& r) {
  r.field<&ParticleSystem::duration>("duration")
      .field<&ParticleSystem::loop>("loop")
      .field<&ParticleSystem::playOnAwake>("playOnAwake")
      .field<&ParticleSystem::startDelay>("startDelay")
      .field<&ParticleSystem::startLifetime>("startLifetime")
      .field<&ParticleSystem::startSpeed>("startSpeed")
      .field<&ParticleSystem::startSize>("startSize")
      .field<&ParticleSystem::startRotation>("startRotation")
      .field<&ParticleSystem::startColor>("startColor")
      .field<&ParticleSystem::simulationSpeed>("simulationSpeed")
      .field<&ParticleSystem::maxParticles>("maxParticles");
  r.op_fn("Play", ArgKind::None, [](Component& c, const OpArg&) { static_cast<ParticleSystem&>(c).play(); });
  r.op_fn("Stop", ArgKind::None, [](Component& c, const OpArg&) { static_cast<ParticleSystem&>(c).stop(); });
  r.op_fn("Pause", ArgKind::None, [](Component& c, const OpArg&) { static_cast<ParticleSystem&>(c).pause(); });
  r.op_fn("Clear", ArgKind::None, [](Component& c, const OpArg&) { static_cast<ParticleSystem&>(c).clear(); });
}

}  // namespace eng
