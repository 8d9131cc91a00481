// Physics helpers for behaviour tests: a physics service on the fixture's
// world, trigger volumes, and one object entering and leaving another's
// volume through the real physics step (so the behaviours under test get
// their trigger events exactly as in play).
#pragma once

#include "engine/core/world.hpp"
#include "engine/physics/physics.hpp"

#include <gtest/gtest.h>

#include <string>

namespace test {

// The world's physics service, added when missing.
inline eng::PhysicsWorld& physics_of(eng::World& world) {
  if (auto* p = world.service<eng::PhysicsWorld>()) return *p;
  return world.add_service<eng::PhysicsWorld>(world);
}

// A trigger box on `object` (made a trigger when it already has a collider).
inline eng::Collider& make_trigger_volume(eng::GameObject& object, const eng::Vec3& size = eng::Vec3(2.0f)) {
  if (auto* c = object.get_component<eng::Collider>()) {
    c->is_trigger = true;
    return *c;
  }
  auto* box = object.add_component<eng::BoxCollider>();
  box->size = size;
  box->is_trigger = true;
  return *box;
}

// The collider that takes `visitor` through volumes: its own, or a small box.
inline eng::Collider& visitor_collider(eng::GameObject& visitor) {
  if (auto* c = visitor.get_component<eng::Collider>()) return *c;
  auto* box = visitor.add_component<eng::BoxCollider>();
  box->size = eng::Vec3(0.5f);
  return *box;
}

// Places `visitor` at the centre of `volume`'s trigger and steps frames until
// the physics step has delivered the enter (at most `max_frames`). A volume
// (or visitor) destroyed by what the enter set off counts as entered. Returns
// the frames stepped, or -1 when the enter never came.
inline int enter_trigger(eng::World& world, eng::GameObject& visitor, eng::GameObject& volume, int max_frames = 10) {
  eng::PhysicsWorld& physics = physics_of(world);
  eng::Ref<eng::Collider> v = &visitor_collider(visitor);
  eng::Ref<eng::Collider> t = &make_trigger_volume(volume);
  const std::string who = visitor.name, where = volume.name;
  physics.sync_transforms();
  visitor.transform().set_position(t->bounds().center);
  for (int frame = 1; frame <= max_frames; ++frame) {
    world.step();
    if (!v || !t || physics.touching(*v, *t)) return frame;
  }
  ADD_FAILURE() << "'" << who << "' did not enter the trigger of '" << where << "'";
  return -1;
}

// Moves `visitor` well above `volume`'s trigger and steps frames until the
// exit has been delivered. Returns the frames stepped, or -1.
inline int leave_trigger(eng::World& world, eng::GameObject& visitor, eng::GameObject& volume, int max_frames = 10) {
  eng::PhysicsWorld& physics = physics_of(world);
  eng::Ref<eng::Collider> v = &visitor_collider(visitor);
  eng::Ref<eng::Collider> t = &make_trigger_volume(volume);
  const std::string who = visitor.name, where = volume.name;
  physics.sync_transforms();
  eng::Bounds b = t->bounds();
  eng::Bounds vb = v->bounds();
  visitor.transform().set_position(b.center + eng::Vec3(0.0f, b.extents.y + vb.size().y + 1.0f, 0.0f));
  for (int frame = 1; frame <= max_frames; ++frame) {
    world.step();
    if (!v || !t || !physics.touching(*v, *t)) return frame;
  }
  ADD_FAILURE() << "'" << who << "' did not leave the trigger of '" << where << "'";
  return -1;
}

}  // namespace test
