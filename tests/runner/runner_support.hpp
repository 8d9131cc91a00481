// Shared by the runner tests: a temporary folder, files in it, and build
// lists whose level scene is one of the test scenes.
#pragma once

#include "apps/mission/runner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace runner_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            (std::string("mission-runner-") + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The real front-end scenes, with "Main_Scene" standing for `level_scene`
// (a file under scenes/), written as build_list.json in `dir`.
inline fs::path write_build_list(const fs::path& dir, const std::string& level_scene) {
  const fs::path scenes = fs::path(MISSION_SOURCE_DIR) / "scenes";
  std::string text = "{\"scenes\": [\n";
  const char* entries[][2] = {{"Splash", "Splash.scene.json"},
                              {"Menu", "Menu.scene.json"},
                              {"PlayerSelection", "PlayerSelection.scene.json"},
                              {"levelselecion", "levelselecion.scene.json"},
                              {"characterselection", "characterselection.scene.json"},
                              {"Loading", "Loading.scene.json"},
                              {"Main_Scene", level_scene.c_str()}};
  int index = 0;
  for (auto& e : entries) {
    text += (index ? ",\n" : "") + std::string("  {\"index\": ") + std::to_string(index) + ", \"name\": \"" + e[0] +
            "\", \"file\": \"" + (scenes / e[1]).string() + "\"}";
    ++index;
  }
  text += "\n]}\n";
  const fs::path list = dir / "build_list.json";
  write_file(list, text);
  return list;
}

// The level-flow test scene as "Main_Scene": its game manager wins on the
// developer key 1 and fails on 0.
inline fs::path write_test_build_list(const fs::path& dir) {
  return write_build_list(dir, "tests/levelflow.scene.json");
}

// The texts of the timeline's entries of one kind, in order.
inline std::vector<std::string> texts_of(const mission::Timeline& timeline, mission::TimelineEntry::Kind kind) {
  std::vector<std::string> out;
  for (const mission::TimelineEntry& e : timeline.entries())
    if (e.kind == kind) out.push_back(e.text);
  return out;
}

// A path quoted for the shell.
inline std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

#ifdef MISSION_EXE
// Runs the built `mission ARGS` with stdout and stderr to out.txt and err.txt
// in `dir`; its exit status.
inline int mission_exe(const TempDir& dir, const std::string& args) {
  const std::string cmd = q(MISSION_EXE) + " " + args + " >" + q(dir / "out.txt") + " 2>" + q(dir / "err.txt");
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

}  // namespace runner_test
