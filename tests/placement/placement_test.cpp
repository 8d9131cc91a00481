// Every class a player can meet is placed in a shipped scene: each class that
// the level flow, checkpoint, front-end, player, activity and action lists register appears as a
// component in a scene of the build list, a shared asset file's templates or a
// level file under scenes/levels/, unless it is listed below with its reason.
#include "engine/platform/runtime.hpp"
#include "engine/reflect/reflect.hpp"
#include "game/action/register.hpp"
#include "game/activities/register.hpp"
#include "game/checkpoints/register.hpp"
#include "game/frontend/frontend.hpp"
#include "game/level/register.hpp"
#include "game/player/register.hpp"
#if __has_include("game/checkpoints/companions_register.hpp")
#include "game/checkpoints/companions_register.hpp"
#define MISSION_COMPANION_LIST 1  // the companions' own list, beside the checkpoint list
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Classes no player meets, with the reason.
const std::map<std::string, std::string> kNotMetByThePlayer = {
    // (none yet)
};

// Classes whose content is not built yet (the levels to come, the free-play
// stations): each goes into its scene with that content and leaves this list
// then (the test fails for a listed class that is placed, so the list only
// shrinks).
const std::set<std::string> kAwaitingTheirContent = {
    // (none: every class is placed)
};

eng::Json read_json(const fs::path& file) {
  std::ifstream in(file);
  EXPECT_TRUE(in) << file;
  return eng::Json::parse(in);
}

// The class names of every component in a scene or asset file (templates too).
void collect_components(const eng::Json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (auto it = j.find("components"); it != j.end() && it->is_array())
      for (const auto& c : *it)
        if (c.is_object() && c.contains("type")) out.insert(c["type"].get<std::string>());
    for (const auto& [key, value] : j.items()) collect_components(value, out);
  } else if (j.is_array()) {
    for (const auto& value : j) collect_components(value, out);
  }
}

std::vector<fs::path> shipped_files() {
  std::vector<fs::path> files;
  const eng::Json list = read_json("scenes/build_list.json");
  for (const auto& s : list["scenes"]) files.push_back(fs::path("scenes") / s["file"].get<std::string>());
  for (const auto& e : fs::directory_iterator("scenes"))
    if (e.path().string().ends_with(".assets.json")) files.push_back(e.path());
  // Included files: the levels and the free-play map's stations.
  for (const char* dir : {"scenes/levels", "scenes/freeplay"})
    if (fs::is_directory(dir))
      for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
  return files;
}

// The classes `list` registers: what the registry gained while it ran.
std::vector<const eng::ClassInfo*> registered_by(void (*list)()) {
  const std::size_t before = eng::Registry::global().classes().size();
  list();
  const auto& all = eng::Registry::global().classes();
  return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
}

TEST(Placement, EveryClassThePlayerCanMeetIsPlacedInAShippedScene) {
  eng::register_engine_classes();
  std::vector<const eng::ClassInfo*> game_classes;
  std::vector<void (*)()> lists = {&game::register_frontend_classes, &game::register_level_classes,
                                   &game::register_checkpoint_classes, &game::register_player_classes,
                                   &game::register_action_classes};
#ifdef MISSION_COMPANION_LIST
  lists.push_back(&game::register_companion_classes);
#endif
  // The activities.
  lists.push_back(&game::register_activity_classes);
  for (auto* list : lists) {
    auto added = registered_by(list);
    game_classes.insert(game_classes.end(), added.begin(), added.end());
  }
  ASSERT_GT(game_classes.size(), 100u) << "nothing registered these classes before the test";

  std::set<std::string> placed;
  for (const fs::path& f : shipped_files()) collect_components(read_json(f), placed);

  std::vector<std::string> missing, stale;
  for (const eng::ClassInfo* c : game_classes) {
    if (!c->create) continue;  // shared bases: only their named classes are placed
    const bool is_placed = placed.count(c->name) > 0;
    const bool listed = kNotMetByThePlayer.count(c->name) > 0 || kAwaitingTheirContent.count(c->name) > 0;
    if (!is_placed && !listed) missing.push_back(c->name);
    if (is_placed && listed) stale.push_back(c->name);
  }
  EXPECT_TRUE(missing.empty()) << "placed in no shipped scene: " << testing::PrintToString(missing);
  EXPECT_TRUE(stale.empty()) << "placed now, take them off the lists: " << testing::PrintToString(stale);
}

}  // namespace
