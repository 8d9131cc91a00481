// Interactive widgets: buttons, sliders, drop-down lists and input fields.
//
// Each widget takes part in pointer events only while it is interactable:
// its own flag is set, it is active and enabled, and no enabled canvas group
// above it (up to one that ignores its parents) is non-interactable.
// Calls bound in scene data and listeners added at run time live in a
// CallList: invoked in order, calls whose target was destroyed are skipped.
#pragma once

#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::ui {

class Selectable : public Behaviour {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;

  // Own flag, active and enabled, and allowed by the canvas groups above.
  bool is_interactable() const;
  void set_interactable(bool on) { interactable = on; }

  static void reflect(Reflector<Selectable>& r);

 protected:
  Selectable() = default;
};

class Button final : public Selectable, public PointerClickHandler {
 public:
  using reflect_base = Selectable;
  CallList onClick;

  // What a click does: runs the click calls when the button is interactable.
  // Returns whether it did.
  bool press();
  void on_pointer_click(PointerEventData& e) override;

  static void reflect(Reflector<Button>& r);
};

// Calls bound to a press and to its release on this element (a held button:
// "move left while pressed").
class EventTrigger final : public Behaviour, public PointerDownHandler, public PointerUpHandler {
 public:
  CallList onPointerDown;
  CallList onPointerUp;

  void on_pointer_down(PointerEventData&) override { onPointerDown.invoke(nullptr, "pointer down"); }
  void on_pointer_up(PointerEventData&) override { onPointerUp.invoke(nullptr, "pointer up"); }

  static void reflect(Reflector<EventTrigger>& r);
};

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
std::vector<std::pair<const char*, SliderDirection>> describe_enum(SliderDirection);

// A slider: a value between min and max (whole numbers when asked). Every
// write clamps (and rounds); listeners hear of a change with the new value
// (calls bound without an argument receive it as a float).
class Slider final : public Selectable,
                     public PointerDownHandler,
                     public DragHandler,
                     public InitializePotentialDragHandler {
 public:
  using reflect_base = Selectable;
  CallList onValueChanged;
  Ref<RectTransform> fillRect;    // anchored from 0 to the value
  Ref<RectTransform> handleRect;  // anchored at the value
  SliderDirection direction = SliderDirection::LeftToRight;

  float min_value() const { return min_value_; }
  float max_value() const { return max_value_; }
  bool whole_numbers() const { return whole_numbers_; }
  float value() const { return value_; }
  // 0..1 between min and max.
  float normalized_value() const;

  void set_value(float v);
  void set_value_without_notify(float v);
  void set_normalized_value(float t);
  // These re-clamp the value (notifying when it changes).
  void set_min_value(float v);
  void set_max_value(float v);
  void set_whole_numbers(bool on);

  void on_pointer_down(PointerEventData& e) override;
  void on_drag(PointerEventData& e) override;
  void on_initialize_potential_drag(PointerEventData& e) override;
  void awake() override;
  static void reflect(Reflector<Slider>& r);

 private:
  float clamp_value(float v) const;
  void set(float v, bool notify);
  void update_visuals();
  void set_from_pointer(Vec2 screen);
  float min_value_ = 0.0f;
  float max_value_ = 1.0f;
  bool whole_numbers_ = false;
  float value_ = 0.0f;
};

struct OptionData {
  std::string text;
  Ref<Sprite> image;
  static void reflect(RecordReflector<OptionData>& r) {
    r.field<&OptionData::text>("text").field<&OptionData::image>("image");
  }
};

// A drop-down list: options, the selected index (always within the options;
// 0 while there are none) and a list that shows and hides. Listeners hear of
// a change of the selection only, with the new index.
class Dropdown final : public Selectable, public PointerClickHandler {
 public:
  using reflect_base = Selectable;
  std::vector<OptionData> options;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  Ref<RectTransform> listTemplate;  // the list shown while open ("template" in scenes)
  Ref<Text> itemText;               // the item template's text label
  Ref<Image> itemImage;             // the item template's image
  CallList onValueChanged;

  int value() const { return value_; }
  // Clamped to the options; notifies only when the selection changes. With no
  // options it does nothing.
  void set_value(int v);
  void set_value_without_notify(int v);
  // Removes every option; the selection goes back to 0 without notice.
  void clear_options();
  void add_options(const std::vector<std::string>& texts);
  void add_option(OptionData option);
  // Shows the caption of the selected option.
  void refresh_shown_value();

  // The open list.
  void show();
  void hide();
  bool is_expanded() const { return expanded_; }
  // What picking item `index` of the open list does: select it and close.
  void select_item(int index);

  void on_pointer_click(PointerEventData& e) override;
  void awake() override;
  static void reflect(Reflector<Dropdown>& r);

 private:
  void set(int v, bool notify);
  int value_ = 0;
  bool expanded_ = false;
};

class TouchScreenKeyboard;

// A single-line text field. A click (or activate()) focuses it and opens the
// on-screen keyboard with its text; while focused, the keyboard's text is the
// field's text. Done ends the edit; cancel restores the text from before the
// edit. Line breaks are removed and `characterLimit` (0: none) is kept on
// every write, counted in characters.
class InputField final : public Selectable, public PointerClickHandler {
 public:
  using reflect_base = Selectable;
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  CallList onValueChanged;   // with the new text
  CallList onEndEdit;        // with the final text

  const std::string& text() const { return text_; }
  void set_text(std::string_view text);
  void set_text_without_notify(std::string_view text);

  void activate();
  void deactivate();
  bool is_focused() const { return focused_; }

  void on_pointer_click(PointerEventData& e) override;
  void awake() override;
  void update() override;
  void on_disable() override;
  static void reflect(Reflector<InputField>& r);

 private:
  void set(std::string_view text, bool notify);
  void refresh();
  void end_edit();
  std::string text_;
  std::string original_;
  bool focused_ = false;
  Ref<TouchScreenKeyboard> keyboard_;
};

}  // namespace eng::ui
