/*
 * Validates scene data and prints what the reflection registry knows about classes, assets,
 * records and enumerations. The check takes the faults of the engine's scene checker, adds the
 * registered classes that a build list leaves unused, and turns the total into an exit status.
 * Listing and describing walk field types recursively into a map sorted by name, which serves both
 * the list of types and the details of a single one. They read the global registry as they find
 * it, so a class not registered by then does not appear.
 */
#include "apps/mission/tools.hpp"

#include "apps/mission/data_dir.hpp"
#include "apps/mission/runner.hpp"
#include "engine/anim/curve_targets.hpp"
#include "engine/reflect/names.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/scene/check.hpp"
#include "game/level/level_checks.hpp"
#include "game/player/nav_checks.hpp"
#include "game/registry.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace mission {

int run_check(const std::vector<std::string>& paths, const std::filesystem::path& data) {
  std::vector<std::filesystem::path> list(paths.begin(), paths.end());
  if (list.empty()) {
    std::string why;
    const std::optional<std::filesystem::path> dir = find_data_dir(data, why);
    if (!dir) {
      fmt::print(stderr, "mission check: {}\n", why);
      return kExitError;
    }
    list.push_back(*dir / "scenes");
  }
  // The game's and the animation checks are registered before check_scene_paths runs, so that they
  // can take part in it.
  game::register_level_checks();
  game::register_nav_checks();  // walkers, goals and routes on the navigation meshes
  eng::register_anim_checks();  // every clip's curves find their transforms
  eng::CheckResult r = eng::check_scene_paths(list);
  for (const eng::SceneFault& f : r.report.faults) fmt::print("{}\n", f.to_string());
  // Unused classes are added to the scene faults in one total: two faults and one unused class
  // print "3 faults" and return kExitError.
  std::size_t n = r.report.faults.size();
  // Every class the game registers sits in some scene of the game: listed
  // here are those that no scene of a checked build list uses.
  for (const eng::BuildListUse& use : r.build_lists)
    for (const eng::ClassInfo* c : eng::unused_classes(game::game_classes(), use.classes)) {
      fmt::print("{}: class \"{}\" is registered, but no scene of this build list uses it\n", use.file.string(), c->name);
      ++n;
    }
  fmt::print("{} file{} checked, {} fault{}\n", r.files, r.files == 1 ? "" : "s", n, n == 1 ? "" : "s");
  return n == 0 ? 0 : kExitError;
}

namespace {

// A record or enumeration type that some field uses, and where.
struct NamedType {
  const eng::TypeInfo* type = nullptr;
  std::vector<std::string> used_by;  // "ObjectiveManager.objectives"
};

// Strips the array layers off a type, then files a record or enumeration under its name together
// with the place that uses it; other kinds are dropped. A record's own fields are followed only
// the first time it is met, which ends the recursion for a record that holds an array of itself
// and keeps its inner uses from being listed twice. For a field "A.items" that is an array of
// record R, R is noted as used by "A.items", and R's field x is then visited as "R.x".
void collect(const eng::TypeInfo& type, const std::string& where, std::map<std::string, NamedType>& out) {
  const eng::TypeInfo* t = &type;
  while (t->kind == eng::TypeKind::Array) t = t->element;
  if (t->kind != eng::TypeKind::Record && t->kind != eng::TypeKind::Enum) return;
  NamedType& named = out[t->name];
  const bool first = named.type == nullptr;
  // Set before the recursion below, because a non-null type is what marks the name as already met.
  named.type = t;
  named.used_by.push_back(where);
  if (first && t->kind == eng::TypeKind::Record)
    for (const eng::FieldInfo& f : t->fields) collect(*f.type, t->name + "." + f.name, out);
}

// Every record and enumeration the registered classes use, by name. Derived
// classes repeat their base's fields; each use is listed where it is declared.
std::map<std::string, NamedType> named_types() {
  std::map<std::string, NamedType> out;
  const eng::Registry& reg = eng::Registry::global();
  for (const eng::ClassInfo* c : reg.classes())
    for (const eng::FieldInfo& f : c->fields)
      if (!c->base || !c->base->field(f.name)) collect(*f.type, c->name + "." + f.name, out);
  for (const eng::AssetClassInfo* a : reg.asset_classes())
    for (const eng::FieldInfo& f : a->fields->fields) collect(*f.type, a->name + "." + f.name, out);
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

std::string enum_values(const eng::TypeInfo& type) {
  std::vector<std::string> values;
  for (const eng::EnumValue& v : type.enum_values) values.push_back(fmt::format("{} = {}", v.name, v.value));
  return joined(values);
}

}  // namespace

int run_classes() {
  const eng::Registry& reg = eng::Registry::global();
  std::vector<std::string> names;
  for (const eng::ClassInfo* c : reg.classes()) names.push_back(c->name);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) fmt::print("{}\n", n);
  names.clear();
  for (const eng::AssetClassInfo* a : reg.asset_classes()) names.push_back(a->name);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) fmt::print("{} (asset)\n", n);
  // Needs no sort of its own, since the map iterates in name order.
  for (const auto& [name, named] : named_types())
    fmt::print("{} ({})\n", name, named.type->kind == eng::TypeKind::Record ? "record" : "enumeration");
  return 0;
}

namespace {

// Prints the fields in aligned columns of name, type and default, with the field's names source
// appended where it has one. Defaults are read out of `instance`; when it is null, each default
// shows as "-". Column widths start at 4 and grow to the longest entry, so "hp" and "maxSpeed" are
// both padded to 8.
void print_fields(const std::vector<eng::FieldInfo>& fields, void* instance) {
  if (fields.empty()) {
    fmt::print("fields: none\n");
    return;
  }
  std::size_t name_w = 4, type_w = 4;
  for (const eng::FieldInfo& f : fields) {
    name_w = std::max(name_w, f.name.size());
    type_w = std::max(type_w, f.type->name.size());
  }
  fmt::print("fields:\n");
  for (const eng::FieldInfo& f : fields) {
    std::string def = instance ? eng::describe_value(*f.type, f.address(instance)) : "-";
    std::string names = f.names ? fmt::format("  [names: {}]", f.names) : "";
    fmt::print("  {:<{}}  {:<{}}  {}{}\n", f.name, name_w, f.type->name, type_w, def, names);
  }
}

// The records and enumerations that these fields use, one line each.
void print_used_types(const std::vector<eng::FieldInfo>& fields) {
  std::map<std::string, NamedType> used;
  // Nested records are followed too, so a type reached only through another record's field also
  // gets its line.
  for (const eng::FieldInfo& f : fields) collect(*f.type, f.name, used);
  std::vector<std::string> records, enums;
  for (const auto& [name, named] : used) {
    if (named.type->kind == eng::TypeKind::Record) {
      std::vector<std::string> parts;
      for (const eng::FieldInfo& f : named.type->fields) parts.push_back(fmt::format("{} {}", f.name, f.type->name));
      records.push_back(fmt::format("  {}: {}", name, joined(parts)));
    } else {
      enums.push_back(fmt::format("  {}: {}", name, enum_values(*named.type)));
    }
  }
  if (!records.empty()) fmt::print("records:\n{}\n", fmt::join(records, "\n"));
  if (!enums.empty()) fmt::print("enumerations:\n{}\n", fmt::join(enums, "\n"));
}

// Describes a type found by named_types, whose entries always carry a non-null type. An
// enumeration prints its values and is done; a record is printed like a class, with its fields,
// their defaults and the types they use.
int describe_named(const NamedType& named) {
  const eng::TypeInfo& t = *named.type;
  if (t.kind == eng::TypeKind::Enum) {
    fmt::print("{} (enumeration, used by {})\nvalues:\n", t.name, joined(named.used_by));
    std::size_t w = 4;
    for (const eng::EnumValue& v : t.enum_values) w = std::max(w, v.name.size());
    for (const eng::EnumValue& v : t.enum_values) fmt::print("  {:<{}}  {}\n", v.name, w, v.value);
    return 0;
  }
  fmt::print("{} (record, used by {})\n", t.name, joined(named.used_by));
  // A record type without make_default leaves this empty, and print_fields then shows "-" for the
  // defaults. The pointer has to stay alive across that call, which reads through the raw address.
  std::shared_ptr<void> instance = t.make_default ? t.make_default() : nullptr;
  print_fields(t.fields, instance.get());
  print_used_types(t.fields);
  return 0;
}

}  // namespace

// Tries the name as a class, then as an asset class, then as a record or enumeration, and
// describes the first match; a name shared between kinds therefore shows only the earlier one.
// Without a match, a suggestion drawn from all these groups goes to stderr and the result is
// kExitError.
int run_describe(const std::string& class_name) {
  const eng::Registry& reg = eng::Registry::global();
  if (const eng::ClassInfo* info = reg.find(class_name)) {
    std::string kind = info->is_behaviour ? "behaviour" : "component";
    if (info->base) {
      fmt::print("{} : {} ({})\n", info->name, info->base->name, kind);
    } else {
      fmt::print("{} ({})\n", info->name, kind);
    }
    // Defaults come from an instance on an inactive scratch object: no
    // lifecycle call runs.
    eng::World scratch;
    eng::GameObject* holder = scratch.create_object("describe");
    holder->set_active(false);
    // A class without a create function is abstract and gives null here, so its fields are still
    // listed but without defaults.
    eng::Component* instance = info->create ? info->create(*holder) : nullptr;
    if (!info->create) fmt::print("abstract: no defaults\n");
    print_fields(info->fields, instance);
    fmt::print("operations:\n");
    for (const eng::OpInfo& op : info->ops) fmt::print("  {}({})\n", op.name, op.arg_type);
    if (info->is_behaviour) fmt::print("  enabled(bool)  [every behaviour]\n");
    if (info->ops.empty() && !info->is_behaviour) fmt::print("  none\n");
    print_used_types(info->fields);
    return 0;
  }
  if (const eng::AssetClassInfo* asset = reg.find_asset(class_name)) {
    fmt::print("{} (asset)\n", asset->name);
    std::unique_ptr<eng::Asset> instance = asset->create();
    // The field addresses are taken relative to what record() returns, not to the asset pointer
    // itself.
    print_fields(asset->fields->fields, asset->record(instance.get()));
    print_used_types(asset->fields->fields);
    return 0;
  }
  const std::map<std::string, NamedType> types = named_types();
  if (auto it = types.find(class_name); it != types.end()) return describe_named(it->second);
  std::vector<std::string_view> known = reg.class_names();
  for (const eng::AssetClassInfo* a : reg.asset_classes()) known.push_back(a->name);
  // These entries are views into the keys of `types`, so the map has to outlive the did_you_mean
  // call.
  for (const auto& [name, named] : types) known.push_back(name);
  std::fprintf(stderr, "unknown class, record or enumeration '%s'%s\n", class_name.c_str(),
               eng::did_you_mean(class_name, known).c_str());
  return kExitError;
}

}  // namespace mission
