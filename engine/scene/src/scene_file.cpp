/*
 * Turns scene JSON into checked data and then into objects in a world. A preparation moves through
 * its stages in order: parse the file and its includes, load assets, then build the objects into a
 * scratch world as a check. Faults gather in one report, and a scene with any fault ends without
 * data. Building a sound scene adopts the objects the check made, or runs the builder on the
 * document when they have been used up.
 */
#include "engine/scene/scene.hpp"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace eng {

using scene_detail::check_keys;
using scene_detail::json_kind;

namespace {
const DocNode& empty_array() {
  // Static, because objects() hands out a reference that must outlive the call.
  static const Document a = to_document(Json::array());
  return a.root();
}
}  // namespace

SceneData::~SceneData() = default;

// Walks includes depth first and enters a file in the map before looking at its own objects. That
// ends cycles: if A includes B and B includes A, A is read once through B, and its include of B is
// then found in the map and skipped.
void read_included_files(const DocNode& objects, const std::string& file, IncludedFiles& into, SceneReport& report) {
  if (!objects.is_array()) return;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const DocNode& o = objects[i];
    if (!o.is_object()) continue;
    const DocNode* name = o.find("include");
    // Entries without a usable include name are passed over here without a fault.
    if (!name || !name->is_string() || name->string().empty()) continue;
    std::string key = include_key(file, std::string(name->string()));
    if (into.count(key)) continue;
    std::error_code ec;
    // A missing file gets no map entry, so each include that names it is reported at its own
    // index.
    if (!std::filesystem::is_regular_file(key, ec)) {
      report.add(file, scene_detail::index_path("objects", i) + ".include",
                 fmt::format("cannot read the included file {}", key));
      continue;
    }
    std::optional<Document> doc = read_document_file(key, report);
    if (!doc) continue;
    // The recursion inserts into the same map while `kept` is being walked, so the map type must
    // keep references valid across insertions.
    const DocNode& kept = into.emplace(key, std::move(*doc)).first->second.root();
    if (const DocNode* inner = kept.find("objects")) read_included_files(*inner, key, into, report);
  }
}

// Returns whatever stands under the key, even if it is not an array; step() checks the type before
// going on.
const DocNode& SceneData::objects() const {
  const DocNode* it = doc.root().find("objects");
  return it ? *it : empty_array();
}

ScenePreparation::ScenePreparation(std::filesystem::path file, AssetLibrary& shared)
    : path_(std::move(file)), shared_(shared) {}

// The path is not read in this form, but it still names the scene in faults and is the base for
// relative asset files.
ScenePreparation::ScenePreparation(std::string text, std::filesystem::path file, AssetLibrary& shared)
    : path_(std::move(file)), text_(std::move(text)), shared_(shared) {}

ScenePreparation::~ScenePreparation() {
  builder_.reset();  // before the scratch world it built into
  scratch_.reset();
}

float ScenePreparation::progress() const {
  switch (stage_) {
    case Stage::Read: return 0.0f;
    case Stage::Assets: return 0.1f;
    // The object stage fills the last 0.8: a builder half done gives 0.2 + 0.8 * 0.5 = 0.6.
    case Stage::Objects: return 0.2f + 0.8f * (builder_ ? builder_->progress() : 0.0f);
    case Stage::Finished: return 1.0f;
  }
  return 1.0f;
}

// Leaves data_ null when the text does not parse or its root is not an object, which step() takes
// as the end. Other faults are recorded and reading goes on.
void ScenePreparation::read() {
  const std::string file = path_.string();
  std::optional<Document> doc;
  if (text_) {
    doc = parse_document(*text_, file, report_);
    text_.reset();
  } else {
    doc = read_document_file(path_, report_);
  }
  if (!doc) return;
  if (!doc->root().is_object()) {
    report_.add(file, {}, fmt::format("a scene file is an object {{\"objects\": [...]}}, got {}", json_kind(doc->root())));
    return;
  }
  check_keys(doc->root(), {"name", "asset_files", "assets", "objects"}, file, {}, "a scene file", report_);
  data_ = std::make_unique<SceneData>();
  data_->file = file;
  data_->doc = std::move(*doc);
  // Taken from data_->doc because the local document has just been moved from.
  const DocNode& d = data_->doc.root();
  if (const DocNode* it = d.find("name")) {
    if (it->is_string()) {
      data_->name = std::string(it->string());
    } else {
      report_.add(file, "name", fmt::format("expected a string, got {}", json_kind(*it)));
    }
  }
  // A missing list is a fault, yet the asset stage still runs because objects() then gives an
  // empty array. A list of the wrong type ends the preparation after this stage.
  if (const DocNode* it = d.find("objects"); !it) {
    report_.add(file, "objects", "a scene file needs an \"objects\" array");
  } else if (!it->is_array()) {
    report_.add(file, "objects", fmt::format("expected an array of objects, got {}", json_kind(*it)));
  } else {
    read_included_files(*it, file, data_->includes, report_);
  }
}

// Listed asset files go into the shared library; the scene's own assets go into a library of its
// own, created on top of the shared one.
void ScenePreparation::assets() {
  const std::string file = path_.string();
  const DocNode& d = data_->doc.root();
  if (const DocNode* it = d.find("asset_files")) {
    if (!it->is_array()) {
      report_.add(file, "asset_files", fmt::format("expected an array of file names, got {}", json_kind(*it)));
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const DocNode& f = (*it)[i];
        if (!f.is_string()) {
          report_.add(file, scene_detail::index_path("asset_files", i), fmt::format("expected a file name, got {}", json_kind(f)));
          continue;
        }
        data_->asset_files.emplace_back(f.string());
        // Relative to the scene's folder: "../shared/x.json" named by "levels/a.json" becomes
        // "shared/x.json".
        std::filesystem::path p = (path_.parent_path() / data_->asset_files.back()).lexically_normal();
        // The general fault below is added only when load_file failed without reporting anything
        // itself.
        std::size_t before = report_.faults.size();
        if (!shared_.load_file(p, report_) && report_.faults.size() == before)
          report_.add(file, scene_detail::index_path("asset_files", i), fmt::format("asset file {} could not be read", p.string()));
      }
    }
  }
  // Created even without an "assets" key, since both builds take a pointer to it.
  data_->assets = std::make_unique<AssetLibrary>(&shared_);
  if (const DocNode* it = d.find("assets")) data_->assets->load(to_json(*it), file, "assets", report_);
}

// Reading and assets cost one unit each, whatever their size. With a budget of 3 a fresh
// preparation does both and gives the builder the remaining 1; with 0 nothing advances. Returns
// true once finished.
bool ScenePreparation::step(std::size_t budget) {
  while (budget > 0 && stage_ != Stage::Finished) {
    switch (stage_) {
      case Stage::Read:
        read();
        --budget;
        // Faults in the top level do not stop the rest from being checked.
        stage_ = data_ && data_->objects().is_array() ? Stage::Assets : Stage::Finished;
        break;
      case Stage::Assets: {
        std::size_t before = report_.faults.size();
        assets();
        --budget;
        // Objects are checked against sound assets only (a faulty asset list
        // adds nothing, and every use of it would be reported again).
        stage_ = report_.faults.size() == before ? Stage::Objects : Stage::Finished;
        if (stage_ == Stage::Objects) {
          scratch_ = std::make_unique<World>();
          BuildOptions o;
          o.file = data_->file;
          o.path = "objects";
          o.assets = data_->assets.get();
          // The builder keeps using these pointers over several calls, so data_ must stay in place
          // until the builder is gone.
          o.includes = &data_->includes;
          o.validate_only = true;
          builder_ = std::make_unique<SceneBuilder>(*scratch_, data_->objects(), std::move(o));
        }
        break;
      }
      case Stage::Objects: {
        // The builder counts its own units; hand it what is left.
        if (builder_->run(budget)) {
          for (SceneFault& f : builder_->report().faults) report_.faults.push_back(std::move(f));
          if (report_.ok()) {
            // Sound: what the check built is what a build would make.
            data_->prepared = std::make_unique<SceneData::Prepared>();
            data_->prepared->staging = builder_->staging();
            data_->prepared->roots = builder_->roots();
            builder_.reset();
            // Only the ownership of the world moves, so the staging and root pointers stored above
            // stay valid.
            data_->prepared->world = std::move(scratch_);
          }
          builder_.reset();
          scratch_.reset();
          stage_ = Stage::Finished;
        }
        // The builder had all that was left, so the loop ends here for this call.
        budget = 0;
        break;
      }
      case Stage::Finished:
        break;
    }
  }
  if (finished() && !report_.ok()) data_.reset();
  return finished();
}

std::unique_ptr<SceneData> read_scene(const std::filesystem::path& file, AssetLibrary& shared, SceneReport& report) {
  ScenePreparation p(file, shared);
  p.step();
  // Appended, so one report can gather the faults of several scenes.
  for (const SceneFault& f : p.report().faults) report.faults.push_back(f);
  return p.take();
}

std::unique_ptr<SceneData> read_scene_text(std::string text, const std::filesystem::path& file, AssetLibrary& shared,
                                           SceneReport& report) {
  ScenePreparation p(std::move(text), file, shared);
  p.step();
  for (const SceneFault& f : p.report().faults) report.faults.push_back(f);
  return p.take();
}

// The prepared objects serve one call only: they are moved out of the scene even though it is
// const, and a later call builds afresh from the document.
std::vector<GameObject*> build_scene(World& world, const SceneData& scene) {
  if (std::unique_ptr<SceneData::Prepared> prepared = std::move(scene.prepared); prepared && prepared->staging) {
    // Has to happen before the return, where `prepared` is destroyed and the scratch world with
    // it.
    world.adopt_children(*prepared->staging);
    return std::move(prepared->roots);
  }
  std::vector<GameObject*> roots;
  {
    // The inner scope closes the batch before the roots are returned.
    World::Batch batch(world);
    BuildOptions o;
    o.file = scene.file;
    o.assets = scene.assets.get();
    o.includes = &scene.includes;
    o.trusted = true;
    SceneBuilder b(world, scene.objects(), std::move(o));
    b.run();
    // Validated data builds without faults; anything found now is a bug, but say it.
    b.report().log();
    roots = b.roots();
  }
  return roots;
}

}  // namespace eng
