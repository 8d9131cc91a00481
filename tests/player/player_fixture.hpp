// A world for the player, vehicle and camera behaviours: the engine's services
// installed as the game installs them (eng::install_engine), input with a live
// source (keys, pointer, wheel), the class registry, and helpers that take an
// object into and out of a trigger volume through the real physics step.
#pragma once

#include "engine/platform/runtime.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/physics_helpers.hpp"
#include "tests/support/recording_launcher.hpp"

#include <cmath>
#include <string>

namespace test {

class PlayerFixture : public WorldFixture {
 protected:
  PlayerFixture() {
    game::register_all_classes();
    eng::EngineSetup setup;
    setup.launcher = std::make_unique<RecordingLauncher>();
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    input = &engine.input;
    live = &input->add_source<eng::LiveInputSource>();
    physics = &engine.physics;
  }

  eng::TouchControls& tc() { return input->controls(); }
  // A virtual axis of the touch-controls layer, registered and set now.
  void set_axis(const std::string& name, float value) {
    eng::ControlId id = tc().find(name);
    if (!id.valid() || !tc().axis_registered(id)) id = tc().register_axis(name);
    tc().set_axis(id, value);
  }

  // An object with a tag (and a small box collider to visit volumes with).
  eng::GameObject* visitor(const std::string& name, const std::string& tag) {
    eng::GameObject* o = make(name);
    o->set_tag(tag);
    visitor_collider(*o);
    return o;
  }
  // A trigger box of 2 x 2 x 2 at `at`.
  eng::GameObject* volume(const std::string& name, const eng::Vec3& at = eng::Vec3(0.0f)) {
    eng::GameObject* o = make(name);
    o->transform().set_position(at);
    make_trigger_volume(*o);
    return o;
  }
  int enter(eng::GameObject& who, eng::GameObject& where) { return enter_trigger(world, who, where); }
  int leave(eng::GameObject& who, eng::GameObject& where) { return leave_trigger(world, who, where); }

  // A dynamic body without gravity (the vehicle stand-in's kind of body).
  eng::Rigidbody* body_on(eng::GameObject& o) {
    auto* rb = o.add_component<eng::Rigidbody>();
    rb->use_gravity = false;
    return rb;
  }
  eng::Animator& animator_on(eng::GameObject& o) {
    if (auto* a = o.get_component<eng::Animator>()) return *a;
    return *o.add_component<eng::Animator>();
  }
  // Whether a trigger has been set (and not yet used) on an animator.
  static bool trigger_set(const eng::Animator& a, const char* name) { return a.get_bool(name); }

  double now() const { return world.time().time; }
  static bool near(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-3f) { return glm::length(a - b) < eps; }

  eng::Input* input = nullptr;
  eng::LiveInputSource* live = nullptr;
  eng::PhysicsWorld* physics = nullptr;
};

}  // namespace test
