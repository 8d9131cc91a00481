// The game's executable. Command-line parsing lives in this one file.
#include "apps/mission/demo.hpp"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"mission: a 3D mission game on its own small engine"};
  app.require_subcommand(0, 1);

  mission::DemoOptions demo;
  auto* run = app.add_subcommand("run", "Play the game headless and print a timeline");
  run->add_option("--fps", demo.fps, "Frames per second of the headless clock")->check(CLI::Range(1, 10000));
  run->add_option("--max-seconds", demo.seconds, "Game seconds to play")->check(CLI::PositiveNumber);
  run->add_option("--seed", demo.seed, "Random seed");

  CLI11_PARSE(app, argc, argv);
  if (app.got_subcommand(run) || app.get_subcommands().empty()) return mission::run_demo(demo);
  return 0;
}
