// The scene names of the front end, beside the ones the level flow loads
// (progress.hpp). The build list in scenes/ uses the same strings. Mind the
// spelling: "levelselecion", and "characterselection" (after a level icon)
// beside "characterSelection" (after the name is saved).
#pragma once

namespace game::scenes {

inline constexpr const char* PlayerSelection = "PlayerSelection";
inline constexpr const char* characterSelection = "characterSelection";
inline constexpr const char* Loading = "Loading";
inline constexpr const char* Main_Scene = "Main_Scene";
inline constexpr const char* SchoolSceneMenu = "SchoolSceneMenu";
inline constexpr const char* select_map = "select_map";

}  // namespace game::scenes
