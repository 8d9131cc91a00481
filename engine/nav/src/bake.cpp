// Baking: Recast's solo-mesh pipeline from triangles to a Detour mesh.
#include "engine/nav/src/internal.hpp"

#include "engine/core/log.hpp"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>

namespace eng::nav_detail {

// Turns a triangle soup into a single-tile Detour mesh and answers nearest-point and path queries
// over it. Component settings are clamped first, then hashed together with the triangles as a
// cache key, and only then baked. A SurfaceRuntime shares ownership of the result and keeps a
// query object on it. Callers speak in floor heights while Detour works at mesh height, so queries
// raise points by the lift and lower their answers by it.
BakedMesh::~BakedMesh() { dtFreeNavMesh(mesh); }

SurfaceRuntime::SurfaceRuntime(std::shared_ptr<const BakedMesh> mesh) : baked(std::move(mesh)) {
  constexpr int kQueryNodes = 2048;
  query = dtAllocNavMeshQuery();
  // The query keeps a raw pointer to the mesh; the shared `baked` reference held beside it keeps
  // that pointer valid.
  query->init(baked->mesh, kQueryNodes);
  filter.setIncludeFlags(kWalkFlag);
}

// Returns 0 both when the query fails and when no polygon overlaps the search box; `out` then
// holds no usable point, so callers test the reference first.
dtPolyRef SurfaceRuntime::nearest(const Vec3& p, const Vec3& reach, Vec3& out) const {
  dtPolyRef ref = 0;
  if (dtStatusFailed(query->findNearestPoly(f3(p), f3(reach), &filter, &ref, f3(out)))) return 0;
  return ref;
}

bool SurfaceRuntime::sample(const Vec3& floor_point, float max_distance, Vec3& hit, float& distance) const {
  Vec3 p;
  // The reach is a box of half extents, so its corners lie beyond max_distance. With a limit of 1,
  // a point 0.9 away on both x and z is found but measures about 1.27, and the last line rejects
  // it. `hit` and `distance` are already written by then.
  if (!nearest(floor_point + lift(), Vec3(max_distance), p)) return false;
  distance = math::distance(p - lift(), floor_point);
  hit = p - lift();
  return distance <= max_distance;
}

bool SurfaceRuntime::path(const Vec3& from, const Vec3& to, NavMeshPath& out) const {
  // Set up front so that each early false return leaves an invalid, empty path.
  out.status = NavPathStatus::Invalid;
  out.corners.clear();
  const Vec3 reach(kSnapReach, 4.0f, kSnapReach);
  Vec3 a, b;
  const dtPolyRef ra = nearest(from + lift(), reach, a);
  if (!ra) return false;
  const dtPolyRef rb = nearest(to + lift(), reach, b);
  if (!rb) {  // nothing walkable near the goal
    out.status = NavPathStatus::Partial;
    out.corners.push_back(a - lift());
    return true;
  }
  constexpr int kMax = 256;
  dtPolyRef polys[kMax];
  int npolys = 0;
  // Detour also succeeds when the goal cannot be reached or the buffer fills up; the last polygon
  // is then not `rb`, which is what marks the path Partial below.
  if (dtStatusFailed(query->findPath(ra, rb, f3(a), f3(b), &filter, polys, &npolys, kMax)) || npolys == 0) return false;
  Vec3 end = b;
  // On a partial path the goal lies outside the corridor, so the way ends at the point of the last
  // polygon closest to it.
  if (polys[npolys - 1] != rb) query->closestPointOnPoly(polys[npolys - 1], f3(b), f3(end), nullptr);
  float corners[kMax * 3];
  int ncorners = 0;
  query->findStraightPath(f3(a), f3(end), polys, npolys, corners, nullptr, nullptr, &ncorners, kMax);
  for (int i = 0; i < ncorners; ++i) out.corners.push_back(v3(&corners[i * 3]) - lift());
  out.status = polys[npolys - 1] == rb ? NavPathStatus::Complete : NavPathStatus::Partial;
  return true;
}

SurfaceRuntime::~SurfaceRuntime() {
  // Crowd and query both point into the mesh. Members are released after this body, so `baked`
  // outlives the two.
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
}

BakeSettings settings_of(const NavMeshSurface& s) {
  // The cell sizes must stay above zero because bake divides by them. Clamping before hashing also
  // lets out-of-range values share a cache entry: heights of 0.05 and 0.1 both give 0.1.
  BakeSettings b;
  b.radius = std::max(0.0f, s.agentRadius);
  b.height = std::max(0.1f, s.agentHeight);
  b.climb = std::max(0.0f, s.agentClimb);
  b.slope = std::clamp(s.agentSlope, 0.0f, 89.0f);
  b.cell_size = std::max(0.01f, s.cellSize);
  b.cell_height = std::max(0.01f, s.cellHeight);
  return b;
}

namespace {

// 64-bit words through a multiply-xorshift mix: fast enough to hash a town's
// triangles in well under a millisecond.
struct Hasher {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  void word(std::uint64_t w) {
    h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
  }
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      word(w);
    }
    std::uint64_t tail = 0;
    if (n > i) std::memcpy(&tail, p + i, n - i);
    // Runs even for empty data. With n = 11, one full word is mixed, then the three left-over
    // bytes, zero-padded, with 11 in the top byte, so a short tail differs from the same bytes
    // followed by zeros.
    word(tail ^ (static_cast<std::uint64_t>(n) << 56));
  }
};

// Frees Recast's intermediate results on every way out.
struct RecastScratch {
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  ~RecastScratch() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

}  // namespace

std::uint64_t hash_input(const BakeSettings& s, const BakeInput& in) {
  Hasher h;
  // Hashes the raw bytes of the struct, which works because it is all floats without padding; a
  // member that introduced padding would make equal settings hash differently.
  h.bytes(&s, sizeof s);
  h.bytes(in.verts.data(), in.verts.size() * sizeof(float));
  h.bytes(in.tris.data(), in.tris.size() * sizeof(int));
  h.bytes(in.walkable.data(), in.walkable.size());
  return h.h;
}

std::shared_ptr<const BakedMesh> bake(const BakeSettings& s, const BakeInput& in) {
  const int nverts = static_cast<int>(in.verts.size() / 3);
  const int ntris = static_cast<int>(in.tris.size() / 3);
  if (ntris == 0) return nullptr;

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = s.slope;
  // Height and radius round up and climb rounds down, so the voxel agent is never smaller or more
  // agile than asked. The defaults give 2.0 / 0.125 = 16 cells of height, 0.4 / 0.125 = 3.2, cut
  // to 3 cells of climb, and 0.5 / 0.25 = 2 cells of radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Counted in cells, so it scales with the cell size: 64 cells of 0.25 by 0.25 cover 4 square
  // units.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = cfg.cs * 6.0f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(in.verts.data(), nverts, cfg.bmin, cfg.bmax);
  // Room above the highest floor for the agent to stand.
  cfg.bmax[1] += s.height;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  RecastScratch r;
  if (!rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    Log::error("Navigation bake: the {} x {} cell grid could not be made", cfg.width, cfg.height);
    return nullptr;
  }
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nverts, in.tris.data(), ntris, areas.data());
  // Must follow the slope marking, which would otherwise set these triangles walkable again. They
  // are still rasterized, and so still block.
  for (int i = 0; i < ntris; ++i)
    if (!in.walkable[static_cast<std::size_t>(i)]) areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), nverts, in.tris.data(), areas.data(), ntris, *r.solid,
                            cfg.walkableClimb))
    return nullptr;
  // Goes first because it can make spans walkable again; the two filters after it then remove
  // ledges and spots without headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf)) return nullptr;
  // Pulls the walkable area in by the agent's radius, so that paths can treat the agent as a
  // point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf)) return nullptr;
  if (!rcBuildDistanceField(&ctx, *r.chf)) return nullptr;
  if (!rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;
  if (!rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset)) return nullptr;
  if (!rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) return nullptr;
  if (!rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dmesh))
    return nullptr;
  if (r.pmesh->npolys == 0) return nullptr;
  // Polygons store 16-bit vertex indices, and 0xffff is reserved for an unused corner.
  if (r.pmesh->nverts >= 0xffff) {
    Log::error("Navigation bake: {} vertices are more than one mesh tile holds; use a larger cellSize", r.pmesh->nverts);
    return nullptr;
  }
  // Polygon flags start at 0, which Detour's filter excludes.
  for (int i = 0; i < r.pmesh->npolys; ++i)
    r.pmesh->flags[i] = r.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof p);
  p.verts = r.pmesh->verts;
  p.vertCount = r.pmesh->nverts;
  p.polys = r.pmesh->polys;
  p.polyAreas = r.pmesh->areas;
  p.polyFlags = r.pmesh->flags;
  p.polyCount = r.pmesh->npolys;
  p.nvp = r.pmesh->nvp;
  p.detailMeshes = r.dmesh->meshes;
  p.detailVerts = r.dmesh->verts;
  p.detailVertsCount = r.dmesh->nverts;
  p.detailTris = r.dmesh->tris;
  p.detailTriCount = r.dmesh->ntris;
  // Detour takes the agent's size in world units here, unlike the cell counts in cfg.
  p.walkableHeight = s.height;
  p.walkableRadius = s.radius;
  p.walkableClimb = s.climb;
  rcVcopy(p.bmin, r.pmesh->bmin);
  rcVcopy(p.bmax, r.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return nullptr;

  auto out = std::make_shared<BakedMesh>();
  out->mesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh owns `data` once init succeeds; on failure it is still ours to
  // free.
  if (!out->mesh || dtStatusFailed(out->mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return nullptr;
  }
  out->polygons = static_cast<std::size_t>(r.pmesh->npolys);
  out->lift = cfg.ch;
  // What agents walk on: Detour's polygons and their detail triangles.
  const dtNavMesh& nav = *out->mesh;
  const dtMeshTile* tile = nav.getTile(0);
  out->triangles.reserve(static_cast<std::size_t>(tile->header->detailTriCount) * 3);
  // Polygons and detail meshes share an index because no off-mesh connections were passed in.
  for (int i = 0; i < tile->header->polyCount; ++i) {
    const dtPoly& poly = tile->polys[i];
    const dtPolyDetail& pd = tile->detailMeshes[i];
    for (int t = 0; t < pd.triCount; ++t) {
      // Each detail triangle takes four bytes: three vertex indices and a byte of edge flags.
      const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned int>(t)) * 4];
      // Indices below vertCount name the polygon's own corners, the rest its extra detail
      // vertices. For a quad, index 2 is its third corner and index 5 is detail vertex vertBase +
      // 1.
      for (int k = 0; k < 3; ++k)
        out->triangles.push_back(tri[k] < poly.vertCount
                                     ? v3(&tile->verts[poly.verts[tri[k]] * 3])
                                     : v3(&tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3]));
    }
  }
  return out;
}

}  // namespace eng::nav_detail
