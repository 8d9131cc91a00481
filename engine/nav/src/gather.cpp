// The triangles a surface bakes from: static colliders (not triggers, not on
// a body or an agent, not character controllers) and the renderers under a walkable
// NavMeshModifier, in world space.
#include "engine/nav/src/internal.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace eng::nav_detail {

namespace {

class Emitter {
 public:
  explicit Emitter(BakeInput& out) : out_(out) {}

  // A triangle whose walkable side faces `outward` (flipped when needed).
  void tri(Vec3 a, Vec3 b, Vec3 c, const Vec3& outward, bool walkable) {
    if (math::dot(math::cross(b - a, c - a), outward) < 0.0f) std::swap(b, c);
    const int base = static_cast<int>(out_.verts.size() / 3);
    for (const Vec3* v : {&a, &b, &c}) out_.verts.insert(out_.verts.end(), {v->x, v->y, v->z});
    out_.tris.insert(out_.tris.end(), {base, base + 1, base + 2});
    out_.walkable.push_back(walkable ? 1 : 0);
  }

  // The six faces of a box of half size `h` around local `c`, placed by `m`.
  void box(const Mat4& m, const Vec3& c, const Vec3& h, bool walkable) {
    const auto at = [&](float x, float y, float z) { return Vec3(m * Vec4(c + Vec3(x, y, z) * h, 1.0f)); };
    const Vec3 mid = at(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis)
      for (float sign : {-1.0f, 1.0f}) {
        Vec3 n(0.0f), u(0.0f), v(0.0f);
        n[axis] = sign;
        u[(axis + 1) % 3] = 1.0f;
        v[(axis + 2) % 3] = 1.0f;
        const Vec3 p00 = at(n.x - u.x - v.x, n.y - u.y - v.y, n.z - u.z - v.z);
        const Vec3 p10 = at(n.x + u.x - v.x, n.y + u.y - v.y, n.z + u.z - v.z);
        const Vec3 p11 = at(n.x + u.x + v.x, n.y + u.y + v.y, n.z + u.z + v.z);
        const Vec3 p01 = at(n.x - u.x + v.x, n.y - u.y + v.y, n.z - u.z + v.z);
        const Vec3 out = at(n.x, n.y, n.z) - mid;
        tri(p00, p10, p11, out, walkable);
        tri(p00, p11, p01, out, walkable);
      }
  }

  // A flat rectangle (local x by z around `c`), walkable side up.
  void plane(const Mat4& m, const Vec3& c, float sx, float sz, bool walkable) {
    const auto at = [&](float x, float z) { return Vec3(m * Vec4(c + Vec3(x * sx, 0.0f, z * sz), 1.0f)); };
    tri(at(-0.5f, -0.5f), at(0.5f, -0.5f), at(0.5f, 0.5f), math::kUp, walkable);
    tri(at(-0.5f, -0.5f), at(0.5f, 0.5f), at(-0.5f, 0.5f), math::kUp, walkable);
  }

  // A surface of triangles: walkable on whichever side faces up.
  void mesh(const Mat4& m, const Vec3& c, const std::vector<Vec3>& verts, const std::vector<int>& idx, bool walkable) {
    const int n = static_cast<int>(verts.size());
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      const int a = idx[i], b = idx[i + 1], d = idx[i + 2];
      if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) continue;  // the collider logs these
      const auto at = [&](int k) { return Vec3(m * Vec4(c + verts[static_cast<std::size_t>(k)], 1.0f)); };
      tri(at(a), at(b), at(d), math::kUp, walkable);
    }
  }

 private:
  BakeInput& out_;
};

// The nearest enabled modifier on the object or above it.
const NavMeshModifier* modifier_of(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (auto* m = t->game_object().get_component<NavMeshModifier>(); m && m->enabled()) return m;
  return nullptr;
}

// Colliders on (or under) an enabled body or an agent move: they are not
// level geometry.
bool moves(const GameObject& o) {
  const Rigidbody* rb = o.get_component_in_parent<Rigidbody>();
  return (rb && rb->enabled()) || o.get_component_in_parent<NavMeshAgent>();
}

void add_collider(Emitter& e, const Collider& c, bool walkable) {
  const Transform& t = c.transform();
  const Mat4& m = t.local_to_world();
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    e.box(m, c.center, box->size.get() * 0.5f, walkable);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    // A static ball is an obstacle; its bounding box is close enough.
    const Vec3 s = t.lossy_scale();
    const float r = sphere->radius.get() * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    const Mat4 place = glm::translate(Mat4(1.0f), t.transform_point(c.center));
    e.box(place, Vec3(0.0f), Vec3(r), walkable);
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    Vec3 h(cap->radius.get());
    const int axis = std::clamp(cap->direction.get(), 0, 2);
    h[axis] = std::max(cap->radius.get(), cap->height.get() * 0.5f);
    e.box(m, c.center, h, walkable);
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    switch (mesh->source) {
      case MeshSource::Triangles: e.mesh(m, c.center, mesh->vertices.get(), mesh->indices.get(), walkable); break;
      case MeshSource::Plane: e.plane(m, c.center, mesh->size.get().x, mesh->size.get().z, walkable); break;
      case MeshSource::Box: e.box(m, c.center, mesh->size.get() * 0.5f, walkable); break;
    }
  }
}

void add_renderer(Emitter& e, const Renderer& r, bool walkable) {
  const Mat4& m = r.transform().local_to_world();
  switch (r.shape) {
    case PrimitiveShape::Plane: e.plane(m, Vec3(0.0f), 10.0f, 10.0f, walkable); break;
    case PrimitiveShape::Box:
    case PrimitiveShape::Sphere: e.box(m, Vec3(0.0f), Vec3(0.5f), walkable); break;
    case PrimitiveShape::Capsule:
    case PrimitiveShape::Cylinder: e.box(m, Vec3(0.0f), Vec3(0.5f, 1.0f, 0.5f), walkable); break;
  }
}

// Whether `o` will be active once the surface's own object is (see GatherFrom).
bool on_with(const GameObject& o, const Transform& surface) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (t == &surface || surface.is_child_of(*t)) return true;
    if (!t->game_object().active_self()) return false;
  }
  return true;
}

}  // namespace

void gather(const World& world, const NavMeshSurface& surface, BakeInput& out, GatherFrom from) {
  out.clear();
  Emitter e(out);
  const Transform& root = surface.transform();
  const bool running = from == GatherFrom::Running;
  for (const GameObject* o : world.objects()) {
    if (o->destroying() || !(running ? o->active_in_hierarchy() : on_with(*o, root))) continue;
    if (surface.collectObjects == NavCollect::Children && o != &surface.game_object() &&
        !o->transform().is_child_of(root))
      continue;
    const NavMeshModifier* mod = nullptr;
    bool looked = false;
    for (const Component* comp : o->components()) {
      const auto* col = dynamic_cast<const Collider*>(comp);
      const auto* ren = col ? nullptr : dynamic_cast<const Renderer*>(comp);
      if (!col && !ren) continue;
      if (!looked) {
        mod = modifier_of(*o);
        looked = true;
      }
      if (mod && mod->ignoreFromBuild) break;
      const bool walkable = !mod || mod->walkable;
      if (col) {
        if (!col->enabled() || col->is_trigger || dynamic_cast<const CharacterController*>(col) ||
            moves(*o))
          continue;
        add_collider(e, *col, walkable);
      } else if (mod && ren->enabled()) {
        add_renderer(e, *ren, walkable);
      }
    }
  }
}

}  // namespace eng::nav_detail
