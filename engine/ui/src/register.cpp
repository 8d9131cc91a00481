/*
 * Adds the module's component classes, from RectTransform to ScreenFader, to the global registry,
 * the one that Registry::global() returns.
 */
#include "engine/ui/ui.hpp"

namespace eng::ui {

void register_ui_classes() {
  Registry& r = Registry::global();
  r.add<RectTransform>();
  r.add<Canvas>();
  r.add<CanvasGroup>();
  r.add<Graphic>();
  r.add<Image>();
  r.add<Text>();
  r.add<Selectable>();
  r.add<Button>();
  r.add<EventTrigger>();
  r.add<Slider>();
  r.add<Dropdown>();
  r.add<InputField>();
  r.add<ScreenFader>();
}

}  // namespace eng::ui
