/*
 * Keeps a collection of named assets, reads batches of them from JSON and writes its own back out.
 * A library may stand on a parent: lookups try this library first and then go up the chain, while
 * new assets go into this one alone. load_file() keeps a file from being read twice and hands its
 * array to load(), which builds the batch in a temporary library on top of this one and moves it
 * over only when no fault was added. owned_ and classes_ run in parallel, and by_name_ holds plain
 * pointers to what owned_ keeps, so the three change together.
 */
#include "engine/scene/assets.hpp"

#include "engine/scene/builder.hpp"

#include "engine/reflect/names.hpp"

#include <fmt/format.h>

namespace eng {

using scene_detail::check_keys;
using scene_detail::json_kind;

// load() looks asset classes up by name in the registry, so this has to run before a file with
// templates is loaded.
void register_scene_classes() { Registry::global().add_asset<Template>(); }

// One name can stand for assets of different classes, so the whole range of equal names is tried
// until matches accepts one. With a null matches the first asset of that name is returned. Parents
// are not searched here.
Asset* AssetLibrary::find_here(std::string_view name, bool (*matches)(const Asset*)) const {
  auto [lo, hi] = by_name_.equal_range(std::string(name));
  for (auto it = lo; it != hi; ++it)
    if (!matches || matches(it->second)) return it->second;
  return nullptr;
}

Asset* AssetLibrary::find(std::string_view name, const TypeInfo& ref_type) const {
  for (const AssetLibrary* lib = this; lib; lib = lib->parent_)
    if (Asset* a = lib->find_here(name, ref_type.asset_matches)) return a;
  return nullptr;
}

// Lists this library's assets in the order they were inserted, then each parent's in turn. A name
// that occurs more than once along the chain is listed each time.
std::vector<std::string> AssetLibrary::names(const TypeInfo& ref_type) const {
  std::vector<std::string> out;
  for (const AssetLibrary* lib = this; lib; lib = lib->parent_)
    for (const auto& a : lib->owned_)
      if (!ref_type.asset_matches || ref_type.asset_matches(a.get())) out.push_back(a->name);
  return out;
}

Asset* AssetLibrary::find(std::string_view name, const AssetClassInfo& cls) const {
  for (const AssetLibrary* lib = this; lib; lib = lib->parent_)
    if (Asset* a = lib->find_here(name, cls.is_instance)) return a;
  return nullptr;
}

// by_name_ is filled first because the move below empties asset; the stored pointer stays good,
// since moving a unique_ptr leaves the asset itself in place. Duplicates are the caller's concern.
// cls may be null, and save() then leaves the asset out.
void AssetLibrary::insert(std::unique_ptr<Asset> asset, const AssetClassInfo* cls) {
  by_name_.emplace(asset->name, asset.get());
  owned_.push_back(std::move(asset));
  classes_.push_back(cls);
}

const AssetClassInfo* AssetLibrary::class_of(const Asset& asset) const {
  for (std::size_t i = 0; i < owned_.size(); ++i)
    if (owned_[i].get() == &asset) return classes_[i];
  // Made elsewhere: the first registered class it is an instance of.
  for (const AssetClassInfo* cls : Registry::global().asset_classes())
    if (cls->is_instance(&asset)) return cls;
  return nullptr;
}

// Takes ownership in any case: an asset that is refused is destroyed on return. The duplicate
// check covers the parents too, but goes by class, so assets of unrelated classes may share a
// name. An asset that no registered class claims is added without that check, with a null class.
bool AssetLibrary::add(std::unique_ptr<Asset> asset) {
  if (!asset) return false;
  const AssetClassInfo* cls = nullptr;
  for (const AssetClassInfo* c : Registry::global().asset_classes())
    if (c->is_instance(asset.get())) {
      cls = c;
      break;
    }
  if (cls && find(asset->name, *cls)) {
    Log::error("Asset \"{}\" ({}) is already in the library", asset->name, cls->name);
    return false;
  }
  insert(std::move(asset), cls);
  return true;
}

void AssetLibrary::clear() {
  by_name_.clear();
  owned_.clear();
  classes_.clear();
  files_.clear();
}

namespace {

class AssetReadContext final : public ReadContext {
 public:
  explicit AssetReadContext(const AssetLibrary& lib) : lib_(lib) {}
  // Asset fields are read outside any scene, so an object id in them resolves to nothing.
  GameObject* object_by_id(std::uint64_t) override { return nullptr; }
  Asset* asset_by_name(std::string_view name, const TypeInfo& type) override { return lib_.find(name, type); }
  std::vector<std::string> asset_names(const TypeInfo& type) override { return lib_.names(type); }

 private:
  const AssetLibrary& lib_;
};

// Root objects of a list of object definitions: those without a parent.
std::size_t count_roots(const Json& objects) {
  // A parent that is missing, null or the integer 0 marks a root: three objects with no parent,
  // parent 0 and parent 1 give 2. Elements that are not objects are skipped here and reported by
  // validate_objects().
  std::size_t n = 0;
  for (const Json& o : objects) {
    if (!o.is_object()) continue;
    auto p = o.find("parent");
    if (p == o.end() || p->is_null() || (p->is_number_integer() && p->get<std::int64_t>() == 0)) ++n;
  }
  return n;
}

}  // namespace

bool AssetLibrary::load(const Json& assets, const std::string& file, const std::string& path, SceneReport& report) {
  if (!assets.is_array()) {
    report.add(file, path, fmt::format("expected an array of assets, got {}", json_kind(assets)));
    return false;
  }
  // The report may already hold faults from elsewhere, so success is judged by whether the count
  // has grown, not by whether it is zero.
  const std::size_t before = report.faults.size();
  const Registry& reg = Registry::global();
  const AssetClassInfo* template_class = reg.find_asset(detail::class_name_of<Template>());
  // Stage the new assets over this library: they see each other and what is
  // here already, and nothing is added unless all of them are sound.
  AssetLibrary staged(this);
  struct Pending {
    Asset* asset;
    const AssetClassInfo* cls;
    const Json* def;
    std::string path;
  };
  std::vector<Pending> pending;
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const Json& def = assets[i];
    std::string apath = scene_detail::index_path(path, i);
    if (!def.is_object()) {
      report.add(file, apath, fmt::format("expected an asset object, got {}", json_kind(def)));
      continue;
    }
    check_keys(def, {"type", "name", "fields", "objects"}, file, apath, "an asset", report);
    auto type = def.find("type");
    if (type == def.end() || !type->is_string()) {
      report.add(file, apath + ".type", "an asset needs a type (an asset class name)");
      continue;
    }
    const AssetClassInfo* cls = reg.find_asset(type->get<std::string_view>());
    if (!cls) {
      std::vector<std::string_view> known;
      for (const AssetClassInfo* a : reg.asset_classes()) known.push_back(a->name);
      report.add(file, apath + ".type",
                 fmt::format("unknown asset class \"{}\"{}", type->get<std::string_view>(),
                             did_you_mean(type->get<std::string_view>(), known)));
      continue;
    }
    auto name = def.find("name");
    if (name == def.end() || !name->is_string() || name->get<std::string_view>().empty()) {
      report.add(file, apath + ".name", "an asset needs a name (a non-empty string)");
      continue;
    }
    std::string n = name->get<std::string>();
    // Both searches are needed: the first catches a duplicate within the batch, the second one in
    // this library or its parents.
    if (staged.find_here(n, cls->is_instance) || find(n, *cls)) {
      report.add(file, apath + ".name", fmt::format("duplicate asset \"{}\" ({})", n, cls->name));
      continue;
    }
    std::unique_ptr<Asset> a = cls->create();
    a->name = n;
    pending.push_back({a.get(), cls, &def, std::move(apath)});
    staged.insert(std::move(a), cls);
  }
  AssetReadContext ctx(staged);
  // Values are read in a second pass, when every accepted asset of the batch can be found by name.
  // An asset may therefore refer to one further down the array, which ctx finds through staged.
  for (const Pending& p : pending) {
    const Json& def = *p.def;
    if (p.cls == template_class) {
      auto* t = static_cast<Template*>(p.asset);
      if (def.contains("fields")) report.add(file, p.path + ".fields", "a template has objects, not fields");
      auto objects = def.find("objects");
      if (objects == def.end() || !objects->is_array()) {
        report.add(file, p.path + ".objects", "a template needs an array of objects");
        continue;
      }
      t->objects = *objects;
      t->file = file;
      t->scope = this;
      std::size_t roots = count_roots(*objects);
      if (roots != 1)
        report.add(file, p.path + ".objects", fmt::format("a template needs exactly one root object, found {}", roots));
      t->document = to_document(t->objects);
      // A trial build against staged, so the objects may use assets of the same batch that this
      // library does not hold yet.
      SceneReport r = validate_objects(t->document.root(), file, p.path + ".objects", &staged);
      for (SceneFault& f : r.faults) report.faults.push_back(std::move(f));
      continue;
    }
    if (def.contains("objects")) report.add(file, p.path + ".objects", fmt::format("only templates have objects; {} has fields", p.cls->name));
    auto fields = def.find("fields");
    if (fields == def.end()) continue;
    read_value(*p.cls->fields, p.cls->record(p.asset), *fields, p.path + ".fields", ctx);
    report.take(ctx, file);
  }
  if (report.faults.size() != before) return false;
  // Only ownership changes hands. The assets keep their addresses, so references between assets of
  // the batch outlive staged.
  for (std::size_t i = 0; i < staged.owned_.size(); ++i) insert(std::move(staged.owned_[i]), staged.classes_[i]);
  return true;
}

bool AssetLibrary::loaded_file(const std::filesystem::path& path) const {
  std::error_code ec;
  return files_.count(std::filesystem::weakly_canonical(path, ec).string()) > 0;
}

bool AssetLibrary::load_file(const std::filesystem::path& path, SceneReport& report) {
  std::error_code ec;
  std::string key = std::filesystem::weakly_canonical(path, ec).string();
  if (files_.count(key)) return true;
  std::optional<Json> doc = read_json_file(path, report);
  if (!doc) return false;
  const std::string file = path.string();
  if (!doc->is_object()) {
    report.add(file, {}, fmt::format("an asset file is an object {{\"assets\": [...]}}, got {}", json_kind(*doc)));
    return false;
  }
  const std::size_t before = report.faults.size();
  check_keys(*doc, {"assets"}, file, {}, "an asset file", report);
  auto assets = doc->find("assets");
  if (assets == doc->end()) {
    report.add(file, "assets", "an asset file needs an \"assets\" array");
    return false;
  }
  if (report.faults.size() != before) return false;
  if (!load(*assets, file, "assets", report)) return false;
  // Recorded only after success, so a file that had faults can be loaded again later.
  files_.insert(key);
  return true;
}

Json AssetLibrary::save() const {
  Json out = Json::array();
  for (std::size_t i = 0; i < owned_.size(); ++i) {
    const Asset& a = *owned_[i];
    const AssetClassInfo* cls = classes_[i];
    // Without a class there is no type name to write, and load() could not read the entry back.
    if (!cls) continue;
    Json def = Json::object();
    def["type"] = cls->name;
    def["name"] = a.name;
    if (auto* t = dynamic_cast<const Template*>(&a)) {
      def["objects"] = t->objects;
    } else {
      def["fields"] = write_value(*cls->fields, cls->record(const_cast<Asset*>(&a)), nullptr);
    }
    out.push_back(std::move(def));
  }
  return out;
}

}  // namespace eng
