// A free-play run (`mission play --station TITLE`): on the map, the station's
// button is found by what it shows (the button whose label reads the title)
// and tapped in its middle as a person would; the station's outcome is read
// off the map's result line. docs/RUNNER.md, "mission play --station".
#pragma once

#include "apps/mission/timeline.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"

#include <cstdint>
#include <string>

namespace game {
class FreePlayMap;
}

namespace mission {

inline constexpr const char* kMapScene = "select_map";

class StationRun {
 public:
  enum class Outcome { None, Won, Lost };

  explicit StationRun(std::string title) : title_(std::move(title)) {}

  // Every load of the map (it comes back afresh after each station).
  void scene_loaded(eng::World& world);
  // After each frame on the map. With `input`, the runner taps the station's
  // button (not when a person or a script plays). False with `error` set
  // when the map shows no such station.
  bool after_frame(eng::World& world, eng::Input* input, std::uint64_t frames_in_scene, Timeline& timeline,
                   std::string& error);
  // The outcome whose result line came up in the last frame (None: none did).
  Outcome fresh() const { return fresh_; }

 private:
  eng::GameObject* button(eng::World& world) const;
  eng::GameObject* next_page(eng::World& world) const;

  std::string title_;
  eng::Ref<game::FreePlayMap> map_;
  bool playing_ = false;   // a station played since the load
  bool reported_ = false;  // its result line went on the timeline
  Outcome fresh_ = Outcome::None;
  std::uint64_t next_try_ = 0;  // the frame of the next look for the station's button
};

}  // namespace mission
