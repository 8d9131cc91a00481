// Navigation costs beside Recast and Detour on their own, in the same run:
// baking a generated 200 m x 200 m town (our bake: gathering the scene's
// colliders, hashing, Recast, Detour) against Recast's pipeline over the same
// triangles, and a crowd frame of N agents against a bare DetourCrowd update of
// the same agents on the same mesh; and the levels of the game that walk on a
// mesh: their bake beside Recast's over the same input, and their frames.
#include "bench/support/alloc_counter.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/src/internal.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/runtime.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/scene/scene_manager.hpp"
#include "game/frontend/progress.hpp"
#include "game/registry.hpp"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using eng::Vec3;

constexpr float kBlock = 20.0f;  // a town block; the buildings leave 8 m streets
constexpr int kBlocks = 10;      // 10 x 10 blocks: 200 m a side
// Half a side, 100 m: the town is centred on the origin and runs from -100 to 100 in x and z.
constexpr float kHalf = kBlock * kBlocks * 0.5f;

// Deterministic numbers for the town and the walkers' goals.
struct Lcg {
  std::uint32_t s;
  // Unsigned arithmetic wraps at 32 bits by definition, so a given seed yields the same sequence
  // on every machine.
  std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
  // Keeps the upper 24 bits, which a float holds exactly, and divides by 2^24, so the result is at
  // least 0 and stays below 1.
  float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
};

// The town as boxes: a 0.2 m ground slab, a building in every block, kerbs
// along its sides and a few bollards.
struct Box {
  Vec3 center, size;
};
// Gives 601 boxes: the slab and six for each of the 100 blocks. The heights come from a fixed
// seed, so the scene bake and the bare Recast bake get the same town.
std::vector<Box> town_boxes() {
  std::vector<Box> boxes;
  // Centred 0.1 m below zero, so the top of the slab is at y = 0, the height at which walkers
  // start and goals lie.
  boxes.push_back({{0, -0.1f, 0}, {2 * kHalf, 0.2f, 2 * kHalf}});
  Lcg rng{7};
  for (int i = 0; i < kBlocks; ++i)
    for (int j = 0; j < kBlocks; ++j) {
      // Centre of block (i, j): index 0 gives -100 + 20 * 0.5 = -90 and index 9 gives 90.
      const Vec3 c(-kHalf + kBlock * (static_cast<float>(i) + 0.5f), 0, -kHalf + kBlock * (static_cast<float>(j) + 0.5f));
      const float h = 6.0f + 14.0f * rng.unit();
      // Raised by half its height to stand on the ground; 12 m wide in a 20 m block, it leaves 4 m
      // on each side, which makes 8 m between neighbours.
      boxes.push_back({c + Vec3(0, h * 0.5f, 0), {12, h, 12}});
      // The building ends 6 m from the centre and the kerb covers 6 m to 7 m, so it touches the
      // wall and rises 0.15 m above the street.
      boxes.push_back({c + Vec3(0, 0.075f, 6.5f), {13, 0.15f, 1}});  // kerbs: a step agents climb
      boxes.push_back({c + Vec3(0, 0.075f, -6.5f), {13, 0.15f, 1}});
      // Three posts at -7.5, 0 and 7.5 m along x, 1.5 m short of the street's middle line at 10 m,
      // so walkers have to steer round them.
      for (int k = 0; k < 3; ++k)
        boxes.push_back({c + Vec3(-7.5f + 7.5f * static_cast<float>(k), 0.5f, 8.5f), {0.3f, 1.0f, 0.3f}});
    }
  return boxes;
}

// The same boxes as a triangle soup, outward faces, for Recast on its own.
void soup_of(const std::vector<Box>& boxes, std::vector<float>& verts, std::vector<int>& tris) {
  // Corner numbers are bit sets: bit 0 is the +x side, bit 1 +y, bit 2 +z. The order within a face
  // sets its normal; the top, {2, 6, 7, 3}, has to point up, or Recast would not take it as
  // ground.
  static const int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  for (const Box& b : boxes) {
    // Index of this box's first corner, taken before its eight are appended; adding it to the face
    // table gives indices into the whole soup.
    const int base = static_cast<int>(verts.size() / 3);
    const Vec3 h = b.size * 0.5f;
    for (int i = 0; i < 8; ++i) {
      verts.push_back(b.center.x + ((i & 1) ? h.x : -h.x));
      verts.push_back(b.center.y + ((i & 2) ? h.y : -h.y));
      verts.push_back(b.center.z + ((i & 4) ? h.z : -h.z));
    }
    // Each four-sided face is split along its 0-2 diagonal, so a box adds 12 triangles.
    for (const auto& f : kFaces) tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
  }
}

// Recast's solo-mesh pipeline with the settings of `defaults` (those of a
// default NavMeshSurface unless given).
dtNavMesh* recast_bake(const std::vector<float>& verts, const std::vector<int>& tris,
                       const eng::NavMeshSurface& defaults = eng::NavMeshSurface()) {
  // Builds one tile covering the whole input. The caller owns the mesh returned and frees it with
  // dtFreeNavMesh.
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = defaults.cellSize;
  cfg.ch = defaults.cellHeight;
  cfg.walkableSlopeAngle = defaults.agentSlope;
  // Sizes in metres become whole cells, rounded to the strict side: height and radius up, climb
  // down. With cells 0.2 m high, an agent of 1.9 m needs 10 cells of headroom and a climb of 0.5 m
  // allows 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(defaults.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(defaults.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(defaults.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region limits count cells, not metres, so their size on the ground changes with cellSize.
  cfg.minRegionArea = 64;
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  cfg.bmax[1] += defaults.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Created with logging and timers switched off, so that Recast's own bookkeeping does not add to
  // the measured time.
  rcContext ctx(false);
  rcHeightfield* hf = rcAllocHeightfield();
  rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  // Starts as unwalkable throughout, since the marking call below only sets the triangles that are
  // flat enough and leaves the others as they are.
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
  rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb);
  // The filters run in this order because the first turns low steps, such as kerbs, into walkable
  // spans; run after the ledge filter, it could undo that filter's work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
  // The compact field holds its own data, so the solid one can go as soon as that is built.
  rcFreeHeightField(hf);
  // Pulls the walkable area back from walls by the agent's radius, so a path along the mesh edge
  // is one its centre can follow. It has to come before the regions are cut.
  rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
  // rcBuildRegions grows its regions from these distances, so this call cannot be left out or
  // moved below it.
  rcBuildDistanceField(&ctx, *chf);
  rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
  rcContourSet* cset = rcAllocContourSet();
  rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
  rcPolyMesh* pm = rcAllocPolyMesh();
  rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm);
  rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
  rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
  // Kept until here because the detail mesh samples its heights from the compact field.
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  // Recast leaves the flags at zero, and Detour's default filter passes only polygons with a flag
  // set, so without this no query would find any ground.
  for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = pm->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof p);
  p.verts = pm->verts;
  p.vertCount = pm->nverts;
  p.polys = pm->polys;
  p.polyAreas = pm->areas;
  p.polyFlags = pm->flags;
  p.polyCount = pm->npolys;
  p.nvp = pm->nvp;
  p.detailMeshes = dm->meshes;
  p.detailVerts = dm->verts;
  p.detailVertsCount = dm->nverts;
  p.detailTris = dm->tris;
  p.detailTriCount = dm->ntris;
  // Detour takes these three in world units, not in the cell counts held in cfg.
  p.walkableHeight = defaults.agentHeight;
  p.walkableRadius = defaults.agentRadius;
  p.walkableClimb = defaults.agentClimb;
  rcVcopy(p.bmin, pm->bmin);
  rcVcopy(p.bmax, pm->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  // The tree lets Detour look up polygons by position without testing every one in the tile, which
  // matters because the whole town is a single tile.
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  dtCreateNavMeshData(&p, &data, &size);
  // The tile data is a packed copy, so both source meshes can be freed now.
  rcFreePolyMesh(pm);
  rcFreePolyMeshDetail(dm);
  dtNavMesh* mesh = dtAllocNavMesh();
  // DT_TILE_FREE_DATA hands the buffer to the mesh, which releases it when it is freed itself; it
  // must not be freed here as well.
  mesh->init(data, size, DT_TILE_FREE_DATA);
  return mesh;
}

// The town as a scene: one object with a box collider per box.
struct Town {
  eng::World world;
  // Initialised from world, so it has to stay declared after it.
  eng::NavMeshSystem& nav = world.add_service<eng::NavMeshSystem>(world);
  eng::NavMeshSurface* surface = nullptr;
  explicit Town(const std::vector<Box>& boxes) {
    for (const Box& b : boxes) {
      eng::GameObject* o = world.create_object("box");
      o->transform().set_position(b.center);
      o->add_component<eng::BoxCollider>()->size = b.size;
    }
    surface = world.create_object("Town")->add_component<eng::NavMeshSurface>();
  }
};

void BM_BakeTown(benchmark::State& state) {
  Town town(town_boxes());
  for (auto _ : state) {
    // Emptied in every iteration, so that a build does not reuse the mesh of the one before.
    town.nav.clear_cache();
    benchmark::DoNotOptimize(town.surface->build());
  }
  state.counters["polygons"] = static_cast<double>(town.surface->polygon_count());
}
BENCHMARK(BM_BakeTown)->Unit(benchmark::kMillisecond);

void BM_RecastBakeTown(benchmark::State& state) {
  std::vector<float> verts;
  std::vector<int> tris;
  // The triangles are made once, outside the timing; only the bake and the release of its mesh are
  // measured.
  soup_of(town_boxes(), verts, tris);
  for (auto _ : state) {
    dtNavMesh* mesh = recast_bake(verts, tris);
    benchmark::DoNotOptimize(mesh);
    dtFreeNavMesh(mesh);
  }
  state.counters["triangles"] = static_cast<double>(tris.size() / 3);
}
BENCHMARK(BM_RecastBakeTown)->Unit(benchmark::kMillisecond);

// Street corners, where walkers start from and head to.
Vec3 corner(Lcg& rng) {
  // Picks one of the nine inner street lines: 1 to 9 blocks from the edge, which is -80 to 80 in
  // steps of 20. The outer rim at 100 m is not chosen.
  const auto street = [&] { return -kHalf + kBlock * static_cast<float>(1 + rng.next() % (kBlocks - 1)); };
  // Braces evaluate from left to right, so x takes the first number and z the second; a function
  // call's arguments would leave that order open.
  return {street(), 0, street()};
}
// Lines walkers up nine abreast, one per inner street, with 1.5 m between ranks. Walker 0 starts
// at (-85, -80), walker 10 at (-83.5, -60), and walker 999 at (81.5, -80), still on the slab.
Vec3 start_of(int k) {
  return {-kHalf + 15.0f + 1.5f * static_cast<float>(k / 9), 0, -kHalf + kBlock * static_cast<float>(1 + k % 9)};
}
constexpr float kRetarget = 1.0f;  // a walker this close to its goal heads for the next
// Both crowds decide the same way, on the ground distance to the goal they were given.
bool near_goal(const float* at, const Vec3& goal) { return std::hypot(at[0] - goal.x, at[2] - goal.z) < kRetarget; }

void BM_CrowdFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Town town(town_boxes());
  std::vector<eng::NavMeshAgent*> agents;
  // The bare crowd uses the same seed, so the first n goals match walker for walker; later ones
  // depend on the order of arrival.
  Lcg rng{11};
  for (int k = 0; k < n; ++k) {
    eng::GameObject* o = town.world.create_object("walker");
    o->transform().set_position(start_of(k));
    agents.push_back(o->add_component<eng::NavMeshAgent>());
  }
  // One frame passes before destinations are given, so the surface and the agents have been
  // started by then.
  town.world.step();
  std::vector<Vec3> goals(static_cast<std::size_t>(n));
  const auto go = [&](int k) {
    goals[static_cast<std::size_t>(k)] = corner(rng);
    agents[static_cast<std::size_t>(k)]->set_destination(goals[static_cast<std::size_t>(k)]);
  };
  for (int k = 0; k < n; ++k) go(k);
  const auto frame = [&] {
    for (int k = 0; k < n; ++k) {
      const Vec3 at = agents[static_cast<std::size_t>(k)]->transform().position();
      // near_goal reads x and z through a pointer to the first of three consecutive floats, which
      // lets it serve Detour's float arrays too.
      if (near_goal(&at.x, goals[static_cast<std::size_t>(k)])) go(k);
    }
    town.world.step();
  };
  // Two seconds of walking get the crowd under way before allocations and time are counted.
  for (int i = 0; i < 120; ++i) frame();
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) frame();
  // An item is one agent for one frame, which makes the different crowd sizes comparable.
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
// Both crowds walk the same 10 s (600 frames) after the same warm-up, so they
// are measured over the same stretch of the walk.
constexpr int kFrames = 600;
BENCHMARK(BM_CrowdFrame)->Arg(10)->Arg(100)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_BareCrowdUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> verts;
  std::vector<int> tris;
  soup_of(town_boxes(), verts, tris);
  dtNavMesh* mesh = recast_bake(verts, tris);
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  // The second argument caps the nodes one path search may use.
  query->init(mesh, 2048);
  dtCrowd* crowd = dtAllocCrowd();
  // Room for exactly n agents, none with a radius above 0.5 m.
  crowd->init(n, 0.5f, mesh);
  dtObstacleAvoidanceParams oa;
  // Starts from Detour's own values for slot 0, so the fields not set below keep them.
  std::memcpy(&oa, crowd->getObstacleAvoidanceParams(0), sizeof oa);
  oa.velBias = 0.5f;
  oa.adaptiveDivs = 5;
  oa.adaptiveRings = 2;
  oa.adaptiveDepth = 2;
  crowd->setObstacleAvoidanceParams(0, &oa);
  // Belongs to no world; it only supplies the component's default sizes and speeds, so both crowds
  // have agents alike.
  const eng::NavMeshAgent defaults;
  dtCrowdAgentParams p;
  // Zeroing also selects avoidance slot 0, the one adjusted above, and query filter 0.
  std::memset(&p, 0, sizeof p);
  p.radius = defaults.radius;
  p.height = defaults.height;
  p.maxAcceleration = defaults.acceleration;
  p.maxSpeed = defaults.speed;
  // Both ranges scale with the agent: a radius of 0.5 m would give 6 m here and 15 m below.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.separationWeight = 2.0f;
  dtQueryFilter filter;
  // Half extents of the search box: 2 m to each side and 4 m up and down from the goal.
  const float reach[3] = {2, 4, 2};
  Lcg rng{11};
  std::vector<Vec3> goals(static_cast<std::size_t>(n));
  const auto go = [&](int k) {
    // The corner itself is stored, not the snapped point sent to the crowd, so arrival is judged
    // as in the other benchmark.
    const Vec3 goal = goals[static_cast<std::size_t>(k)] = corner(rng);
    // Detour crowds steer to a polygon and a point on it, hence the lookup; a reference of 0 means
    // none was found, and the crowd refuses such a target.
    dtPolyRef ref = 0;
    float at[3];
    query->findNearestPoly(&goal.x, reach, &filter, &ref, at);
    crowd->requestMoveTarget(k, ref, at);
  };
  for (int k = 0; k < n; ++k) {
    const Vec3 s = start_of(k);
    // The returned index is not needed: an empty crowd fills its slots in order, so walker k is
    // agent k in the calls by index.
    crowd->addAgent(&s.x, &p);
  }
  for (int k = 0; k < n; ++k) go(k);
  const auto frame = [&] {
    for (int k = 0; k < n; ++k)
      if (near_goal(crowd->getAgent(k)->npos, goals[static_cast<std::size_t>(k)])) go(k);
    crowd->update(1.0f / 60.0f, nullptr);
  };
  for (int i = 0; i < 120; ++i) frame();
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations() * n);
  // The crowd and the query both refer to the mesh, so it is freed last.
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}
BENCHMARK(BM_BareCrowdUpdate)->Arg(10)->Arg(100)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// --- The game's levels ----------------------------------------------------------------------

class QuietSink final : public eng::LogSink {
 public:
  void write(eng::LogLevel, std::string_view) override {}
};

// "Main_Scene" with level N selected, loaded and stepped until its surface has
// baked (and `frames` more).
struct LevelScene {
  QuietSink sink;
  // Declared after the sink it refers to and before the world. Members are destroyed in reverse,
  // so the guard and the preferences are still in place while the world is torn down.
  eng::ScopedLogSink guard{sink};
  eng::ScopedPrefs prefs;
  eng::World world;
  eng::NavMeshSystem* nav = nullptr;
  eng::NavMeshSurface* surface = nullptr;
  LevelScene(int level, int frames) {
    // The level number has to be stored before the scene loads, since it selects the level.
    prefs.prefs().set_int(game::keys::key, level);
    game::register_all_classes();
    eng::EngineSetup setup;
    setup.build_list = std::filesystem::path(MISSION_SOURCE_DIR) / "scenes" / "build_list.json";
    eng::Engine& engine = eng::install_engine(world, std::move(setup));
    // On failure nav and surface stay null, which is what the benchmarks test for before using
    // them.
    if (!engine.scenes->load_scene_now("Main_Scene")) return;
    // Surfaces bake once the world runs, so a frame has to pass before the search for a baked one.
    world.step();
    nav = world.service<eng::NavMeshSystem>();
    std::vector<eng::NavMeshSurface*> surfaces;
    world.find_objects_of_type(surfaces);
    // Keeps the first surface that is active and baked and ignores any further ones.
    for (eng::NavMeshSurface* s : surfaces)
      if (!surface && s->is_active_and_enabled() && s->is_baked()) surface = s;
    world.step_frames(frames);
  }
  // Reports the error itself; the caller must return on false, because its later lines use surface
  // and nav without a check.
  bool ready(benchmark::State& state) const {
    if (surface && nav) return true;
    state.SkipWithError("this level has no baked navigation surface");
    return false;
  }
};

void BM_BakeLevel(benchmark::State& state) {
  LevelScene level(static_cast<int>(state.range(0)), 0);
  if (!level.ready(state)) return;
  for (auto _ : state) {
    // As with the town, the cache would otherwise spare the iterations after the first their work.
    level.nav->clear_cache();
    benchmark::DoNotOptimize(level.surface->build());
  }
  state.counters["polygons"] = static_cast<double>(level.surface->polygon_count());
}
BENCHMARK(BM_BakeLevel)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Recast on its own over the triangles that level's surface gathers.
void BM_RecastBakeLevel(benchmark::State& state) {
  LevelScene level(static_cast<int>(state.range(0)), 0);
  if (!level.ready(state)) return;
  eng::nav_detail::BakeInput input;
  // Gathered once before the loop, so this figure leaves out the cost of collecting the input,
  // which a full build() includes.
  eng::nav_detail::gather(level.world, *level.surface, input);
  for (auto _ : state) {
    // Takes the level surface's own settings, not the defaults, so both bakes work with the same
    // cell and agent sizes.
    dtNavMesh* mesh = recast_bake(input.verts, input.tris, *level.surface);
    benchmark::DoNotOptimize(mesh);
    dtFreeNavMesh(mesh);
  }
  state.counters["triangles"] = static_cast<double>(input.tris.size() / 3);
}
BENCHMARK(BM_RecastBakeLevel)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Headless frames of a level with its walkers (if it has any), once start-up
// is behind it.
void BM_LevelFrame(benchmark::State& state) {
  // 600 frames are 10 s of game time at 60 a second.
  LevelScene level(static_cast<int>(state.range(0)), 600);
  // Tests nav alone and not ready(), so a level without a baked surface can still be timed.
  if (!level.nav) {
    state.SkipWithError("Main_Scene does not load");
    return;
  }
  const std::uint64_t allocs = bench::allocations();
  for (auto _ : state) level.world.step();
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["agents"] = static_cast<double>(level.nav->stats().agents);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::allocations() - allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(4);

}  // namespace
