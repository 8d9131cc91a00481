/*
 * Tests where agents stand and where they are sent, on meshes baked on the spot rather than in a
 * running scene. check_navigation first gathers surfaces and walkers from every root and only then
 * matches each walker to a mesh, so a walker under one root can use a surface under another. A
 * behaviour counts as a walker when goals_of finds it a goal and its object has a NavMeshAgent.
 * Each goal is then tested for lying on that mesh and for a complete path from the walker.
 * register_nav_checks passes the findings on as scene faults.
 */
#include "game/player/nav_checks.hpp"

#include "engine/nav/nav.hpp"
#include "engine/scene/check.hpp"
#include "game/action/watchers.hpp"
#include "game/player/path_followers.hpp"

#include <fmt/format.h>

#include <memory>

namespace game {

namespace {

// Closer than this to the mesh a point can be walked to (a patrol leg ends
// within 0.5 of its point).
constexpr float kOnMesh = 0.5f;
constexpr float kStartReach = 2.0f;  // an agent is placed on the mesh from this far

// The places a walker is sent to, with the fields that hold them.
struct Goal {
  std::string field;
  const eng::Transform* point;
};

// Appends the goals that are set on one behaviour, and nothing for a type outside these four;
// check_navigation relies on that to tell walkers from other behaviours. Null list entries are
// skipped but still counted, so points {A, null, B} gives the fields points[0] and points[2].
void goals_of(const eng::Component& c, std::vector<Goal>& out) {
  const auto each = [&](const char* name, const std::vector<eng::Ref<eng::Transform>>& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (const eng::Transform* t = list[i].get()) out.push_back({fmt::format("{}[{}]", name, i), t});
  };
  if (auto* m = dynamic_cast<const NM_MoveToDes*>(&c)) {
    if (m->goal.get()) out.push_back({"goal", m->goal.get()});
  } else if (auto* n = dynamic_cast<const navmesh*>(&c)) {
    if (n->desti.get()) out.push_back({"desti", n->desti.get()});
  } else if (auto* w = dynamic_cast<const NavigateToTarget*>(&c)) {
    each("targets", w->targets);
  } else if (auto* p = dynamic_cast<const PatrolRoute*>(&c)) {
    each("points", p->points);
  }
}

struct Surfaces {
  std::vector<const eng::NavMeshSurface*> list;
  std::vector<std::unique_ptr<eng::NavMeshSnapshot>> baked;  // made on first use, same order

  const eng::NavMeshSnapshot& at(std::size_t i) {
    if (!baked[i]) baked[i] = std::make_unique<eng::NavMeshSnapshot>(*list[i]);
    return *baked[i];
  }
  // The surface a walker at `start` stands on: one above it in the hierarchy
  // first (its level's), then any other.
  const eng::NavMeshSnapshot* under(const eng::GameObject& walker, const eng::Vec3& start) {
    // Pass 0 tries the surfaces on the walker's own object or its ancestors, pass 1 the rest, each
    // in list order. A surface is baked only when it is tried.
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < list.size(); ++i) {
        const eng::Transform& s = list[i]->transform();
        const bool above = &s == &walker.transform() || walker.transform().is_child_of(s);
        if (above != (pass == 0)) continue;
        eng::Vec3 hit;
        if (at(i).sample_position(start, kStartReach, hit)) return &at(i);
      }
    return nullptr;
  }
};

}  // namespace

std::vector<NavFinding> check_navigation(const std::vector<eng::GameObject*>& roots) {
  std::vector<NavFinding> out;
  Surfaces surfaces;
  std::vector<eng::Behaviour*> walkers;
  for (const eng::GameObject* root : roots) {
    std::vector<eng::NavMeshSurface*> found;
    root->get_components_in_children(found, true);
    surfaces.list.insert(surfaces.list.end(), found.begin(), found.end());
    std::vector<eng::Behaviour*> behaviours;
    root->get_components_in_children(behaviours, true);
    for (eng::Behaviour* b : behaviours) {
      std::vector<Goal> goals;
      goals_of(*b, goals);
      if (!goals.empty() && b->get_component<eng::NavMeshAgent>()) walkers.push_back(b);
    }
  }
  // at() indexes baked by position in list, so this has to wait until the list is complete. A null
  // entry means not baked yet.
  surfaces.baked.resize(surfaces.list.size());
  for (eng::Behaviour* w : walkers) {
    const eng::GameObject& o = w->game_object();
    const eng::Vec3 start = o.transform().position();
    const eng::NavMeshSnapshot* mesh = surfaces.under(o, start);
    // With no mesh to start from, the goals cannot be judged, so the walker gets this one finding
    // with an empty field.
    if (!mesh) {
      out.push_back({w, "",
                     surfaces.list.empty()
                         ? fmt::format("'{}' walks on a navigation mesh, but the scene has no NavMeshSurface", o.name)
                         : fmt::format("'{}' stands off the navigation mesh (nothing walkable within {} m)", o.name,
                                       kStartReach)});
      continue;
    }
    std::vector<Goal> goals;
    goals_of(*w, goals);
    for (const Goal& g : goals) {
      const eng::Vec3 p = g.point->position();
      eng::Vec3 hit;
      if (!mesh->sample_position(p, kOnMesh, hit)) {
        out.push_back({w, g.field,
                       fmt::format("'{}' is off the navigation mesh (nothing walkable within {} m)",
                                   g.point->game_object().name, kOnMesh)});
        continue;
      }
      eng::NavMeshPath path;
      // A partial path counts as unreachable: the goal may lie on the mesh, yet on a part of it
      // the walker cannot get to.
      if (!mesh->calculate_path(start, p, path) || path.status != eng::NavPathStatus::Complete)
        out.push_back({w, g.field,
                       fmt::format("'{}' cannot be reached from where '{}' starts", g.point->game_object().name,
                                   o.name)});
    }
  }
  return out;
}

void register_nav_checks() {
  static bool added = false;
  if (added) return;
  added = true;
  eng::add_scene_check([](eng::BuiltScene& scene) {
    for (const NavFinding& f : check_navigation(scene.roots())) scene.fault(*f.component, f.field, f.message);
  });
}

}  // namespace game
