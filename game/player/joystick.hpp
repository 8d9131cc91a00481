// The on-screen movement stick. Dragging the knob moves it up to
// MovementRange pixels from its rest position on each axis and writes two
// virtual axes of the touch-controls layer (-1..1). The HUD freezes it
// (domove) and re-centres it (abc) while the controls are hidden. The knob
// (this object's image) follows the finger within that range and never leaves
// the screen; the ring drawn behind it (`pad`, a plain image of the HUD) is
// shown only while the stick is on: a stick switched off, or on an object
// switched off, takes its pad with it.
#pragma once

#include "engine/input/input.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/ui/events.hpp"

#include <string>
#include <utility>
#include <vector>

namespace game {

enum class AxisOption : int { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };
std::vector<std::pair<const char*, AxisOption>> describe_enum(AxisOption);

class Joystick : public eng::Behaviour,
                 public eng::ui::PointerDownHandler,
                 public eng::ui::PointerUpHandler,
                 public eng::ui::DragHandler {
 public:
  bool domove = false;  // while set, drags are ignored
  int MovementRange = 100;
  AxisOption axesToUse = AxisOption::Both;
  std::string horizontalAxisName = "Horizontall";
  std::string verticalAxisName = "Verticall";
  eng::Vec3 m_StartPos{0.0f};
  bool m_UseX = false;
  bool m_UseY = false;
  eng::ControlId m_HorizontalVirtualAxis;
  eng::ControlId m_VerticalVirtualAxis;
  eng::Ref<eng::GameObject> pad;  // the ring behind the knob (none: nothing drawn behind it)

  // Knob back to its rest position, both axes to 0.
  void abc();

  void on_pointer_down(eng::ui::PointerEventData& e) override;
  void on_drag(eng::ui::PointerEventData& e) override;
  void on_pointer_up(eng::ui::PointerEventData& e) override;

  void awake() override;
  void start() override;
  void on_enable() override;
  void on_disable() override;
  static void reflect(eng::Reflector<Joystick>& r);

 private:
  void UpdateVirtualAxes(const eng::Vec3& value);
  void show_pad(bool shown);
  eng::Vec3 keep_on_screen(eng::Vec3 p) const;
  eng::TouchControls* controls() const;
};

}  // namespace game
