#include "engine/scene/builder.hpp"

#include "engine/scene/assets.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace eng {

using scene_detail::json_kind;

class SceneBuilder::Context final : public ReadContext {
 public:
  explicit Context(SceneBuilder& b) : b_(b) {}
  GameObject* object_by_id(std::uint64_t id) override {
    auto it = b_.by_id_.find(id);
    if (it != b_.by_id_.end()) return b_.built_[it->second];
    return b_.opt_.external ? b_.opt_.external(id) : nullptr;
  }
  Asset* asset_by_name(std::string_view name, const TypeInfo& type) override {
    return b_.opt_.assets ? b_.opt_.assets->find(name, type) : nullptr;
  }

 private:
  SceneBuilder& b_;
};

SceneBuilder::SceneBuilder(World& world, const Json& objects, BuildOptions options)
    : world_(world), source_(objects), opt_(std::move(options)) {}

SceneBuilder::~SceneBuilder() = default;

std::string SceneBuilder::entry_path(std::uint32_t i) const { return fmt::format("{}[{}]", opt_.path, i); }

float SceneBuilder::progress() const {
  if (phase_ == Phase::Done) return 1.0f;
  auto part = [](std::size_t done, std::size_t total) {
    return total == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(total);
  };
  switch (phase_) {
    case Phase::Index: return 0.0f;
    case Phase::Create: return 0.1f + 0.3f * part(cursor_, order_.size());
    case Phase::Components: return 0.4f + 0.3f * part(cursor_, entries_.size());
    case Phase::Fields: return 0.7f + 0.3f * part(cursor_, pending_.size());
    default: return 1.0f;
  }
}

std::vector<GameObject*> SceneBuilder::roots() const {
  std::vector<GameObject*> out;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].parent < 0 && built_[i]) out.push_back(built_[i]);
  return out;
}

bool SceneBuilder::run(std::size_t budget) {
  if (!ctx_) ctx_ = std::make_unique<Context>(*this);
  while (budget > 0 && phase_ != Phase::Done) {
    switch (phase_) {
      case Phase::Index:
        index_all();
        budget -= std::min(budget, entries_.size() + 1);
        phase_ = Phase::Create;
        cursor_ = 0;
        break;
      case Phase::Create:
        if (cursor_ < order_.size()) {
          create(order_[cursor_++]);
          if (!ctx_->faults.empty()) report_.take(*ctx_, opt_.file);
          --budget;
        } else {
          phase_ = Phase::Components;
          cursor_ = 0;
        }
        break;
      case Phase::Components:
        if (cursor_ < entries_.size()) {
          add_components(static_cast<std::uint32_t>(cursor_++));
          --budget;
        } else {
          phase_ = Phase::Fields;
          cursor_ = 0;
        }
        break;
      case Phase::Fields:
        if (cursor_ < pending_.size()) {
          read_fields(pending_[cursor_++]);
          if (!ctx_->faults.empty()) report_.take(*ctx_, opt_.file);
          --budget;
        } else {
          phase_ = Phase::Done;
          report_.take(*ctx_, opt_.file);
        }
        break;
      case Phase::Done:
        break;
    }
  }
  return phase_ == Phase::Done;
}

void SceneBuilder::index_all() {
  const std::string& file = opt_.file;
  if (!source_.is_array()) {
    report_.add(file, opt_.path, fmt::format("expected an array of objects, got {}", json_kind(source_)));
    return;
  }
  const std::size_t n = source_.size();
  entries_.resize(n);
  built_.assign(n, nullptr);
  by_id_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    const Json& o = source_[i];
    e.json = &o;
    if (!o.is_object()) {
      report_.add(file, entry_path(static_cast<std::uint32_t>(i)), fmt::format("expected an object, got {}", json_kind(o)));
      continue;
    }
    e.valid = true;
    const Json* id = nullptr;
    const Json* parent = nullptr;
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string& k = it.key();
      const Json* v = &it.value();
      switch (k.size()) {
        case 2: if (k == "id") { id = v; continue; } break;
        case 3: if (k == "tag") { e.tag = v; continue; } break;
        case 4: if (k == "name") { e.name = v; continue; } break;
        case 5:
          if (k == "layer") { e.layer = v; continue; }
          if (k == "scale") { e.scale = v; continue; }
          break;
        case 6:
          if (k == "active") { e.active = v; continue; }
          if (k == "parent") { parent = v; continue; }
          break;
        case 8:
          if (k == "position") { e.position = v; continue; }
          if (k == "rotation") { e.rotation = v; continue; }
          break;
        case 10: if (k == "components") { e.components = v; continue; } break;
        default: break;
      }
      if (!opt_.trusted)
        report_.add(file, entry_path(static_cast<std::uint32_t>(i)) + "." + k,
                    fmt::format("unknown key \"{}\" in an object (known: id, name, tag, layer, active, parent, position, "
                                "rotation, scale, components)",
                                k));
    }
    if (!id) {
      report_.add(file, entry_path(static_cast<std::uint32_t>(i)) + ".id", "an object needs an id (a positive integer)");
    } else if (!id->is_number_integer() || id->get<std::int64_t>() <= 0) {
      report_.add(file, entry_path(static_cast<std::uint32_t>(i)) + ".id",
                  fmt::format("expected a positive integer id, got {}", id->dump()));
    } else {
      e.id = id->get<std::uint64_t>();
      auto [it, fresh] = by_id_.emplace(e.id, static_cast<std::uint32_t>(i));
      if (!fresh)
        report_.add(file, entry_path(static_cast<std::uint32_t>(i)) + ".id",
                    fmt::format("duplicate id {} (also used by {})", e.id, entry_path(it->second)));
    }
    if (parent && !parent->is_null()) {
      if (!parent->is_number_integer() || parent->get<std::int64_t>() < 0) {
        report_.add(file, entry_path(static_cast<std::uint32_t>(i)) + ".parent",
                    fmt::format("expected an object id or null, got {}", json_kind(*parent)));
      } else {
        e.parent_id = parent->get<std::uint64_t>();
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.parent_id == 0) continue;
    auto it = by_id_.find(e.parent_id);
    if (it == by_id_.end()) {
      report_.add(file, entry_path(static_cast<std::uint32_t>(i)) + ".parent",
                  fmt::format("dangling reference: no object with id {}", e.parent_id));
    } else if (it->second == i) {
      report_.add(file, entry_path(static_cast<std::uint32_t>(i)) + ".parent", "an object cannot be its own parent");
    } else {
      e.parent = static_cast<int>(it->second);
    }
  }
  // Break parent cycles: 0 unvisited, 1 on the current walk, 2 settled.
  std::vector<std::uint8_t> state(n, 0);
  std::vector<std::uint32_t> walk;
  for (std::size_t i = 0; i < n; ++i) {
    walk.clear();
    int cur = static_cast<int>(i);
    while (cur >= 0 && state[cur] == 0) {
      state[cur] = 1;
      walk.push_back(static_cast<std::uint32_t>(cur));
      cur = entries_[cur].parent;
    }
    if (cur >= 0 && state[cur] == 1) {
      report_.add(file, entry_path(static_cast<std::uint32_t>(cur)) + ".parent",
                  fmt::format("parent cycle: object {} is its own ancestor", entries_[cur].id));
      entries_[cur].parent = -1;
    }
    for (std::uint32_t w : walk) state[w] = 2;
  }
  // Creation order: each parent before its children, siblings in file order.
  order_.reserve(n);
  std::vector<bool> placed(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    walk.clear();
    for (int cur = static_cast<int>(i); cur >= 0 && !placed[cur]; cur = entries_[cur].parent) walk.push_back(static_cast<std::uint32_t>(cur));
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
      placed[*it] = true;
      order_.push_back(*it);
    }
  }
  if (opt_.validate_only) {
    staging_ = world_.create_object("(staging)");
    staging_->set_active(false);
  }
}

void SceneBuilder::read(const TypeInfo& type, void* value, const Json& j, std::string_view key, std::uint32_t entry,
                        const std::string* component_base) {
  std::size_t before = ctx_->faults.size();
  read_value(type, value, j, std::string(key), *ctx_);
  if (ctx_->faults.size() == before) return;
  std::string base = component_base ? *component_base : entry_path(entry) + ".";
  for (std::size_t k = before; k < ctx_->faults.size(); ++k) ctx_->faults[k].path.insert(0, base);
}

void SceneBuilder::create(std::uint32_t i) {
  Entry& e = entries_[i];
  if (!e.valid) return;
  const std::string& file = opt_.file;
  std::string name = "GameObject";
  if (e.name) {
    if (e.name->is_string()) {
      name = e.name->get<std::string>();
    } else {
      report_.add(file, entry_path(i) + ".name", fmt::format("expected a string, got {}", json_kind(*e.name)));
    }
  }
  Transform* parent = staging_ ? &staging_->transform() : opt_.parent;
  if (e.parent >= 0 && built_[e.parent]) parent = &built_[e.parent]->transform();
  GameObject* g = world_.create_object(std::move(name), parent);
  built_[i] = g;
  g->file_id = opt_.fresh_ids_from ? opt_.fresh_ids_from + i : e.id;

  if (e.tag) {
    if (e.tag->is_string()) {
      g->set_tag(e.tag->get<std::string_view>());
    } else {
      report_.add(file, entry_path(i) + ".tag", fmt::format("expected a string, got {}", json_kind(*e.tag)));
    }
  }
  if (e.layer) {
    if (e.layer->is_number_integer() && e.layer->get<std::int64_t>() >= 0 && e.layer->get<std::int64_t>() < 32) {
      g->layer = e.layer->get<int>();
    } else {
      report_.add(file, entry_path(i) + ".layer", fmt::format("expected a layer number 0..31, got {}", e.layer->dump()));
    }
  }
  Transform& t = g->transform();
  if (e.position) {
    Vec3 p = t.local_position();
    read(*detail::builtin_vec3(), &p, *e.position, "position", i, nullptr);
    t.set_local_position(p);
  }
  if (e.rotation) {
    Quat q = t.local_rotation();
    read(*detail::builtin_quat(), &q, *e.rotation, "rotation", i, nullptr);
    t.set_local_rotation(q);
  }
  if (e.scale) {
    Vec3 sc = t.local_scale();
    read(*detail::builtin_vec3(), &sc, *e.scale, "scale", i, nullptr);
    t.set_local_scale(sc);
  }
  if (e.active) {
    if (e.active->is_boolean()) {
      if (!e.active->get<bool>()) g->set_active(false);
    } else {
      report_.add(file, entry_path(i) + ".active", fmt::format("expected a boolean, got {}", json_kind(*e.active)));
    }
  }
}

void SceneBuilder::add_components(std::uint32_t i) {
  GameObject* g = built_[i];
  const Json* list = entries_[i].components;
  if (!g || !list) return;
  const std::string& file = opt_.file;
  auto path_of = [&](std::size_t k) { return fmt::format("{}.components[{}]", entry_path(i), k); };
  if (!list->is_array()) {
    report_.add(file, entry_path(i) + ".components", fmt::format("expected an array of components, got {}", json_kind(*list)));
    return;
  }
  const Registry& reg = Registry::global();
  for (std::size_t k = 0; k < list->size(); ++k) {
    const Json& c = (*list)[k];
    if (!c.is_object()) {
      report_.add(file, path_of(k), fmt::format("expected a component object, got {}", json_kind(c)));
      continue;
    }
    const Json* type = nullptr;
    const Json* enabled = nullptr;
    const Json* fields = nullptr;
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") type = &it.value();
      else if (key == "fields") fields = &it.value();
      else if (key == "enabled") enabled = &it.value();
      else if (!opt_.trusted)
        report_.add(file, path_of(k) + "." + key,
                    fmt::format("unknown key \"{}\" in a component (known: type, enabled, fields)", key));
    }
    if (!type) {
      report_.add(file, path_of(k) + ".type", "a component needs a type (a class name)");
      continue;
    }
    if (!type->is_string()) {
      report_.add(file, path_of(k) + ".type", fmt::format("expected a class name, got {}", json_kind(*type)));
      continue;
    }
    const std::string& cls = type->get_ref<const std::string&>();
    const ClassInfo* info = reg.find(cls);
    if (!info) {
      report_.add(file, path_of(k) + ".type", fmt::format("unknown class \"{}\"", cls));
      continue;
    }
    if (!info->create) {
      report_.add(file, path_of(k) + ".type", fmt::format("class \"{}\" cannot be created (it is abstract)", cls));
      continue;
    }
    Component* comp = info->create(*g);
    if (enabled) {
      if (!enabled->is_boolean()) {
        report_.add(file, path_of(k) + ".enabled", fmt::format("expected a boolean, got {}", json_kind(*enabled)));
      } else if (!info->is_behaviour) {
        report_.add(file, path_of(k) + ".enabled", fmt::format("{} is not a behaviour and has no enabled flag", cls));
      } else if (!enabled->get<bool>()) {
        static_cast<Behaviour*>(comp)->set_enabled(false);
      }
    }
    if (!fields) continue;
    if (!fields->is_object()) {
      report_.add(file, path_of(k) + ".fields", fmt::format("expected an object of field values, got {}", json_kind(*fields)));
      continue;
    }
    pending_.push_back({comp, info, fields, i, static_cast<std::uint32_t>(k)});
  }
}

void SceneBuilder::read_fields(const PendingFields& p) {
  std::string base;  // made only when there is a fault to report
  auto full_base = [&]() -> const std::string& {
    if (base.empty()) base = fmt::format("{}.components[{}].fields.", entry_path(p.entry), p.index);
    return base;
  };
  for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
    const FieldInfo* f = p.info->field(it.key());
    if (!f) {
      report_.add(opt_.file, full_base() + it.key(), fmt::format("unknown field \"{}\" of {}", it.key(), p.info->name));
      continue;
    }
    std::size_t before = ctx_->faults.size();
    read_value(*f->type, f->address(p.component), it.value(), it.key(), *ctx_);
    for (std::size_t k = before; k < ctx_->faults.size(); ++k) ctx_->faults[k].path.insert(0, full_base());
  }
}

SceneReport validate_objects(const Json& objects, const std::string& file, const std::string& path,
                             const AssetLibrary* assets) {
  World scratch;
  BuildOptions o;
  o.file = file;
  o.path = path;
  o.assets = assets;
  o.validate_only = true;
  SceneBuilder b(scratch, objects, std::move(o));
  b.run();
  return std::move(b.report());
}

}  // namespace eng
