/*
 * Copies the pointer position, held state of button 0 and screen size into each sample;
 * connect_input gives the event system ownership of the source.
 */
#include "engine/ui/input_pointer.hpp"

#include <memory>

namespace eng::ui {

void InputPointerSource::sample(PointerSample& out) {
  out.position = input_.pointer_position();
  out.held = input_.pointer_button(0);
  out.screen_width = input_.screen_width();
  out.screen_height = input_.screen_height();
}

void connect_input(EventSystem& events, const Input& input) {
  events.own_pointer_source(std::make_unique<InputPointerSource>(input));
}

}  // namespace eng::ui
