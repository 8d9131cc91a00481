/*
 * Writes live objects as the JSON that scene files use. save_scene gives every object its id
 * before save_objects starts, because a parent or a field may refer to an object later in the
 * list. Transform values, tag, layer and active state are left out when they equal the default.
 */
#include "engine/scene/scene.hpp"

#include <unordered_map>
#include <unordered_set>

namespace eng {

Json save_objects(const std::vector<GameObject*>& objects, WriteContext& ctx) {
  std::unordered_set<const GameObject*> in_list(objects.begin(), objects.end());
  const Registry& reg = Registry::global();
  Json out = Json::array();
  for (GameObject* o : objects) {
    Json j = Json::object();
    j["id"] = ctx.id_of(*o);
    j["name"] = o->name;
    if (o->tag() != Tag()) j["tag"] = o->tag().name();
    if (o->layer != 0) j["layer"] = o->layer;
    if (!o->active_self()) j["active"] = false;
    // A parent outside the list is not written, so the topmost objects of a partial list are saved
    // as roots.
    if (Transform* p = o->transform().parent(); p && in_list.count(&p->game_object())) j["parent"] = ctx.id_of(p->game_object());
    const Transform& t = o->transform();
    if (t.local_position() != Vec3(0)) j["position"] = write_value(*detail::builtin_vec3(), &t.local_position(), &ctx);
    if (t.local_rotation() != math::kIdentity) j["rotation"] = write_value(*detail::builtin_quat(), &t.local_rotation(), &ctx);
    if (t.local_scale() != Vec3(1)) j["scale"] = write_value(*detail::builtin_vec3(), &t.local_scale(), &ctx);
    Json comps = Json::array();
    for (Component* c : o->components()) {
      const ClassInfo* info = reg.of(*c);
      // An unregistered component has no field list to write from, so it is skipped with a warning
      // and the object is still saved.
      if (!info) {
        Log::warning("'{}': component {} is not registered and is not saved", o->path(), c->class_name());
        continue;
      }
      Json cj = Json::object();
      cj["type"] = info->name;
      if (c->is_behaviour() && !static_cast<Behaviour*>(c)->enabled()) cj["enabled"] = false;
      if (!info->fields.empty()) {
        Json fields = Json::object();
        // Unlike the transform, registered fields are written even at their default values.
        for (const FieldInfo& f : info->fields) fields[f.name] = write_value(*f.type, f.address(c), &ctx);
        cj["fields"] = std::move(fields);
      }
      comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    out.push_back(std::move(j));
  }
  return out;
}

namespace {
class SceneWriteContext final : public WriteContext {
 public:
  std::uint64_t id_of(const GameObject& o) override {
    auto it = ids.find(&o);
    // 0 stands for an object that is not being saved; save_scene gives no object that id.
    return it == ids.end() ? 0 : it->second;
  }
  std::unordered_map<const GameObject*, std::uint64_t> ids;
};
}  // namespace

Json save_scene(const World& world, const SaveOptions& options) {
  std::vector<GameObject*> objects;
  objects.reserve(world.objects().size());
  for (GameObject* o : world.objects())
    if (o && !o->destroying()) objects.push_back(o);
  // Keep file ids; give fresh ones to objects without one (or with a taken one).
  SceneWriteContext ctx;
  std::unordered_set<std::uint64_t> used;
  std::uint64_t next = 1;
  // Fresh ids start above the highest file id, so they cannot clash with a kept one. File ids 3,
  // 0, 3 give next = 4 and are saved as 3, 4, 5.
  for (GameObject* o : objects) next = std::max(next, o->file_id + 1);
  for (GameObject* o : objects) {
    std::uint64_t id = o->file_id;
    if (id == 0 || !used.insert(id).second) id = next++;
    // Kept in the context only; the objects' own file ids do not change.
    ctx.ids[o] = id;
  }
  Json doc = Json::object();
  if (!options.name.empty()) doc["name"] = options.name;
  if (!options.asset_files.empty()) doc["asset_files"] = options.asset_files;
  if (options.assets && options.assets->size() > 0) doc["assets"] = options.assets->save();
  doc["objects"] = save_objects(objects, ctx);
  return doc;
}

}  // namespace eng
