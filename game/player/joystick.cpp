#include "game/player/joystick.hpp"

#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace game {

std::vector<std::pair<const char*, AxisOption>> describe_enum(AxisOption) {
  return {{"Both", AxisOption::Both}, {"OnlyHorizontal", AxisOption::OnlyHorizontal},
          {"OnlyVertical", AxisOption::OnlyVertical}};
}

eng::TouchControls* Joystick::controls() const {
  eng::Input* input = world().service<eng::Input>();
  return input ? &input->controls() : nullptr;
}

void Joystick::start() { m_StartPos = transform().position(); }

// The pad goes with the stick, whatever switched the stick off.
void Joystick::show_pad(bool shown) {
  if (eng::GameObject* p = pad.get(); p && !p->destroying()) p->set_active(shown);
}

// A stick switched off in the scene hides its pad from the start.
void Joystick::awake() {
  if (!enabled()) show_pad(false);
}

void Joystick::on_enable() {
  show_pad(true);
  m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
  m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
  eng::TouchControls* tc = controls();
  if (!tc) return;
  if (m_UseX) m_HorizontalVirtualAxis = tc->register_axis(horizontalAxisName);
  if (m_UseY) m_VerticalVirtualAxis = tc->register_axis(verticalAxisName);
}

void Joystick::on_disable() {
  show_pad(false);
  eng::TouchControls* tc = controls();
  if (!tc) return;
  if (m_UseX && m_HorizontalVirtualAxis.valid()) tc->remove_axis(m_HorizontalVirtualAxis);
  if (m_UseY && m_VerticalVirtualAxis.valid()) tc->remove_axis(m_VerticalVirtualAxis);
  m_HorizontalVirtualAxis = {};
  m_VerticalVirtualAxis = {};
}

void Joystick::UpdateVirtualAxes(const eng::Vec3& value) {
  eng::TouchControls* tc = controls();
  if (!tc) return;
  eng::Vec3 delta = m_StartPos - value;
  delta.y = -delta.y;
  // A range of 0 keeps the knob at rest: both axes read 0 (not 0/0).
  if (MovementRange > 0) delta /= static_cast<float>(MovementRange);
  else delta = eng::Vec3{0.0f};
  if (m_UseX && m_HorizontalVirtualAxis.valid()) tc->set_axis(m_HorizontalVirtualAxis, -delta.x);
  if (m_UseY && m_VerticalVirtualAxis.valid()) tc->set_axis(m_VerticalVirtualAxis, delta.y);
}

void Joystick::on_drag(eng::ui::PointerEventData& e) {
  if (domove) return;
  eng::Vec3 offset{0.0f};
  const float range = static_cast<float>(std::max(0, MovementRange));
  if (m_UseX) offset.x = std::clamp(std::trunc(e.position.x - m_StartPos.x), -range, range);
  if (m_UseY) offset.y = std::clamp(std::trunc(e.position.y - m_StartPos.y), -range, range);
  // The axes read the offset; the knob is drawn where the screen allows.
  transform().set_position(keep_on_screen(m_StartPos + offset));
  UpdateVirtualAxes(m_StartPos + offset);
}

eng::Vec3 Joystick::keep_on_screen(eng::Vec3 p) const {
  // The knob's whole rect stays inside the screen: a stick placed near an
  // edge stops its knob at the edge (the axes still read the finger).
  const eng::Input* input = world().service<eng::Input>();
  const auto* rt = get_component<eng::ui::RectTransform>();
  if (!input || !rt) return p;
  eng::Vec2 c[4];
  rt->screen_corners(c);
  const float hx = std::abs(c[2].x - c[0].x) * 0.5f, hy = std::abs(c[2].y - c[0].y) * 0.5f;
  const float w = static_cast<float>(input->screen_width()), h = static_cast<float>(input->screen_height());
  if (w >= 2.0f * hx) p.x = std::clamp(p.x, hx, w - hx);
  if (h >= 2.0f * hy) p.y = std::clamp(p.y, hy, h - hy);
  return p;
}

void Joystick::on_pointer_up(eng::ui::PointerEventData&) { abc(); }

void Joystick::on_pointer_down(eng::ui::PointerEventData&) {}

void Joystick::abc() {
  transform().set_position(m_StartPos);
  UpdateVirtualAxes(m_StartPos);
}

void Joystick::reflect(eng::Reflector<Joystick>& r) {
  r.field<&Joystick::domove>("domove")
      .field<&Joystick::MovementRange>("MovementRange")
      .field<&Joystick::axesToUse>("axesToUse")
      .field<&Joystick::horizontalAxisName>("horizontalAxisName")
      .field<&Joystick::verticalAxisName>("verticalAxisName")
      .field<&Joystick::pad>("pad")
      .op<&Joystick::abc>("abc");
}

}  // namespace game
