// A URL launcher for test worlds: it records what the URL opener would start
// instead of starting it.
#pragma once

#include "engine/platform/share.hpp"

#include <string>
#include <vector>

namespace test {

struct RecordingLauncher : eng::ProcessLauncher {
  bool launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> launched;
};

}  // namespace test
