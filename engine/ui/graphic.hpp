// Graphics: the drawn user-interface elements (images and text labels).
#pragma once

#include "engine/core/world.hpp"
#include "engine/reflect/reflect.hpp"
#include "engine/render/assets.hpp"
#include "engine/ui/layout.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::ui {

// Base of every drawn element. The drawn alpha is colour alpha x renderer
// alpha x the alphas of the canvas groups above; cross_fade_alpha tweens the
// renderer alpha, leaving the colour as the designer set it.
class Graphic : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  Ref<Material> material;

  // The element's rect transform (added when the object has none).
  RectTransform& rect_transform();
  const RectTransform& rect_transform() const { return const_cast<Graphic*>(this)->rect_transform(); }

  float renderer_alpha() const { return renderer_alpha_; }
  // Sets the renderer alpha now and stops a running cross-fade.
  void set_renderer_alpha(float alpha);
  // Tweens the renderer alpha to `alpha` over `duration` seconds of scaled
  // time (real time when `ignore_time_scale`); replaces a running cross-fade.
  // A duration of 0 or less sets it at once. Deactivating the object ends it.
  void cross_fade_alpha(float alpha, float duration, bool ignore_time_scale = false);
  bool cross_fading() const { return routine_running(fade_); }

  // Drawn alpha without the canvas groups.
  float own_alpha() const { return color.a * renderer_alpha_; }

  void on_enable() override;
  void on_disable() override;
  static void reflect(Reflector<Graphic>& r);

 protected:
  Graphic() = default;

 private:
  friend class EventSystem;
  Routine fade_routine(float from, float to, float duration, bool unscaled);
  float renderer_alpha_ = 1.0f;
  RoutineHandle fade_;
  Ref<RectTransform> rect_;
  std::uint32_t index_ = UINT32_MAX;  // in the event system's graphic list
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
std::vector<std::pair<const char*, ImageType>> describe_enum(ImageType);
std::vector<std::pair<const char*, FillMethod>> describe_enum(FillMethod);

// An image: a sprite (or a plain colour without one). A filled image draws
// the part given by its fill amount, which every write clamps to 0..1 (the
// progress bars of the game compare it with exactly 0 and 1).
class Image final : public Graphic {
 public:
  using reflect_base = Graphic;
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount);  // clamped to 0..1; NaN reads as 0

  void awake() override;
  static void reflect(Reflector<Image>& r);

 private:
  float fill_amount_ = 1.0f;
};

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
std::vector<std::pair<const char*, TextAnchor>> describe_enum(TextAnchor);

// Across: lines wrap at the rect's width (at spaces; a word wider than the
// rect breaks between letters), or run on past it (only line breaks start a
// new line).
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
// Down: lines below the rect's bottom are not shown, or shown past it.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
std::vector<std::pair<const char*, HorizontalWrapMode>> describe_enum(HorizontalWrapMode);
std::vector<std::pair<const char*, VerticalWrapMode>> describe_enum(VerticalWrapMode);

// A text label. With `richText` set, markup tags (<b>, <i>, <size=..>,
// <color=..>, <material=..>) style the text and are not shown. The text is
// laid out in its rect by engine/ui/text_layout.hpp: `fontSize` is the line
// height in canvas units; with `resizeTextForBestFit` the size is the largest
// whole size from `resizeTextMinSize` to `resizeTextMaxSize` at which the
// whole text fits the rect (the smallest when none does).
class Text final : public Graphic {
 public:
  using reflect_base = Graphic;
  std::string text;
  int fontSize = 14;
  bool richText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  std::string font;  // font name; the front end maps it
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  float lineSpacing = 1.0f;  // times the line height, from one line's top to the next one's

  // The text as shown: markup removed when richText is set.
  std::string shown_text() const;
  // Same, into a buffer the caller keeps (no allocation once it is large enough).
  void shown_text(std::string& out) const;

  static void reflect(Reflector<Text>& r);
};

// Removes rich-text markup tags from `text` into `out`; unknown tags and a
// lone '<' are kept as text.
void strip_markup(std::string_view text, std::string& out);

}  // namespace eng::ui
