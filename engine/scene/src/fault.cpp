/*
 * Formats scene faults as text and reads JSON files, recording each failure as a fault in a
 * SceneReport. Both readers load the whole file through one size-limited helper and hand the text
 * to a parser along with the path; an empty result from the helper means a fault has already been
 * added. The key checks append to the same kind of report and carry on after a fault, so one pass
 * names each unknown key.
 */
#include "engine/scene/fault.hpp"

#include "engine/reflect/names.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace eng {

// check_scene_paths also uses this text as its key for dropping duplicates, so two faults that
// format alike are merged there.
std::string SceneFault::to_string() const {
  std::string where = line > 0 ? fmt::format("{}:{}:{}", file, line, column) : file;
  if (path.empty()) return fmt::format("{}: {}", where, message);
  if (object_id == 0 && object_name.empty()) return fmt::format("{}: {}: {}", where, path, message);
  // Id 0 and an empty name each count as absent, and the return above has handled both being
  // absent. Id 12 with name "Door" gives: object 12 "Door".
  std::string object = object_name.empty() ? fmt::format("object {}", object_id)
                       : object_id         ? fmt::format("object {} \"{}\"", object_id, object_name)
                                           : fmt::format("object \"{}\"", object_name);
  return fmt::format("{}: {} ({}): {}", where, path, object, message);
}

void SceneReport::take(ReadContext& ctx, const std::string& file) {
  for (Fault& f : ctx.faults) faults.push_back({file, std::move(f.path), std::move(f.message)});
  // The strings were moved out above, so clearing keeps a reused context from handing over emptied
  // faults again.
  ctx.faults.clear();
}

std::string SceneReport::to_string() const {
  std::string out;
  for (const SceneFault& f : faults) {
    out += f.to_string();
    out += '\n';
  }
  return out;
}

void SceneReport::log() const {
  for (const SceneFault& f : faults) Log::error("{}", f.to_string());
}

namespace {
// The text of a regular file of at most kMaxJsonFileBytes, or a fault.
std::optional<std::string> read_text_file(const std::filesystem::path& path, SceneReport& report) {
  std::error_code ec;
  // A missing path passes this test and is reported when the open fails.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    report.add(path.string(), {}, "not a regular file (a folder or a device is never read)");
    return std::nullopt;
  }
  // On failure the size is meaningless, so each later use of it depends on ec.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxJsonFileBytes) {
    report.add(path.string(), {}, fmt::format("the file is larger than {} MiB", kMaxJsonFileBytes >> 20));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    report.add(path.string(), {}, "cannot read the file");
    return std::nullopt;
  }
  // One byte more than its size on disk, to find a file that grew meanwhile.
  std::string text(ec ? kMaxJsonFileBytes + 1 : static_cast<std::size_t>(size) + 1, '\0');
  // Hitting the end of the file is the normal case here, so gcount, not the stream state, tells
  // how much arrived.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // For a size of 10 the buffer holds 11 bytes: reading 10 is fine, reading 11 means the file
  // grew.
  if (text.size() > kMaxJsonFileBytes || (!ec && text.size() > size)) {
    report.add(path.string(), {}, text.size() > kMaxJsonFileBytes
                                      ? fmt::format("the file is larger than {} MiB", kMaxJsonFileBytes >> 20)
                                      : std::string("the file changed while it was read"));
    return std::nullopt;
  }
  return text;
}
}  // namespace

std::optional<Json> read_json_file(const std::filesystem::path& path, SceneReport& report) {
  std::optional<std::string> text = read_text_file(path, report);
  if (!text) return std::nullopt;
  return parse_json(*text, path.string(), report);
}

std::optional<Document> read_document_file(const std::filesystem::path& path, SceneReport& report) {
  std::optional<std::string> text = read_text_file(path, report);
  if (!text) return std::nullopt;
  return parse_document(*text, path.string(), report);
}

namespace scene_detail {

namespace {
void check_key(std::string_view key, std::initializer_list<std::string_view> allowed, const std::string& file,
               const std::string& path, std::string_view what, SceneReport& report) {
  for (std::string_view a : allowed)
    if (a == key) return;
  std::string names;
  for (std::string_view a : allowed) names += fmt::format("{}{}", names.empty() ? "" : ", ", a);
  report.add(file, path.empty() ? std::string(key) : path + "." + std::string(key),
             fmt::format("unknown key \"{}\" in {} (known: {}){}", key, what, names,
                         did_you_mean(key, std::vector<std::string_view>(allowed))));
}
}  // namespace

// Needs an object: key() throws on the iterator of a non-empty array.
void check_keys(const Json& j, std::initializer_list<std::string_view> allowed, const std::string& file,
                const std::string& path, std::string_view what, SceneReport& report) {
  for (auto it = j.begin(); it != j.end(); ++it) check_key(it.key(), allowed, file, path, what, report);
}

void check_keys(const DocNode& j, std::initializer_list<std::string_view> allowed, const std::string& file,
                const std::string& path, std::string_view what, SceneReport& report) {
  for (const DocMember& m : j.members()) check_key(m.key, allowed, file, path, what, report);
}


// Base "objects" and index 2 give "objects[2]".
std::string index_path(const std::string& base, std::size_t i) { return fmt::format("{}[{}]", base, i); }

}  // namespace scene_detail

}  // namespace eng
