#include "engine/scene/instantiate.hpp"

#include "engine/scene/builder.hpp"
#include "engine/scene/scene.hpp"

#include <fmt/format.h>

#include <unordered_map>

namespace eng {

std::uint64_t next_file_id(const World& world) {
  std::uint64_t next = 1;
  for (const GameObject* o : world.objects())
    if (o) next = std::max(next, o->file_id + 1);
  return next;
}

namespace {

// Builds `objects` (validated definitions) into the world with fresh ids and
// places the root; awake and enable come when the batch closes.
GameObject* build_copy(World& world, const DocNode& objects, BuildOptions options, const Vec3* position,
                       const Quat* rotation, const Transform* placement_from) {
  World::Batch batch(world);
  options.fresh_ids_from = next_file_id(world);
  options.trusted = true;  // checked templates, or written from live objects
  SceneBuilder b(world, objects, std::move(options));
  b.run();
  b.report().log();
  std::vector<GameObject*> roots = b.roots();
  if (roots.empty()) return nullptr;
  GameObject* root = roots.front();
  Transform& t = root->transform();
  if (position && rotation) {
    t.set_position_and_rotation(*position, *rotation);
  } else if (placement_from) {
    t.set_position_and_rotation(placement_from->position(), placement_from->rotation());
    t.set_local_scale(placement_from->lossy_scale());
  }
  return root;
}

// Ids for the copy: the copied objects get 1..n, objects outside get ids in
// a range of their own and are handed back as they are.
class CopyContext final : public WriteContext {
 public:
  static constexpr std::uint64_t kOutside = std::uint64_t{1} << 62;
  std::uint64_t id_of(const GameObject& o) override {
    auto it = inside.find(&o);
    if (it != inside.end()) return it->second;
    auto [ot, fresh] = outside_ids.emplace(&o, kOutside + outside.size());
    if (fresh) outside.emplace_back(const_cast<GameObject*>(&o));
    return ot->second;
  }
  GameObject* resolve_outside(std::uint64_t id) const {
    if (id < kOutside || id - kOutside >= outside.size()) return nullptr;
    return outside[id - kOutside].get();
  }
  std::unordered_map<const GameObject*, std::uint64_t> inside;
  std::unordered_map<const GameObject*, std::uint64_t> outside_ids;
  std::vector<Ref<GameObject>> outside;
};

GameObject* copy_object(GameObject& original, const Vec3* position, const Quat* rotation, Transform* parent) {
  std::vector<GameObject*> subtree;
  std::vector<Transform*> stack{&original.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    subtree.push_back(&t->game_object());
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  CopyContext ctx;
  for (std::size_t i = 0; i < subtree.size(); ++i) ctx.inside[subtree[i]] = i + 1;
  const Document objects = to_document(save_objects(subtree, ctx));
  BuildOptions o;
  o.file = fmt::format("(copy of '{}')", original.path());
  o.parent = parent;
  o.external = [&ctx](std::uint64_t id) { return ctx.resolve_outside(id); };
  return build_copy(original.world(), objects.root(), std::move(o), position, rotation,
                    parent ? nullptr : &original.transform());
}

// The template's objects as the builder reads them: the loader's document, or
// one made here for a template put together in code.
const DocNode& objects_of(const Template& t, Document& made) {
  if (!t.document.root().is_null()) return t.document.root();
  made = to_document(t.objects);
  return made.root();
}

}  // namespace

GameObject* instantiate(World& world, const Template& original, const Vec3& position, const Quat& rotation,
                        Transform* parent) {
  Document made;
  BuildOptions o;
  o.file = original.file;
  o.path = fmt::format("template '{}' objects", original.name);
  o.assets = original.scope;
  o.parent = parent;
  return build_copy(world, objects_of(original, made), std::move(o), &position, &rotation, nullptr);
}

GameObject* instantiate(World& world, const Template& original, Transform* parent) {
  Document made;
  BuildOptions o;
  o.file = original.file;
  o.path = fmt::format("template '{}' objects", original.name);
  o.assets = original.scope;
  o.parent = parent;
  return build_copy(world, objects_of(original, made), std::move(o), nullptr, nullptr, nullptr);
}

GameObject* instantiate(GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  return copy_object(original, &position, &rotation, parent);
}

GameObject* instantiate(GameObject& original, Transform* parent) { return copy_object(original, nullptr, nullptr, parent); }

Component* instantiate_component(Component& original, const Vec3* position, const Quat* rotation, Transform* parent) {
  GameObject& obj = original.game_object();
  // The same component of the copy: the same class, the same place among them.
  int index = 0;
  for (Component* c : obj.components()) {
    if (c == &original) break;
    if (c->class_id() == original.class_id()) ++index;
  }
  GameObject* copy = copy_object(obj, position, rotation, parent);
  if (!copy) return nullptr;
  for (Component* c : copy->components())
    if (c->class_id() == original.class_id() && index-- == 0) return c;
  return nullptr;
}

}  // namespace eng
