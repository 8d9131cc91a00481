// A world with the input service and a live source to write events into.
#pragma once

#include "engine/input/input.hpp"
#include "tests/support/fixture.hpp"

namespace test {

class InputFixture : public WorldFixture {
 protected:
  eng::Input& input = world.add_service<eng::Input>(world);
  eng::LiveInputSource& live = input.add_source<eng::LiveInputSource>();
  eng::TouchControls& controls = input.controls();

  void frame() { world.step(); }

  std::size_t warnings_about(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& l : log.lines())
      if (l.level == eng::LogLevel::Warning && l.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace test
