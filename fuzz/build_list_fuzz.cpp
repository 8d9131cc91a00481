// Build lists: any bytes give a list or faults, never a crash.
#include "engine/scene/fault.hpp"
#include "engine/scene/scene_manager.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bytes carry no terminating null, so the view is bounded by `size`.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::SceneReport report;
  // An empty optional ends the work on this input; otherwise the document goes on to
  // BuildList::parse, and both steps share the one report.
  if (std::optional<eng::Json> doc = eng::parse_json(text, "build_list.json", report)) {
    std::optional<eng::BuildList> list = eng::BuildList::parse(*doc, "scenes/build_list.json", report);
    if (list)
      for (const eng::BuildListEntry& e : list->entries()) (void)list->find(e.name);
  }
  (void)report.to_string();
  return 0;
}
