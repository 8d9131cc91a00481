/*
 * Implements what drawn elements share (their rect, registration for hit testing and alpha fades)
 * along with image fill and text markup. Enabling a graphic puts it in the event system's list and
 * disabling takes it out. Fades touch only renderer_alpha_, never the designer's colour, and fade_
 * holds the running one so that a newer request can stop it.
 */
#include "engine/ui/graphic.hpp"

#include "engine/ui/events.hpp"
#include "engine/ui/src/lookup.hpp"

#include <cmath>

namespace eng::ui {

// --- Graphic ----------------------------------------------------------------------

RectTransform& Graphic::rect_transform() {
  // Cached after the first lookup. A missing RectTransform is added, so callers always get a
  // reference.
  if (RectTransform* rt = rect_.get()) return *rt;
  RectTransform* rt = find_exact<RectTransform>(game_object());
  if (!rt) rt = game_object().add_component<RectTransform>();
  rect_ = rt;
  return *rt;
}

void Graphic::set_renderer_alpha(float alpha) {
  // A fade left running would overwrite the new value on its next step.
  stop_routine(fade_);
  renderer_alpha_ = alpha;
}

Routine Graphic::fade_routine(float from, float to, float duration, bool unscaled) {
  float elapsed = 0.0f;
  while (elapsed < duration) {
    // Waits before the first step, so the alpha starts to change on the frame after the call.
    co_await next_frame();
    const Time& t = world().time();
    elapsed += unscaled ? t.unscaled_delta_time : t.delta_time;
    renderer_alpha_ = math::lerp(from, to, elapsed / duration);
  }
  // The last step usually overshoots: with a duration of 0.25 and frames of 0.1 the ratios are
  // 0.4, 0.8 and 1.2. This assignment makes the end value exact.
  renderer_alpha_ = to;
}

void Graphic::cross_fade_alpha(float alpha, float duration, bool ignore_time_scale) {
  stop_routine(fade_);
  // Without a positive duration, or on an inactive or disabled graphic, the target applies at once
  // and no routine is started.
  if (duration <= 0.0f || !is_active_and_enabled()) {
    renderer_alpha_ = alpha;
    return;
  }
  // Starts from the alpha shown now, so interrupting a fade halfway causes no jump.
  fade_ = start_routine(fade_routine(renderer_alpha_, alpha, duration, ignore_time_scale));
}

void Graphic::on_enable() {
  // Makes sure the rect exists before the event system can hit test or draw this graphic.
  rect_transform();
  event_system(world()).add_graphic(*this);
}

void Graphic::on_disable() {
  // Looks the service up directly because event_system() would create one just to remove a graphic
  // from it.
  if (EventSystem* es = world().service<EventSystem>()) es->remove_graphic(*this);
}

void Graphic::reflect(Reflector<Graphic>& r) {
  r.field<&Graphic::color>("color")
      .field<&Graphic::raycastTarget>("raycastTarget")
      .field<&Graphic::material>("material")
      .op_fn("raycastTarget", ArgKind::Bool, [](Component& c, const OpArg& a) { static_cast<Graphic&>(c).raycastTarget = a.b; });
}

// --- Image ------------------------------------------------------------------------------

std::vector<std::pair<const char*, ImageType>> describe_enum(ImageType) {
  // The parameter is unnamed and its value unused; its type only selects the overload.
  return {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Tiled", ImageType::Tiled}, {"Filled", ImageType::Filled}};
}
std::vector<std::pair<const char*, FillMethod>> describe_enum(FillMethod) {
  return {{"Horizontal", FillMethod::Horizontal},
          {"Vertical", FillMethod::Vertical},
          {"Radial90", FillMethod::Radial90},
          {"Radial180", FillMethod::Radial180},
          {"Radial360", FillMethod::Radial360}};
}

// NaN needs its own test since comparisons with it are false, so a clamp cannot be relied on to
// catch it.
void Image::set_fill_amount(float amount) { fill_amount_ = std::isnan(amount) ? 0.0f : math::clamp01(amount); }

void Image::awake() {
  set_fill_amount(fill_amount_);  // a value read from scene data is clamped too
}

void Image::reflect(Reflector<Image>& r) {
  // The field binding writes fill_amount_ directly, past the setter, which is why awake clamps
  // again. The operation at the end uses the setter.
  r.field<&Image::sprite>("sprite")
      .field<&Image::type>("type")
      .field<&Image::fill_amount_>("fillAmount")
      .field<&Image::fillMethod>("fillMethod")
      .field<&Image::fillOrigin>("fillOrigin")
      .field<&Image::fillClockwise>("fillClockwise")
      .field<&Image::preserveAspect>("preserveAspect")
      .op_fn("fillAmount", ArgKind::Float, [](Component& c, const OpArg& a) { static_cast<Image&>(c).set_fill_amount(a.f); });
}

// --- Text ---------------------------------------------------------------------------------

std::vector<std::pair<const char*, TextAnchor>> describe_enum(TextAnchor) {
  return {{"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
          {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
          {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
          {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
          {"LowerRight", TextAnchor::LowerRight}};
}

std::vector<std::pair<const char*, HorizontalWrapMode>> describe_enum(HorizontalWrapMode) {
  return {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}};
}

std::vector<std::pair<const char*, VerticalWrapMode>> describe_enum(VerticalWrapMode) {
  return {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}};
}

namespace {
bool is_markup_tag(std::string_view tag) {
  // tag: the text between '<' and '>'.
  if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
  // Without '=' the name is the whole tag. "color=red" gives "color" with a value, "/b" has become
  // "b", and "b=1" is refused because b and i take no value. Matching is case-sensitive.
  std::string_view name = tag.substr(0, tag.find('='));
  bool has_value = name.size() != tag.size();
  if (name == "b" || name == "i") return !has_value;
  if (name == "size" || name == "color" || name == "material" || name == "quad") return true;
  return false;
}
}  // namespace

// Removes only recognised tags: "<b>Hi</b> 1<2" becomes "Hi 1<2". out is cleared first, so text
// must not be a view into it.
void strip_markup(std::string_view text, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      std::size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos && is_markup_tag(text.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
    }
    // An unclosed or unknown tag loses nothing: just the '<' is copied and scanning resumes one
    // byte later, so "<<b>" still drops the inner tag and leaves "<".
    out.push_back(text[i]);
    ++i;
  }
}

// Fills a caller's string, so a buffer kept between calls can reuse its capacity; the overload
// below builds a new string each time.
void Text::shown_text(std::string& out) const {
  if (richText) {
    strip_markup(text, out);
  } else {
    out.assign(text);
  }
}

std::string Text::shown_text() const {
  std::string out;
  shown_text(out);
  return out;
}

void Text::reflect(Reflector<Text>& r) {
  r.field<&Text::text>("text")
      .field<&Text::fontSize>("fontSize")
      .field<&Text::richText>("richText")
      .field<&Text::alignment>("alignment")
      .field<&Text::font>("font")
      .field<&Text::horizontalOverflow>("horizontalOverflow")
      .field<&Text::verticalOverflow>("verticalOverflow")
      .field<&Text::resizeTextForBestFit>("resizeTextForBestFit")
      .field<&Text::resizeTextMinSize>("resizeTextMinSize")
      .field<&Text::resizeTextMaxSize>("resizeTextMaxSize")
      .field<&Text::lineSpacing>("lineSpacing")
      .op_fn("text", ArgKind::String, [](Component& c, const OpArg& a) { static_cast<Text&>(c).text = a.s; });
}

}  // namespace eng::ui
