/*
 * Reads the ordered list of a build's scenes from JSON and answers lookups by name or by index.
 * read() loads the document and passes it to parse(), which goes on past a faulty entry so that
 * one run reports as many faults as it can. A list is returned only when no fault was added. An
 * entry's index equals its place in the list, which lets at() use the index directly as a
 * subscript.
 */
#include "engine/scene/scene_manager.hpp"

#include <fmt/format.h>

namespace eng {

using scene_detail::check_keys;
using scene_detail::json_kind;

std::optional<BuildList> BuildList::read(const std::filesystem::path& file, SceneReport& report) {
  std::optional<Json> doc = read_json_file(file, report);
  if (!doc) return std::nullopt;
  return parse(*doc, file, report);
}

std::optional<BuildList> BuildList::parse(const Json& doc, const std::filesystem::path& file, SceneReport& report) {
  const std::string f = file.string();
  const std::size_t before = report.faults.size();
  if (!doc.is_object()) {
    report.add(f, {}, fmt::format("a build list is an object {{\"scenes\": [...]}}, got {}", json_kind(doc)));
    return std::nullopt;
  }
  check_keys(doc, {"scenes"}, f, {}, "a build list", report);
  auto scenes = doc.find("scenes");
  if (scenes == doc.end() || !scenes->is_array()) {
    report.add(f, "scenes", "a build list needs a \"scenes\" array");
    return std::nullopt;
  }
  BuildList list;
  for (std::size_t i = 0; i < scenes->size(); ++i) {
    const Json& s = (*scenes)[i];
    std::string path = scene_detail::index_path("scenes", i);
    if (!s.is_object()) {
      report.add(f, path, fmt::format("expected a scene entry object, got {}", json_kind(s)));
      continue;
    }
    check_keys(s, {"index", "name", "file"}, f, path, "a build list entry", report);
    BuildListEntry e;
    // The place in the array is what counts, and the written index has only to agree with it: the
    // third entry must say 2, and any other number is a fault.
    e.index = static_cast<int>(i);
    auto index = s.find("index");
    if (index == s.end() || !index->is_number_integer()) {
      report.add(f, path + ".index", "a scene entry needs its build index (an integer)");
    } else if (index->get<std::int64_t>() != static_cast<std::int64_t>(i)) {
      report.add(f, path + ".index", fmt::format("build index {} does not match the entry's place in the list ({})", index->dump(), i));
    }
    auto name = s.find("name");
    if (name == s.end() || !name->is_string() || name->get<std::string_view>().empty()) {
      report.add(f, path + ".name", "a scene entry needs a name (a non-empty string)");
    } else {
      e.name = name->get<std::string>();
      if (const BuildListEntry* other = list.find(e.name))
        report.add(f, path + ".name", fmt::format("duplicate scene name \"{}\" (also index {})", e.name, other->index));
    }
    auto sf = s.find("file");
    if (sf == s.end() || !sf->is_string() || sf->get<std::string_view>().empty()) {
      report.add(f, path + ".file", "a scene entry needs a file name");
    } else {
      // A relative name is taken from the build list's own folder, not from the working directory;
      // an absolute one replaces that folder.
      e.file = file.parent_path() / sf->get<std::string>();
      std::error_code ec;
      if (!std::filesystem::is_regular_file(e.file, ec))
        report.add(f, path + ".file", fmt::format("no scene file {}", e.file.string()));
    }
    // An entry with a faulty index or file is kept too, so later entries are still checked against
    // its name. The fault count below rejects the list as a whole.
    list.entries_.push_back(std::move(e));
  }
  if (report.faults.size() != before) return std::nullopt;
  return list;
}

const BuildListEntry* BuildList::find(std::string_view name) const {
  for (const BuildListEntry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

const BuildListEntry* BuildList::at(int index) const {
  return index >= 0 && index < static_cast<int>(entries_.size()) ? &entries_[index] : nullptr;
}

void BuildList::add(std::string name, std::filesystem::path file) {
  // The size before the push becomes the index, so the first entry gets 0. Pointers from find()
  // and at() lead into entries_ and may dangle once an entry is added.
  entries_.push_back({std::move(name), static_cast<int>(entries_.size()), std::move(file)});
}

}  // namespace eng
