#include "apps/mission/tools.hpp"

#include "engine/reflect/reflect.hpp"
#include "engine/scene/check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace mission {

int run_check(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> list(paths.begin(), paths.end());
  if (list.empty()) list.emplace_back("scenes");
  eng::CheckResult r = eng::check_scene_paths(list);
  for (const eng::SceneFault& f : r.report.faults) fmt::print("{}\n", f.to_string());
  std::size_t n = r.report.faults.size();
  fmt::print("{} file{} checked, {} fault{}\n", r.files, r.files == 1 ? "" : "s", n, n == 1 ? "" : "s");
  return n == 0 ? 0 : 1;
}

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
  return 0;
}

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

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
    fmt::print("  {:<{}}  {:<{}}  {}\n", f.name, name_w, f.type->name, type_w, def);
  }
}

}  // namespace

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
    eng::Component* instance = info->create ? info->create(*holder) : nullptr;
    if (!info->create) fmt::print("abstract: no defaults\n");
    print_fields(info->fields, instance);
    fmt::print("operations:\n");
    for (const eng::OpInfo& op : info->ops) fmt::print("  {}({})\n", op.name, op.arg_type);
    if (info->is_behaviour) fmt::print("  enabled(bool)  [every behaviour]\n");
    if (info->ops.empty() && !info->is_behaviour) fmt::print("  none\n");
    return 0;
  }
  if (const eng::AssetClassInfo* asset = reg.find_asset(class_name)) {
    fmt::print("{} (asset)\n", asset->name);
    std::unique_ptr<eng::Asset> instance = asset->create();
    print_fields(asset->fields->fields, asset->record(instance.get()));
    return 0;
  }
  std::fprintf(stderr, "unknown class '%s'\n", class_name.c_str());
  for (const eng::ClassInfo* c : reg.classes())
    if (lower(c->name) == lower(class_name)) std::fprintf(stderr, "did you mean '%s'?\n", c->name.c_str());
  return 1;
}

}  // namespace mission
