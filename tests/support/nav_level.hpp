// The level-flow test scene with a navigation service and a flat 40 m floor
// baked under it, for the walkers and watchers.
#pragma once

#include "engine/nav/nav.hpp"
#include "tests/level/level_fixture.hpp"

namespace test {

class NavLevelFixture : public LevelFlowFixture {
 protected:
  NavLevelFixture() { nav = &world.add_service<eng::NavMeshSystem>(world); }

  // The floor and its surface (baked at the next frame).
  void floor(float size = 40.0f) {
    eng::GameObject* o = make("Floor");
    auto* c = o->add_component<eng::MeshCollider>();
    c->source = eng::MeshSource::Plane;
    c->size = {size, 0.0f, size};
    o->add_component<eng::NavMeshSurface>();
  }
  eng::Transform* point(const std::string& name, const eng::Vec3& at) {
    eng::GameObject* o = make(name);
    o->transform().set_position(at);
    return &o->transform();
  }
  // A walker with an agent and an animator, standing at `at`.
  eng::GameObject* walker(const std::string& name, const eng::Vec3& at) {
    eng::GameObject* o = make(name);
    o->transform().set_position(at);
    o->add_component<eng::NavMeshAgent>();
    o->add_component<eng::Animator>();
    return o;
  }
  float distance(const eng::GameObject* o, const eng::Vec3& p) const {
    return eng::math::distance(o->transform().position(), p);
  }

  eng::NavMeshSystem* nav = nullptr;
};

}  // namespace test
