// Faults found in scene data: the file, the place in it (a JSON path such as
// objects[3].components[0].fields.speed) and what is wrong. Located faults
// also give the line and column and the object the path runs through.
#pragma once

#include "engine/reflect/reflect.hpp"
#include "engine/scene/document.hpp"

#include <nlohmann/json.hpp>  // scene code reads and writes the documents

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct SceneFault {
  std::string file;
  std::string path;     // JSON path; empty for faults of the whole file
  std::string message;
  int line = 0;         // 1-based; malformed JSON, and faults located by locate_faults()
  int column = 0;
  // The object whose definition the path runs through (objects[3]: its id and
  // name), once located; 0 and "" for none.
  std::uint64_t object_id = 0;
  std::string object_name = {};
  // "scenes/Menu.scene.json: objects[2].name: expected a string, got an integer", located:
  // "scenes/Menu.scene.json:14:7: objects[2].name (object 5 "Gate"): expected a string, got an integer"
  std::string to_string() const;
};

class SceneReport {
 public:
  std::vector<SceneFault> faults;
  bool ok() const { return faults.empty(); }
  void add(std::string file, std::string path, std::string message) {
    faults.push_back({std::move(file), std::move(path), std::move(message)});
  }
  // Takes the faults gathered by a ReadContext, naming the file.
  void take(ReadContext& ctx, const std::string& file);
  // One fault per line.
  std::string to_string() const;
  // Writes every fault to the engine log as an error line.
  void log() const;
};

// Parses JSON text; a malformed text gives one fault with its line and column.
std::optional<Json> parse_json(std::string_view text, const std::string& file, SceneReport& report);
// The largest scene, asset or build-list file read (the shipped ones are well under 1 MiB).
inline constexpr std::size_t kMaxJsonFileBytes = std::size_t{64} << 20;
// Reads and parses a regular file of at most kMaxJsonFileBytes; a file that cannot be read, is
// not a regular file (a folder, /dev/zero) or is larger is a fault too.
std::optional<Json> read_json_file(const std::filesystem::path& path, SceneReport& report);
// The same into a scene document (one arena; see document.hpp).
std::optional<Document> parse_document(std::string_view text, const std::string& file, SceneReport& report);
std::optional<Document> read_document_file(const std::filesystem::path& path, SceneReport& report);

// Gives every fault with a JSON path and no line yet the line and column of
// that place in its file, and the id and name of the object it runs through.
// Each file is read once; `texts` holds the ones that are not on disk (scene
// text read from memory), by file name. A path that the text does not hold in
// full is located at its deepest part that it does.
void locate_faults(SceneReport& report, const std::map<std::string, std::string_view>& texts = {});

// Helpers for validating keys of JSON objects.
namespace scene_detail {
// Faults every key of `j` not in `allowed`.
void check_keys(const Json& j, std::initializer_list<std::string_view> allowed, const std::string& file,
                const std::string& path, std::string_view what, SceneReport& report);
void check_keys(const DocNode& j, std::initializer_list<std::string_view> allowed, const std::string& file,
                const std::string& path, std::string_view what, SceneReport& report);
using eng::json_kind;  // "an integer", "a string", ... (engine/reflect, and document.hpp)
std::string index_path(const std::string& base, std::size_t i);
// Empties a large document from the leaves up, which frees it several times
// faster than its own destructor (that one moves every container's children
// onto a stack first).
void release_json(Json& j);
}  // namespace scene_detail

}  // namespace eng
