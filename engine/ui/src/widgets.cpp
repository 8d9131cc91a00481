/*
 * Turns pointer clicks, drags and keyboard text into widget state and events. In Slider, Dropdown
 * and InputField a new value runs through set(), which brings it into the allowed form, stops if
 * nothing changed, stores it, updates the visible parts and last invokes the event, so listeners
 * find the widget up to date. Loaded fields skip set(), so awake() corrects them without an event.
 * Pressing, sliding, opening a list and starting an edit need is_interactable(), which takes in
 * the groups above. InputField follows a keyboard from the event system in update(), from
 * activate() to end_edit().
 */
#include "engine/ui/widgets.hpp"

#include "engine/ui/keyboard.hpp"

#include <cmath>

namespace eng::ui {

// --- Selectable ---------------------------------------------------------------------

bool Selectable::is_interactable() const {
  return interactable && is_active_and_enabled() && group_state(game_object()).interactable;
}

void Selectable::reflect(Reflector<Selectable>& r) {
  r.field<&Selectable::interactable>("interactable")
      .field<&Selectable::targetGraphic>("targetGraphic")
      .op_fn("interactable", ArgKind::Bool, [](Component& c, const OpArg& a) { static_cast<Selectable&>(c).interactable = a.b; });
}

// --- Button ---------------------------------------------------------------------------

bool Button::press() {
  if (!is_interactable()) return false;
  onClick.invoke(nullptr, "button click");
  return true;
}

void Button::on_pointer_click(PointerEventData& e) {
  if (e.button == 0) press();
}

void Button::reflect(Reflector<Button>& r) { r.field<&Button::onClick>("onClick"); }

void EventTrigger::reflect(Reflector<EventTrigger>& r) {
  r.field<&EventTrigger::onPointerDown>("onPointerDown").field<&EventTrigger::onPointerUp>("onPointerUp");
}

// --- Slider -----------------------------------------------------------------------------

std::vector<std::pair<const char*, SliderDirection>> describe_enum(SliderDirection) {
  return {{"LeftToRight", SliderDirection::LeftToRight},
          {"RightToLeft", SliderDirection::RightToLeft},
          {"BottomToTop", SliderDirection::BottomToTop},
          {"TopToBottom", SliderDirection::TopToBottom}};
}

float Slider::clamp_value(float v) const {
  // NaN becomes the minimum; it compares false with everything, so clamping cannot be relied on to
  // catch it.
  if (std::isnan(v)) v = min_value_;
  // The bounds may be given in reverse, as 10 and 0; clamping needs them in order.
  float lo = std::min(min_value_, max_value_), hi = std::max(min_value_, max_value_);
  v = math::clamp(v, lo, hi);
  if (whole_numbers_) v = std::round(v);
  return v;
}

float Slider::normalized_value() const {
  // Equal bounds would divide by zero in the inverse lerp.
  if (min_value_ == max_value_) return 0.0f;
  return math::inverse_lerp(min_value_, max_value_, value_);
}

void Slider::set(float v, bool notify) {
  v = clamp_value(v);
  // This also ends the loop when a listener sets the same value again.
  if (v == value_) return;
  value_ = v;
  update_visuals();
  if (notify) {
    OpArg arg;
    arg.kind = ArgKind::Float;
    arg.f = value_;
    onValueChanged.invoke(&arg, "slider value changed");
  }
}

void Slider::set_value(float v) { set(v, true); }
void Slider::set_value_without_notify(float v) { set(v, false); }
void Slider::set_normalized_value(float t) { set_value(math::lerp_unclamped(min_value_, max_value_, math::clamp01(t))); }

void Slider::set_min_value(float v) {
  min_value_ = v;
  set_value(value_);
  update_visuals();
}
void Slider::set_max_value(float v) {
  max_value_ = v;
  set_value(value_);
  // set_value returns early when the value stays, yet the handle must still move: value 5 in 0 to
  // 10 sits at 0.5, and with a maximum of 20 at 0.25.
  update_visuals();
}
void Slider::set_whole_numbers(bool on) {
  whole_numbers_ = on;
  set_value(value_);
  update_visuals();
}

void Slider::update_visuals() {
  const float t = normalized_value();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    Vec2 amin(0.0f, 0.0f), amax(1.0f, 1.0f);
    // The fill spans from the starting end to t: at 0.25 the anchors are 0 to 0.25, reversed 0.75
    // to 1.
    if (reversed) amin[axis] = 1.0f - t;
    else amax[axis] = t;
    fill->set_anchors(amin, amax);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 amin(0.0f, 0.0f), amax(1.0f, 1.0f);
    // Both anchors meet at t on the sliding axis, while the handle stays stretched across the
    // other.
    amin[axis] = amax[axis] = reversed ? 1.0f - t : t;
    handle->set_anchors(amin, amax);
  }
}

void Slider::set_from_pointer(Vec2 screen) {
  if (!is_interactable()) return;
  RectTransform* rt = get_component<RectTransform>();
  if (!rt) return;
  Rect r = rt->rect();
  Vec2 local = rt->screen_to_local(screen);
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (r.size[axis] <= 0.0f) return;
  // Local coordinates start at the pivot, so min is taken off first: width 200 with min -100 and
  // local 50 gives 150 / 200 = 0.75, or 0.25 reversed.
  float t = math::clamp01((local[axis] - r.min[axis]) / r.size[axis]);
  set_normalized_value(reversed ? 1.0f - t : t);
}

void Slider::on_pointer_down(PointerEventData& e) {
  if (e.button == 0) set_from_pointer(e.position);
}
void Slider::on_drag(PointerEventData& e) {
  if (e.button == 0) set_from_pointer(e.position);
}
// Turns the drag threshold off for this pointer, so small movements can slide the value too.
void Slider::on_initialize_potential_drag(PointerEventData& e) { e.use_drag_threshold = false; }

void Slider::awake() {
  value_ = clamp_value(value_);
  update_visuals();
}

void Slider::reflect(Reflector<Slider>& r) {
  r.field<&Slider::min_value_>("minValue")
      .field<&Slider::max_value_>("maxValue")
      .field<&Slider::whole_numbers_>("wholeNumbers")
      .field<&Slider::value_>("value")
      .field<&Slider::direction>("direction")
      .field<&Slider::fillRect>("fillRect")
      .field<&Slider::handleRect>("handleRect")
      .field<&Slider::onValueChanged>("onValueChanged")
      .op_fn("value", ArgKind::Float, [](Component& c, const OpArg& a) { static_cast<Slider&>(c).set_value(a.f); });
}

// --- Dropdown -------------------------------------------------------------------------------

void Dropdown::set(int v, bool notify) {
  // With no options there is no valid index, so the value is left alone.
  if (options.empty()) return;
  // Of three options, index 7 becomes 2 and -1 becomes 0.
  v = math::clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (v == value_) return;
  value_ = v;
  refresh_shown_value();
  if (notify) {
    OpArg arg;
    arg.kind = ArgKind::Int;
    arg.i = value_;
    onValueChanged.invoke(&arg, "drop-down value changed");
  }
}

void Dropdown::set_value(int v) { set(v, true); }
void Dropdown::set_value_without_notify(int v) { set(v, false); }

void Dropdown::clear_options() {
  options.clear();
  // Set directly, as set() does nothing with no options left; no event is sent.
  value_ = 0;
  refresh_shown_value();
}

void Dropdown::add_options(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back(OptionData{t, nullptr});
  // The value stays, but its index may only now have an option to show.
  refresh_shown_value();
}

void Dropdown::add_option(OptionData option) {
  options.push_back(std::move(option));
  refresh_shown_value();
}

void Dropdown::refresh_shown_value() {
  // An index outside the options empties the caption and turns its image off.
  const OptionData* shown = value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[value_] : nullptr;
  if (Text* caption = captionText.get()) caption->text = shown ? shown->text : std::string();
  if (Image* image = captionImage.get()) {
    image->sprite = shown ? shown->image : Ref<Sprite>();
    image->set_enabled(shown && image->sprite);
  }
}

void Dropdown::show() {
  if (!is_interactable() || expanded_) return;
  expanded_ = true;
  if (RectTransform* list = listTemplate.get()) list->game_object().set_active(true);
}

void Dropdown::hide() {
  // No check of is_interactable() here: a list already open can be closed after the widget was
  // turned off.
  if (!expanded_) return;
  expanded_ = false;
  if (RectTransform* list = listTemplate.get()) list->game_object().set_active(false);
}

void Dropdown::select_item(int index) {
  // Picking the current option sends no event but still closes the list.
  set_value(index);
  hide();
}

void Dropdown::on_pointer_click(PointerEventData& e) {
  if (e.button != 0) return;
  if (expanded_) hide();
  else show();
}

void Dropdown::awake() {
  if (!options.empty()) value_ = math::clamp(value_, 0, static_cast<int>(options.size()) - 1);
  else value_ = 0;
  // The list template stays hidden until the list is opened.
  if (RectTransform* list = listTemplate.get()) list->game_object().set_active(false);
  refresh_shown_value();
}

void Dropdown::reflect(Reflector<Dropdown>& r) {
  r.field<&Dropdown::options>("options")
      .field<&Dropdown::value_>("value")
      .field<&Dropdown::captionText>("captionText")
      .field<&Dropdown::captionImage>("captionImage")
      .field<&Dropdown::listTemplate>("template")
      .field<&Dropdown::itemText>("itemText")
      .field<&Dropdown::itemImage>("itemImage")
      .field<&Dropdown::onValueChanged>("onValueChanged")
      .op_fn("value", ArgKind::Int, [](Component& c, const OpArg& a) { static_cast<Dropdown&>(c).set_value(a.i); })
      .op_fn("Show", ArgKind::None, [](Component& c, const OpArg&) { static_cast<Dropdown&>(c).show(); })
      .op_fn("Hide", ArgKind::None, [](Component& c, const OpArg&) { static_cast<Dropdown&>(c).hide(); })
      .op_fn("ClearOptions", ArgKind::None, [](Component& c, const OpArg&) { static_cast<Dropdown&>(c).clear_options(); });
}

// --- InputField ----------------------------------------------------------------------------------

namespace {
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Single line, at most `limit` characters (UTF-8 sequences) when limit > 0.
void sanitize(std::string_view in, int limit, std::string& out) {
  out.clear();
  int chars = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (c == '\n' || c == '\r') continue;
    // Only the first byte of a character counts against the limit, so a cut never splits one: with
    // limit 2, "aéb" keeps a and both bytes of é and stops at b.
    if (!is_continuation(c)) {
      if (limit > 0 && chars == limit) break;
      ++chars;
    }
    out.push_back(static_cast<char>(c));
  }
}
}  // namespace

void InputField::set(std::string_view text, bool notify) {
  std::string clean;
  sanitize(text, characterLimit, clean);
  // Compared after sanitizing, so text that differs only in dropped characters sends no event.
  if (clean == text_) return;
  text_ = std::move(clean);
  refresh();
  if (notify) {
    OpArg arg;
    arg.kind = ArgKind::String;
    arg.s = text_;
    onValueChanged.invoke(&arg, "input field value changed");
  }
}

void InputField::set_text(std::string_view text) { set(text, true); }
void InputField::set_text_without_notify(std::string_view text) { set(text, false); }

void InputField::refresh() {
  if (Text* t = textComponent.get()) t->text = text_;
  if (Graphic* p = placeholder.get()) p->set_enabled(text_.empty());
}

void InputField::activate() {
  if (focused_ || !is_interactable()) return;
  focused_ = true;
  // Kept so that a cancel can put it back.
  original_ = text_;
  keyboard_ = event_system(world()).open_keyboard(text_);
}

void InputField::end_edit() {
  // State is cleared before the event, so a listener may activate the field again without having
  // that undone.
  focused_ = false;
  keyboard_ = nullptr;
  OpArg arg;
  arg.kind = ArgKind::String;
  arg.s = text_;
  onEndEdit.invoke(&arg, "input field end edit");
}

void InputField::deactivate() {
  if (!focused_) return;
  if (TouchScreenKeyboard* k = keyboard_.get(); k && k->active()) k->submit();
  end_edit();
}

void InputField::update() {
  if (!focused_) return;
  TouchScreenKeyboard* k = keyboard_.get();
  if (!k) {
    // The keyboard is gone: the edit ends with the text as it stands.
    end_edit();
    return;
  }
  if (k->canceled()) {
    // Sends a value event if typing had changed the text, then the end event.
    set_text(original_);
    end_edit();
    return;
  }
  // Taken before the check for done, so the last characters are not lost. Text past the limit
  // differs from text_ on each update, but set() cuts it to the same text and stops.
  if (k->text() != text_) set_text(k->text());
  if (k->done()) end_edit();
}

void InputField::on_disable() {
  // Ends a running edit, so that onEndEdit is still sent.
  if (focused_) deactivate();
}

void InputField::on_pointer_click(PointerEventData& e) {
  if (e.button == 0) activate();
}

void InputField::awake() {
  std::string clean;
  sanitize(text_, characterLimit, clean);
  text_ = std::move(clean);
  refresh();
}

void InputField::reflect(Reflector<InputField>& r) {
  // The field writes text_ raw, while the op goes through set_text, which sanitizes and notifies.
  r.field<&InputField::text_>("text")
      .field<&InputField::characterLimit>("characterLimit")
      .field<&InputField::textComponent>("textComponent")
      .field<&InputField::placeholder>("placeholder")
      .field<&InputField::onValueChanged>("onValueChanged")
      .field<&InputField::onEndEdit>("onEndEdit")
      .op_fn("text", ArgKind::String, [](Component& c, const OpArg& a) { static_cast<InputField&>(c).set_text(a.s); });
}

}  // namespace eng::ui
