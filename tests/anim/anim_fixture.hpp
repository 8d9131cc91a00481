// Animator tests: a world with the animation system and a small controller builder.
#pragma once

#include "engine/anim/anim.hpp"
#include "tests/support/fixture.hpp"

#include <memory>
#include <string>
#include <vector>

namespace test {

// Builds controller data in a few lines.
struct ControllerBuilder {
  // Open to tests that set fields the builder has no call for, such as blendX or a state's clip.
  // Do that before build() takes it away.
  std::unique_ptr<eng::AnimatorController> c = std::make_unique<eng::AnimatorController>();
  explicit ControllerBuilder(std::string name = "Test") {
    c->name = std::move(name);
    // The first layer exists from the start, so state() and transition() can write to
    // layers.back() without a layer() call.
    c->layers.emplace_back();
  }
  ControllerBuilder& param(const std::string& name, eng::AnimatorParameterType t, float f = 0, int i = 0, bool b = false) {
    c->parameters.push_back({name, t, f, i, b});
    return *this;
  }
  ControllerBuilder& trigger(const std::string& name) { return param(name, eng::AnimatorParameterType::Trigger); }
  ControllerBuilder& boolean(const std::string& name, bool def = false) {
    return param(name, eng::AnimatorParameterType::Bool, 0, 0, def);
  }
  ControllerBuilder& real(const std::string& name, float def = 0) { return param(name, eng::AnimatorParameterType::Float, def); }
  ControllerBuilder& integer(const std::string& name, int def = 0) { return param(name, eng::AnimatorParameterType::Int, 0, def); }
  // Later state(), event() and transition() calls go to this new layer; there is no way back to an
  // earlier one.
  ControllerBuilder& layer(const std::string& name, float weight = 1) {
    c->layers.emplace_back();
    c->layers.back().name = name;
    c->layers.back().weight = weight;
    return *this;
  }
  ControllerBuilder& state(const std::string& name, float length, bool loop = false, float speed = 1) {
    eng::AnimatorStateData s;
    s.name = name;
    s.length = length;
    s.loop = loop;
    s.speed = speed;
    c->layers.back().states.push_back(std::move(s));
    return *this;
  }
  // Attaches to the state added last on the current layer, so a state() call must come first.
  ControllerBuilder& event(float time, const std::string& op, int i = 0, float f = 0, const std::string& s = {}) {
    c->layers.back().states.back().events.push_back({time, op, i, f, s});
    return *this;
  }
  // The duration is a share of the source state's length unless `fixed` makes it seconds.
  // exit_time counts only when `exit` is set, and 1 means the state's end.
  ControllerBuilder& transition(const std::string& from, const std::string& to,
                                std::vector<eng::TransitionCondition> conds = {}, float duration = 0,
                                bool exit = false, float exit_time = 1, bool fixed = false) {
    eng::AnimatorTransition t;
    t.from = from;
    t.to = to;
    t.conditions = std::move(conds);
    t.duration = duration;
    t.hasExitTime = exit;
    t.exitTime = exit_time;
    t.fixedDuration = fixed;
    c->layers.back().transitions.push_back(std::move(t));
    return *this;
  }
  // Moves the controller out and leaves c null, so a builder can be built once and not used
  // afterwards.
  std::unique_ptr<eng::AnimatorController> build() { return std::move(c); }
};

// The defaults suit a trigger or a bool that must be set; number conditions pass their own mode
// and threshold.
inline eng::TransitionCondition when(const std::string& p, eng::ConditionMode m = eng::ConditionMode::If, float threshold = 0) {
  return {p, m, threshold};
}

class AnimFixture : public WorldFixture {
 protected:
  AnimFixture() {
    // Done before a test can add an Animator or look up the anim classes in the registry.
    eng::register_anim_classes();
    world.add_service<eng::AnimationSystem>(world);
  }
  // An animator on a new object running `controller` (kept by the fixture).
  eng::Animator* animated(std::unique_ptr<eng::AnimatorController> controller, const std::string& name = "figure") {
    auto* a = make(name)->add_component<eng::Animator>();
    // A null controller is allowed and leaves the animator without one, for tests of that case.
    if (controller) {
      // The raw pointer stays valid after the move below, since moving a unique_ptr leaves its
      // object in place.
      a->set_controller(controller.get());
      controllers.push_back(std::move(controller));
    }
    return a;
  }
  // During a fade this is still the state being left; next_state() gives the one coming in.
  std::string current(const eng::Animator& a, int layer = 0) const {
    return std::string(a.current_state(layer).name);
  }
  std::vector<std::unique_ptr<eng::AnimatorController>> controllers;
};

}  // namespace test
