// `mission view SCENE`: one scene of the build list in the window (or
// headless), for looking at it, screenshots and the window tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mission {

struct ViewOptions {
  std::string scene;
  std::optional<std::string> screenshot;  // PNG written at `at` game seconds, then exit
  double at = 1.0;
  bool window = false;    // --window: a window or an error
  bool headless = false;  // --headless: no window even with a display
  bool debug = false;     // triggers and checkpoint markers shown
  double seconds = -1.0;  // stop after this much game time (headless default: 5)
  bool exit_on_scene_change = false;
  bool frame_time = false;  // print the mean frame time at exit
  std::vector<std::string> prefs;  // "KEY=INT": whole numbers put in the (in-memory) store before the scene loads
  std::filesystem::path data;      // the data folder (--data); empty: found (apps/mission/data_dir.hpp)
};

int run_view(const ViewOptions& options);

}  // namespace mission
