// The navigation service: surfaces and their bakes, agents on DetourCrowd.
#include "engine/nav/src/internal.hpp"

#include "engine/core/log.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <cstring>

namespace eng {

using namespace nav_detail;

namespace {

constexpr std::size_t kCacheEntries = 8;
constexpr int kFirstCapacity = 32;
// Closer than this to its destination, an agent has arrived.
constexpr float kArriveDistance = 0.05f;
// Moves of an agent's object by code longer than this place it afresh
// instead of sliding it along the mesh.
constexpr float kSlideReach = 1.0f;
// Slack on the world clock when a crowd step comes due (as the fixed steps have).
constexpr double kStepTolerance = 1e-7;

float flat_distance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool at_rest(const dtCrowdAgent& ag) {
  for (int i = 0; i < 3; ++i)
    if (ag.vel[i] != 0.0f || ag.nvel[i] != 0.0f || ag.dvel[i] != 0.0f) return false;
  return true;
}

bool pending_state(unsigned char s) {
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The agent's fields that Detour holds a copy of.
void params_key(const NavMeshAgent& a, float (&k)[5]) {
  k[0] = a.speed;
  k[1] = a.acceleration;
  k[2] = a.radius;
  k[3] = a.height;
  k[4] = a.obstacleAvoidance ? 1.0f : 0.0f;
}

// `avoid`: whether the agent plans around others this frame (it has
// obstacle avoidance and others are near it).
dtCrowdAgentParams params_of(const NavMeshAgent& a, bool avoid) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof p);
  p.radius = std::max(0.01f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (avoid) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 2.0f;
  return p;
}

}  // namespace

namespace nav_detail {

struct SystemImpl {
  explicit SystemImpl(NavMeshSystem& s) : sys(s) {}
  NavMeshSystem& sys;
  std::vector<NavMeshSurface*> surfaces;  // enabled
  std::vector<NavMeshAgent*> agents;      // enabled; an agent's slot_ is its index
  struct CacheEntry {
    std::uint64_t hash;
    std::shared_ptr<const BakedMesh> mesh;
  };
  std::vector<CacheEntry> cache;  // most recent last
  BakeInput input;
  NavStats stats;
  bool any_pending = false;
  double stepped_to = 0.0;  // world time of the crowds' last step

  std::shared_ptr<const BakedMesh> cached(std::uint64_t hash) {
    for (std::size_t i = 0; i < cache.size(); ++i)
      if (cache[i].hash == hash) {
        CacheEntry e = std::move(cache[i]);
        cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(i));
        cache.push_back(std::move(e));
        return cache.back().mesh;
      }
    return nullptr;
  }
  void remember(std::uint64_t hash, std::shared_ptr<const BakedMesh> mesh) {
    if (cache.size() >= kCacheEntries) cache.erase(cache.begin());
    cache.push_back({hash, std::move(mesh)});
  }

  static Vec3 lift_of(const NavMeshSurface& s) { return s.runtime_->lift(); }
  static const dtCrowdAgent* crowd_agent(const NavMeshAgent& a) {
    return a.surface_ ? a.surface_->runtime_->crowd->getAgent(a.crowd_index_) : nullptr;
  }
  static dtCrowdAgent* edit(NavMeshAgent& a) { return a.surface_->runtime_->crowd->getEditableAgent(a.crowd_index_); }

  static dtPolyRef nearest(const NavMeshSurface& s, const Vec3& p, const Vec3& reach, Vec3& out) {
    return s.runtime_->nearest(p, reach, out);
  }

  bool build(NavMeshSurface& s) {
    s.pending_ = false;
    const BakeSettings settings = settings_of(s);
    gather(sys.world(), s, input);
    const std::uint64_t hash = hash_input(settings, input);
    std::shared_ptr<const BakedMesh> mesh = cached(hash);
    s.last_cached_ = mesh != nullptr;
    if (mesh) {
      ++stats.cache_hits;
    } else {
      mesh = bake(settings, input);
      ++stats.bakes;
      if (mesh) remember(hash, mesh);
    }
    s.hash_ = hash;
    // Agents on the surface are placed afresh on the new mesh.
    for (NavMeshAgent* a : agents)
      if (a->surface_ == &s) detach(*a);
    s.runtime_.reset();
    if (!mesh) {
      Log::warning("NavMeshSurface on '{}': nothing walkable to bake ({} triangles)", s.game_object().path(),
                   input.tris.size() / 3);
      return false;
    }
    make_runtime(s, std::move(mesh), kFirstCapacity, settings.radius);
    // Agents that found no mesh so far try again.
    for (NavMeshAgent* a : agents) a->cannot_move_ = false;
    return true;
  }

  void make_runtime(NavMeshSurface& s, std::shared_ptr<const BakedMesh> mesh, int capacity, float max_radius) {
    auto rt = std::make_unique<SurfaceRuntime>(std::move(mesh));
    rt->crowd = dtAllocCrowd();
    rt->capacity = capacity;
    rt->max_radius = std::max(0.1f, max_radius);
    rt->crowd->init(capacity, rt->max_radius, rt->baked->mesh);
    rt->seen.assign(static_cast<std::size_t>(capacity), 0);
    rt->crowd->getEditableFilter(0)->setIncludeFlags(kWalkFlag);
    dtObstacleAvoidanceParams oa;
    std::memcpy(&oa, rt->crowd->getObstacleAvoidanceParams(0), sizeof oa);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    rt->crowd->setObstacleAvoidanceParams(0, &oa);
    s.runtime_ = std::move(rt);
  }

  // A larger crowd (more agents, or a wider one than it was made for): every
  // agent on it is placed afresh.
  void grow(NavMeshSurface& s, float radius) {
    SurfaceRuntime& old = *s.runtime_;
    const int capacity = old.capacity * 2;
    const float max_radius = std::max(old.max_radius, radius);
    for (NavMeshAgent* a : agents)
      if (a->surface_ == &s) detach(*a);
    make_runtime(s, old.baked, capacity, max_radius);
    for (NavMeshAgent* a : agents)
      if (!a->surface_) attach(*a);
  }

  void bake_pending() {
    if (!any_pending) return;
    any_pending = false;
    for (std::size_t i = 0; i < surfaces.size(); ++i)
      if (surfaces[i]->pending_) build(*surfaces[i]);
  }

  void detach(NavMeshAgent& a) {
    if (!a.surface_) return;
    a.surface_->runtime_->crowd->removeAgent(a.crowd_index_);
    a.surface_ = nullptr;
    a.crowd_index_ = -1;
    a.held_ = false;
    if (a.has_target_) a.wants_target_ = true;
    a.has_target_ = false;
  }

  // The object's placement for a mesh point.
  Vec3 placement(const NavMeshAgent& a, const Vec3& mesh_point) const {
    return mesh_point - lift_of(*a.surface_) + Vec3(0.0f, a.baseOffset, 0.0f);
  }

  // Places the object and remembers it as written (what a later move by code
  // is told apart from).
  static void place(NavMeshAgent& a, const Vec3& p) {
    Transform& t = a.transform();
    t.set_position(p);
    a.written_ = t.position();
    a.written_version_ = t.version();
  }

  // Puts the object at a mesh point at once, with nothing left to show
  // between steps.
  void write(NavMeshAgent& a, const Vec3& mesh_point) {
    place(a, placement(a, mesh_point));
    a.step_from_ = a.step_to_ = a.written_;
    a.ahead_ = 0.0f;
  }

  // A stop asked by code: the agent stays where it is seen (carried on from
  // its last step) rather than going back to where that step left it.
  void hold_where_seen(NavMeshAgent& a) {
    if (a.step_from_ == a.step_to_) return;
    SurfaceRuntime& rt = *a.surface_->runtime_;
    dtCrowdAgent* ag = edit(a);
    const Vec3 seen = a.written_ - Vec3(0.0f, a.baseOffset, 0.0f) + lift_of(*a.surface_);
    ag->corridor.movePosition(f3(seen), rt.query, &rt.filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
    a.step_from_ = a.step_to_ = a.written_;
    a.ahead_ = 0.0f;
  }

  // Puts the agent on the surface whose mesh is nearest its object.
  void attach(NavMeshAgent& a) {
    if (a.surface_ || a.cannot_move_) return;
    bake_pending();
    const Vec3 feet = a.transform().position() - Vec3(0.0f, a.baseOffset, 0.0f);
    NavMeshSurface* best = nullptr;
    Vec3 best_point(0.0f);
    float best_d = INFINITY;
    for (NavMeshSurface* s : surfaces) {
      if (!s->runtime_) continue;
      Vec3 p;
      const Vec3 reach(kSnapReach, std::max(kSnapReach, a.height), kSnapReach);
      if (!nearest(*s, feet + lift_of(*s), reach, p)) continue;
      const float d = math::distance(p - lift_of(*s), feet);
      if (d < best_d) best = s, best_point = p, best_d = d;
    }
    if (!best) {
      a.cannot_move_ = true;
      warn(a, fmt::format("is not on a navigation mesh (nothing walkable within {} m); it cannot move", kSnapReach));
      return;
    }
    SurfaceRuntime& rt = *best->runtime_;
    const Vec3 floor = best_point - lift_of(*best);
    if (flat_distance(floor, feet) > kArriveDistance || std::fabs(floor.y - feet.y) > best->agentClimb + best->cellHeight)
      warn(a, fmt::format("was {:.2f} m off the navigation mesh; placed on the nearest polygon", best_d));
    if (a.radius > rt.max_radius || rt.crowd->getAgentCount() <= count_on(*best)) {
      grow(*best, a.radius);
      if (a.surface_) return;  // grow placed it
    }
    a.avoiding_ = false;  // nobody is near it until the crowd's next look around
    a.settled_ = false;
    const dtCrowdAgentParams p = params_of(a, false);
    const int idx = rt.crowd->addAgent(f3(best_point), &p);
    if (idx < 0) return;
    a.surface_ = best;
    a.crowd_index_ = idx;
    params_key(a, a.params_key_);
    write(a, best_point);
    if (a.wants_target_) request(a);
  }

  int count_on(const NavMeshSurface& s) const {
    int n = 0;
    for (const NavMeshAgent* a : agents) n += a->surface_ == &s ? 1 : 0;
    return n;
  }

  void warn(NavMeshAgent& a, const std::string& what) {
    if (a.warned_) return;
    a.warned_ = true;
    Log::warning("NavMeshAgent on '{}' {}", a.game_object().path(), what);
  }

  // Sends an attached agent to its destination; false when nothing walkable
  // is near the destination.
  bool request(NavMeshAgent& a) {
    a.wants_target_ = false;
    a.arrived_ = false;
    a.held_ = false;
    Vec3 p;
    const dtPolyRef ref =
        nearest(*a.surface_, a.destination_ + lift_of(*a.surface_), Vec3(kSnapReach, 4.0f, kSnapReach), p);
    if (!ref) {
      a.has_target_ = false;
      return false;
    }
    a.target_ = p;
    a.has_target_ = true;
    if (a.stopped_) return true;  // goes when it is let go
    // Sent where it already stands (within its stopping distance, in the open):
    // it stays. Walking off and braking again would creep it onto the point,
    // a follower asked every frame most of all.
    if (within_stopping_distance(a, p)) {
      halt(a);
      hold_where_seen(a);
      a.arrived_ = true;
      a.held_ = true;
      a.held_at_ = v3(crowd_agent(a)->npos);
      a.held_stopping_ = a.stoppingDistance;
      return true;
    }
    a.surface_->runtime_->crowd->requestMoveTarget(a.crowd_index_, ref, f3(p));
    return true;
  }

  // Whether `target` (on the mesh) lies within the agent's stopping distance
  // along a straight, unobstructed line over the mesh.
  bool within_stopping_distance(const NavMeshAgent& a, const Vec3& target) const {
    const dtCrowdAgent* ag = crowd_agent(a);
    if (!ag || flat_distance(v3(ag->npos), target) > std::max(a.stoppingDistance, kArriveDistance)) return false;
    const SurfaceRuntime& rt = *a.surface_->runtime_;
    float t = 0.0f;
    float normal[3];
    dtPolyRef visited[16];
    int n = 0;
    const dtStatus st = rt.query->raycast(ag->corridor.getFirstPoly(), ag->npos, f3(target), &rt.filter, &t, normal,
                                          visited, &n, 16);
    return dtStatusSucceed(st) && t > 1.0f;  // FLT_MAX: nothing in the way
  }

  void halt(NavMeshAgent& a) {
    a.surface_->runtime_->crowd->resetMoveTarget(a.crowd_index_);
    dtCrowdAgent* ag = edit(a);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
  }

  // The object was moved by code: short moves slide along the mesh, long
  // ones place the agent afresh at the nearest polygon.
  void follow_object(NavMeshAgent& a) {
    if (a.transform().version() == a.written_version_) return;  // nothing moved it (nor an ancestor)
    const Vec3 pos = a.transform().position();
    a.written_version_ = a.transform().version();
    if (math::distance(pos, a.written_) < 1e-4f) return;
    a.settled_ = false;  // looks around afresh where it was put
    SurfaceRuntime& rt = *a.surface_->runtime_;
    dtCrowdAgent* ag = edit(a);
    const Vec3 want = pos - Vec3(0.0f, a.baseOffset, 0.0f) + lift_of(*a.surface_);
    bool ask_again = false;
    if (flat_distance(want, v3(ag->npos)) <= kSlideReach) {
      ag->corridor.movePosition(f3(want), rt.query, &rt.filter);
      dtVcopy(ag->npos, ag->corridor.getPos());
    } else {
      Vec3 p;
      const dtPolyRef ref = nearest(*a.surface_, want, Vec3(kSnapReach, std::max(kSnapReach, a.height), kSnapReach), p);
      if (!ref) {
        write(a, v3(ag->npos));  // nowhere to go: it stays on the mesh
        return;
      }
      ag->corridor.reset(ref, f3(p));
      ag->boundary.reset();
      dtVcopy(ag->npos, f3(p));
      dtVset(ag->vel, 0, 0, 0);
      ask_again = a.has_target_ && !a.arrived_ && !a.stopped_;
    }
    // Where the object was put is kept when it lies on the mesh; it is seen
    // there until the next step.
    a.written_ = pos;
    a.step_from_ = a.step_to_ = pos;
    a.ahead_ = 0.0f;
    if (flat_distance(v3(ag->npos), want) > 1e-3f) write(a, v3(ag->npos));
    if (ask_again) request(a);  // from where it now stands
  }

  // Whether every neighbour the agent found on its last update stands at
  // rest with nowhere to go, clear of it (agents pressed together are still
  // pushed apart by the crowd's update).
  static bool quiet_around(const SurfaceRuntime& rt, const dtCrowdAgent& ag) {
    for (int j = 0; j < ag.nneis; ++j) {
      const dtCrowdAgent* n = rt.crowd->getAgent(ag.neis[j].idx);
      if (!n || !n->active) continue;
      if (n->targetState != DT_CROWDAGENT_TARGET_NONE || !at_rest(*n)) return false;
      const float apart = ag.params.radius + n->params.radius;
      const float dx = ag.npos[0] - n->npos[0], dz = ag.npos[2] - n->npos[2];
      if (dx * dx + dz * dz <= apart * apart) return false;
    }
    return true;
  }

  // A frame: agents come onto the mesh and follow moves by code, the crowds
  // take the steps that came due on the world clock, and every agent's object
  // is placed for the time since the last step.
  void step(float dt) {
    for (NavMeshAgent* a : agents)
      if (!a->surface_) attach(*a);
    for (NavMeshAgent* a : agents)
      if (a->surface_) follow_object(*a);
    const double now = sys.world().time().time;
    const double step = NavMeshSystem::kCrowdStep;
    while (stepped_to + step <= now + kStepTolerance) {
      stepped_to += step;
      crowd_step(static_cast<float>(step));
    }
    const float since = static_cast<float>(std::clamp((now - stepped_to) / step, 0.0, 1.0));
    for (NavMeshAgent* a : agents)
      if (a->surface_) show(*a, since, dt);
  }

  void crowd_step(float dt) {
    if (agents.empty()) return;
    for (NavMeshAgent* a : agents) {
      if (!a->surface_) continue;
      float key[5] = {};
      params_key(*a, key);
      // Avoidance plans among the neighbours the crowd found around the agent
      // on its last update; with none near, the agent walks its way as
      // planned and its velocity sampling (most of a crowd's update) is spared.
      const bool avoid = a->obstacleAvoidance && crowd_agent(*a)->nneis > 0;
      if (std::memcmp(key, a->params_key_, sizeof key) != 0 || avoid != a->avoiding_) {
        std::memcpy(a->params_key_, key, sizeof key);
        a->avoiding_ = avoid;
        a->settled_ = false;
        const dtCrowdAgentParams p = params_of(*a, avoid);
        a->surface_->runtime_->crowd->updateAgentParameters(a->crowd_index_, &p);
      }
    }
    // An agent at rest with nobody going anywhere near it (its neighbours of
    // the last update all at rest too and clear of it, and it was on no
    // moving agent's list) has nothing to do on this update: it keeps out of
    // it, and comes back as soon as a moving agent counts it a neighbour, a
    // neighbour sets off, or it is given somewhere to go. Others still meet
    // it meanwhile.
    for (NavMeshAgent* a : agents) {
      a->parked_ = false;
      if (!a->surface_) continue;
      dtCrowdAgent* ag = edit(*a);
      const SurfaceRuntime& rt = *a->surface_->runtime_;
      if (a->settled_ && ag->state == DT_CROWDAGENT_STATE_WALKING && ag->targetState == DT_CROWDAGENT_TARGET_NONE &&
          !rt.seen[static_cast<std::size_t>(a->crowd_index_)] && at_rest(*ag) && quiet_around(rt, *ag)) {
        a->parked_ = true;
        ag->state = DT_CROWDAGENT_STATE_INVALID;
      }
    }
    for (NavMeshSurface* s : surfaces)
      if (s->runtime_) s->runtime_->crowd->update(dt, nullptr);
    for (NavMeshSurface* s : surfaces)
      if (s->runtime_) std::fill(s->runtime_->seen.begin(), s->runtime_->seen.end(), std::uint8_t{0});
    for (NavMeshAgent* a : agents) {
      if (!a->surface_) continue;
      dtCrowdAgent* ag = edit(*a);
      if (a->parked_) {
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        continue;
      }
      a->settled_ = true;
      if (ag->targetState == DT_CROWDAGENT_TARGET_NONE && at_rest(*ag)) continue;  // going nowhere: wakes nobody
      SurfaceRuntime& rt = *a->surface_->runtime_;
      for (int j = 0; j < ag->nneis; ++j) rt.seen[static_cast<std::size_t>(ag->neis[j].idx)] = 1;
    }
    for (NavMeshAgent* a : agents) {
      if (!a->surface_) continue;
      const dtCrowdAgent* ag = crowd_agent(*a);
      if (a->has_target_ && !a->arrived_ && !a->stopped_ && !pending_state(ag->targetState) &&
          (ag->targetState == DT_CROWDAGENT_TARGET_FAILED ||
           remaining_from_step(*a) <= std::max(a->stoppingDistance, kArriveDistance))) {
        // What is left is counted from the end of the way: the goal itself,
        // or the nearest point to it that can be reached.
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) a->target_ = v3(ag->corridor.getTarget());
        halt(*a);
        a->arrived_ = true;
      }
      a->step_from_ = a->step_to_;
      if (!a->parked_) a->step_to_ = placement(*a, v3(ag->npos));
    }
  }

  // What is left of the way from where the crowd's last step left the agent.
  static float remaining_from_step(const NavMeshAgent& a) {
    if (!a.has_target_) return 0.0f;
    const dtCrowdAgent* ag = crowd_agent(a);
    if (!ag) return math::distance(a.transform().position(), a.destination_);
    const Vec3 pos = v3(ag->npos);
    if (a.arrived_ || a.stopped_ || pending_state(ag->targetState) || ag->ncorners == 0) return math::distance(pos, a.target_);
    float d = 0.0f;
    Vec3 prev = pos;
    for (int i = 0; i < ag->ncorners; ++i) {
      const Vec3 c = v3(&ag->cornerVerts[i * 3]);
      d += math::distance(prev, c);
      prev = c;
    }
    // The corners look a few turns ahead only; past them the straight line.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += math::distance(prev, v3(ag->targetPos));
    return d;
  }

  // Places the object where the agent's last step left it, carried on along
  // that step's move for the time `since` then (in steps; an agent brought to
  // rest stands where its step left it), and, with updateRotation, turns it
  // towards its velocity.
  void show(NavMeshAgent& a, float since, float dt) {
    const dtCrowdAgent* ag = crowd_agent(a);
    const Vec3 vel = v3(ag->vel);
    const bool moving = vel.x != 0.0f || vel.y != 0.0f || vel.z != 0.0f;
    const bool carried = moving && a.step_from_ != a.step_to_;
    const Vec3 p = carried ? a.step_to_ + (a.step_to_ - a.step_from_) * since : a.step_to_;
    a.ahead_ = carried ? math::distance(a.step_from_, a.step_to_) * since : 0.0f;
    Transform& t = a.transform();
    const float speed2 = vel.x * vel.x + vel.z * vel.z;
    bool turn = false;
    Quat rot(1.0f, 0.0f, 0.0f, 0.0f);
    if (a.updateRotation && speed2 > 1e-4f) {
      rot = t.rotation();
      // Walking straight on (the usual frame), there is nothing to turn.
      const Vec3 heading = rot * math::kForward;
      turn = std::fabs(heading.y) > 1e-4f || heading.x * vel.x + heading.z * vel.z < 0.99999f * std::sqrt(speed2);
    }
    if (turn) {
      t.set_position_and_rotation(
          p, math::rotate_towards(rot, math::look_rotation(Vec3(vel.x, 0.0f, vel.z)), a.angularSpeed * dt));
      a.written_ = t.position();
      a.written_version_ = t.version();
    } else if (p != a.written_) {
      place(a, p);
    }
  }
};

}  // namespace nav_detail

// --- NavMeshSurface ----------------------------------------------------------------

std::vector<std::pair<const char*, NavCollect>> describe_enum(NavCollect) {
  return {{"Scene", NavCollect::Scene}, {"Children", NavCollect::Children}};
}

NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() = default;

void NavMeshSurface::on_enable() {
  system_ = world().service<NavMeshSystem>();
  if (!system_) {
    Log::warning("NavMeshSurface on '{}': the world has no navigation service", game_object().path());
    return;
  }
  system_->impl_->surfaces.push_back(this);
  pending_ = true;
  system_->impl_->any_pending = true;
}

void NavMeshSurface::on_disable() {
  if (!system_) return;
  SystemImpl& s = *system_->impl_;
  for (NavMeshAgent* a : s.agents)
    if (a->surface_ == this) s.detach(*a);
  std::erase(s.surfaces, this);
  runtime_.reset();
  system_ = nullptr;
}

bool NavMeshSurface::build() { return system_ && system_->impl_->build(*this); }
bool NavMeshSurface::is_baked() const { return runtime_ != nullptr; }
std::size_t NavMeshSurface::polygon_count() const { return runtime_ ? runtime_->baked->polygons : 0; }

// --- NavMeshAgent --------------------------------------------------------------------

NavMeshAgent::~NavMeshAgent() = default;

NavMeshSystem* NavMeshAgent::system() const {
  if (system_ && !surface_ && !cannot_move_) system_->impl_->attach(*const_cast<NavMeshAgent*>(this));
  return system_;
}

void NavMeshAgent::on_enable() {
  system_ = world().service<NavMeshSystem>();
  if (!system_) {
    Log::warning("NavMeshAgent on '{}': the world has no navigation service", game_object().path());
    return;
  }
  auto& list = system_->impl_->agents;
  slot_ = static_cast<std::uint32_t>(list.size());
  list.push_back(this);
  written_ = transform().position();
  written_version_ = transform().version();
}

void NavMeshAgent::on_disable() {
  if (!system_) return;
  SystemImpl& s = *system_->impl_;
  s.detach(*this);
  auto& list = s.agents;
  list.back()->slot_ = slot_;
  list[slot_] = list.back();
  list.pop_back();
  slot_ = nav_detail::kNoSlot;
  system_ = nullptr;
  has_target_ = wants_target_ = arrived_ = held_ = false;
  cannot_move_ = false;
}

bool NavMeshAgent::set_destination(const Vec3& target) {
  // Asked again for the way it is on (a follower, every frame): nothing to plan.
  if (surface_ && has_target_ && !arrived_ && !stopped_ && math::distance(target, destination_) < 1e-4f) return true;
  // Asked again where the last request found it already standing, and it has
  // not been moved since: it stays, as that request would find again.
  if (surface_ && held_ && arrived_ && has_target_ && !stopped_ && stoppingDistance == held_stopping_ &&
      math::distance(target, destination_) < 1e-4f) {
    const dtCrowdAgent* ag = SystemImpl::crowd_agent(*this);
    if (ag && v3(ag->npos) == held_at_) return true;
  }
  destination_ = target;
  if (!system() || !surface_) {
    wants_target_ = system_ != nullptr;
    return false;
  }
  return system_->impl_->request(*this);
}

void NavMeshAgent::reset_path() {
  wants_target_ = false;
  held_ = false;
  if (surface_ && has_target_ && !arrived_) {
    system_->impl_->halt(*this);
    system_->impl_->hold_where_seen(*this);
  }
  has_target_ = false;
  arrived_ = false;
}

bool NavMeshAgent::warp(const Vec3& position) {
  transform().set_position(position);
  if (!system_) return false;
  cannot_move_ = false;
  if (!surface_) return system() && surface_;
  system_->impl_->follow_object(*this);
  return true;
}

float NavMeshAgent::remaining_distance() const {
  // As seen: less what the object has been carried on past the crowd's last step.
  return std::max(0.0f, SystemImpl::remaining_from_step(*this) - ahead_);
}

Vec3 NavMeshAgent::velocity() const {
  const dtCrowdAgent* ag = SystemImpl::crowd_agent(*this);
  return ag ? v3(ag->vel) : Vec3(0.0f);
}

void NavMeshAgent::set_is_stopped(bool stopped) {
  if (stopped == stopped_) return;
  stopped_ = stopped;
  if (!surface_) return;
  if (stopped) {
    if (has_target_ && !arrived_) {
      system_->impl_->halt(*this);
      system_->impl_->hold_where_seen(*this);
    }
  } else if (has_target_ && !arrived_) {
    system_->impl_->request(*this);
  }
}

bool NavMeshAgent::path_pending() const {
  const dtCrowdAgent* ag = SystemImpl::crowd_agent(*this);
  if (!ag) return wants_target_ && !cannot_move_ && system_;
  return has_target_ && !stopped_ && !arrived_ && pending_state(ag->targetState);
}

bool NavMeshAgent::has_path() const {
  const dtCrowdAgent* ag = SystemImpl::crowd_agent(*this);
  return ag && has_target_ && !arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::is_on_nav_mesh() const { return system() && surface_; }

std::size_t NavMeshAgent::path_corners(Vec3* out, std::size_t max) const {
  const dtCrowdAgent* ag = SystemImpl::crowd_agent(*this);
  if (!ag || max == 0) return 0;
  const Vec3 lift = SystemImpl::lift_of(*surface_);
  std::size_t n = 0;
  out[n++] = v3(ag->npos) - lift;
  if (!has_path()) return n;
  for (int i = 0; i < ag->ncorners && n < max; ++i) out[n++] = v3(&ag->cornerVerts[i * 3]) - lift;
  return n;
}

// --- NavMeshSystem --------------------------------------------------------------------

NavMeshSystem::NavMeshSystem(World& world) : world_(world), impl_(std::make_unique<SystemImpl>(*this)) {
  impl_->stepped_to = world.time().time;
}
NavMeshSystem::~NavMeshSystem() = default;

void NavMeshSystem::bake_pending() { impl_->bake_pending(); }
void NavMeshSystem::begin_frame() { impl_->bake_pending(); }

void NavMeshSystem::after_routines() {
  const float dt = world_.time().delta_time;
  impl_->bake_pending();
  if (dt > 0.0f) impl_->step(dt);
}

bool NavMeshSystem::sample_position(const Vec3& position, float max_distance, Vec3& hit) {
  impl_->bake_pending();
  float best = INFINITY;
  for (NavMeshSurface* s : impl_->surfaces) {
    Vec3 p;
    float d;
    if (s->runtime_ && s->runtime_->sample(position, max_distance, p, d) && d < best) best = d, hit = p;
  }
  return best < INFINITY;
}

bool NavMeshSystem::calculate_path(const Vec3& from, const Vec3& to, NavMeshPath& path) {
  path.status = NavPathStatus::Invalid;
  path.corners.clear();
  impl_->bake_pending();
  for (NavMeshSurface* s : impl_->surfaces)
    if (s->runtime_ && s->runtime_->path(from, to, path)) return true;
  return false;
}

void NavMeshSystem::debug_triangles(std::vector<Vec3>& out) {
  for (NavMeshSurface* s : impl_->surfaces)
    if (s->runtime_) out.insert(out.end(), s->runtime_->baked->triangles.begin(), s->runtime_->baked->triangles.end());
}

const std::vector<NavMeshAgent*>& NavMeshSystem::agents() const { return impl_->agents; }

NavStats NavMeshSystem::stats() const {
  NavStats s = impl_->stats;
  s.surfaces = impl_->surfaces.size();
  s.agents = impl_->agents.size();
  return s;
}

void NavMeshSystem::clear_cache() { impl_->cache.clear(); }

}  // namespace eng
