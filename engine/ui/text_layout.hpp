// Fonts and text layout, without a window: a TrueType font read from a file
// (the game's font comes from a Debian font package), and the lines a Text
// shows in its rect, with their widths and places. The window front end
// draws exactly these lines, so a test can check that every text of the
// game's scenes fits its rect without opening a window.
//
//   const eng::ui::Font& font = eng::ui::game_font();      // throws FontError when missing
//   eng::ui::TextLayout layout;
//   eng::ui::layout_text(font, label.shown_text(), rect_size, eng::ui::style_of(label), layout);
//
// Sizes are line heights: a font at size 20 measures 20 from the top of its
// tallest letters to the bottom of its lowest (ascent to descent), the unit
// of the caller's choosing (canvas units for a Text).
#pragma once

#include "engine/ui/graphic.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng::ui {

struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Font {
 public:
  // Reads a TrueType file; FontError when it cannot be read or is no font.
  static std::unique_ptr<Font> load(const std::filesystem::path& file);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // The file's bytes (a renderer bakes its glyphs from them).
  const std::vector<unsigned char>& data() const { return data_; }

  // Advance of a code point at size 1 (a code point without a glyph advances
  // like the font's missing-glyph box).
  float advance(char32_t c) const;
  bool has_glyph(char32_t c) const;
  // The code points a renderer bakes, as pairs of first and last, ending in 0
  // (others are measured and drawn as '?').
  static const std::uint16_t* drawn_ranges();

 private:
  Font() = default;
  struct Info;
  std::filesystem::path file_;
  std::vector<unsigned char> data_;
  std::unique_ptr<Info> info_;
  std::vector<float> advances_;  // of the first code points, at size 1
  float scale_ = 0.0f;           // font units to size 1
};

// Where the game's font is: $MISSION_FONT when set, else the rounded bold
// face of the Debian package fonts-comfortaa. FontError, naming the package,
// when the file is not there.
std::filesystem::path game_font_path();
// The game's font, read once (FontError when missing).
const Font& game_font();

struct TextStyle {
  float size = 14.0f;
  float line_spacing = 1.0f;
  HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical = VerticalWrapMode::Truncate;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool best_fit = false;
  float min_size = 10.0f;
  float max_size = 40.0f;
};

// A Text's style in canvas units.
TextStyle style_of(const Text& text);

// One shown line: bytes [begin, end) of the text, its width, and the top-left
// corner of its line box from the rect's top-left corner (x right, y down).
struct TextLine {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  float width = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
};

struct TextLayout {
  std::vector<TextLine> lines;  // the shown lines
  float size = 0.0f;            // the size laid out (best fit's pick)
  bool complete = true;         // no line was left out below the rect
  // Whether every shown line lies inside the rect (within a hundredth of a unit).
  bool inside(float rect_width, float rect_height) const;
};

// Lays out `text` (UTF-8, without markup) in a rect of `rect` size. Reuses
// the lines' storage: once it is large enough, nothing is allocated.
void layout_text(const Font& font, std::string_view text, Vec2 rect, const TextStyle& style, TextLayout& out);

// Width of a single line of `text` at `size` (line breaks count as nothing).
float text_width(const Font& font, std::string_view text, float size);

}  // namespace eng::ui
