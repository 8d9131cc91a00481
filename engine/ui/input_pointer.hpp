// Connects the event system to the engine's input: the primary pointer
// button (or the first touch, when the input simulates the mouse from
// touches) and the screen size, sampled at the start of every frame.
//
//   auto& input = world.add_service<eng::Input>(world);   // first
//   eng::ui::connect_input(eng::ui::event_system(world), input);
#pragma once

#include "engine/input/input.hpp"
#include "engine/ui/events.hpp"

namespace eng::ui {

class InputPointerSource final : public PointerSource {
 public:
  explicit InputPointerSource(const Input& input) : input_(input) {}
  void sample(PointerSample& out) override;

 private:
  const Input& input_;
};

// Makes the event system sample `input` (which must outlive it).
void connect_input(EventSystem& events, const Input& input);

}  // namespace eng::ui
