// The headless demo: a small built-in scene that shows the frame loop working.
#pragma once

namespace mission {

struct DemoOptions {
  int fps = 60;
  float seconds = 3.0f;
  unsigned long long seed = 1;
};

// Plays the demo scene and prints a timeline; returns the exit status.
int run_demo(const DemoOptions& options);

}  // namespace mission
