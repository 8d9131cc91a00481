/*
 * Measures UTF-8 text with a TrueType font and sets it in lines inside a rect. Font::load works
 * out glyph advances for a line height of 1, so a width is the sum of advances times the size.
 * layout_text picks the size, has break_lines cut the text into byte ranges, drops lines that must
 * not show and places the rest by alignment, with y growing downwards from the rect's top. Results
 * go into a TextLayout owned by the caller, whose line vector is reused.
 */
#include "engine/ui/text_layout.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace eng::ui {

namespace {

constexpr float kSlack = 0.01f;  // what a line may pass a rect's edge by (rounding)
constexpr char32_t kCached = 0x250;  // advances of the code points below this are kept

// The code points a renderer bakes: Latin, its first extension, general
// punctuation and the euro sign. Others show (and measure) as '?'.
constexpr std::uint16_t kDrawnRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};

bool drawn(char32_t c) {
  for (int i = 0; kDrawnRanges[i] != 0; i += 2)
    if (c >= kDrawnRanges[i] && c <= kDrawnRanges[i + 1]) return true;
  return false;
}

// The next code point of UTF-8 text from byte `i` (moved past it); a broken
// sequence reads as one '?' per byte.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t c = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1;
    // The lead byte gives its low bits and each following byte adds six: C3 A9 gives 3, then 3 *
    // 64 + 0x29 = 0xE9.
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
  } else {
    ++i;
    return '?';
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return '?';
  }
  for (int k = 1; k <= extra; ++k) {
    const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((n & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
      // start of its own.
      ++i;
      return '?';
    }
    c = (c << 6) | (n & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

}  // namespace

// --- Font ------------------------------------------------------------------------------

struct Font::Info {
  stbtt_fontinfo info{};
};

// Defined here, where Info is a complete type, as the owning pointer needs.
Font::~Font() = default;

std::unique_ptr<Font> Font::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw FontError("font: cannot read " + file.string());
  std::unique_ptr<Font> f(new Font());
  f->file_ = file;
  // stb_truetype keeps a pointer to these bytes and reads them on later calls, so data_ must stay
  // unchanged as long as info_ is used.
  f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  f->info_ = std::make_unique<Info>();
  const int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f->info_->info, f->data_.data(), offset))
    throw FontError("font: " + file.string() + " is not a TrueType font");
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->info_->info, &ascent, &descent, &gap);
  if (ascent - descent <= 0) throw FontError("font: " + file.string() + " has no line height");
  // Ascent 800 and descent -200 give 1/1000; an advance of 600 units is then 0.6, or 12 at size
  // 20.
  f->scale_ = 1.0f / static_cast<float>(ascent - descent);
  f->advances_.resize(kCached);
  for (char32_t c = 0; c < kCached; ++c) {
    int glyph = drawn(c) ? stbtt_FindGlyphIndex(&f->info_->info, static_cast<int>(c)) : 0;
    // Missing and undrawn characters take the width of '?', as advance() does above the table.
    if (glyph == 0) glyph = stbtt_FindGlyphIndex(&f->info_->info, '?');
    int adv = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f->info_->info, glyph, &adv, &bearing);
    f->advances_[c] = static_cast<float>(adv) * f->scale_;
  }
  return f;
}

bool Font::has_glyph(char32_t c) const {
  return drawn(c) && stbtt_FindGlyphIndex(&info_->info, static_cast<int>(c)) != 0;
}

float Font::advance(char32_t c) const {
  if (c < kCached) return advances_[c];
  if (!has_glyph(c)) return advances_['?'];
  int adv = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&info_->info, static_cast<int>(c), &adv, &bearing);
  return static_cast<float>(adv) * scale_;
}

const std::uint16_t* Font::drawn_ranges() { return kDrawnRanges; }

std::filesystem::path game_font_path() {
  if (const char* env = std::getenv("MISSION_FONT"); env && *env) {
    // A set but wrong path throws instead of falling back to the shipped font.
    if (!std::filesystem::is_regular_file(env))
      throw FontError(std::string("font: MISSION_FONT names ") + env + ", which is no file");
    return env;
  }
  const std::filesystem::path shipped = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
  if (!std::filesystem::is_regular_file(shipped))
    throw FontError("font: " + shipped.string() + " is missing; install the Debian package fonts-comfortaa (tools/deps.sh)");
  return shipped;
}

const Font& game_font() {
  // Loaded on the first call and shared from then on; if loading throws, the next call tries
  // again.
  static const std::unique_ptr<Font> font = Font::load(game_font_path());
  return *font;
}

// --- Layout -----------------------------------------------------------------------------

TextStyle style_of(const Text& t) {
  TextStyle s;
  s.size = static_cast<float>(t.fontSize);
  s.line_spacing = t.lineSpacing;
  s.horizontal = t.horizontalOverflow;
  s.vertical = t.verticalOverflow;
  s.alignment = t.alignment;
  s.best_fit = t.resizeTextForBestFit;
  s.min_size = static_cast<float>(t.resizeTextMinSize);
  s.max_size = static_cast<float>(std::max(t.resizeTextMinSize, t.resizeTextMaxSize));
  return s;
}

float text_width(const Font& font, std::string_view text, float size) {
  float w = 0.0f;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = next_code_point(text, i);
    if (c != '\n' && c != '\r') w += font.advance(c);
  }
  return w * size;
}

namespace {

bool is_space(char32_t c) { return c == ' ' || c == '\t'; }

// Breaks `text` into lines no wider than `width` (unbounded: only at line
// breaks). Spaces where a line wraps belong to no line; a line's trailing
// spaces do not count in its width.
void break_lines(const Font& font, std::string_view text, float width, float size, std::vector<TextLine>& out) {
  out.clear();
  if (text.empty()) return;
  const float limit = width + kSlack;
  std::size_t begin = 0;       // of the current line
  float line = 0.0f;           // its width so far
  std::size_t space = std::string_view::npos;  // where its last run of spaces starts
  float before_space = 0.0f;   // its width there
  std::size_t after_space = 0; // the first byte after that run
  bool in_space = false;
  auto emit = [&](std::size_t end, float w) { out.push_back(TextLine{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), w, 0, 0}); };
  std::size_t i = 0;
  while (true) {
    // The end of the text closes a line as well, so "a\n" gives two lines, the second empty.
    if (i >= text.size() || text[i] == '\n') {
      if (in_space) emit(space, before_space);
      else emit(i, line);
      if (i >= text.size()) break;
      ++i;
      begin = i;
      line = 0.0f;
      space = std::string_view::npos;
      in_space = false;
      continue;
    }
    const std::size_t at = i;
    const char32_t c = next_code_point(text, i);
    // A carriage return has no width but stays in the line's byte range.
    if (c == '\r') continue;
    const float adv = font.advance(c) * size;
    if (is_space(c)) {
      if (!in_space) {
        space = at;
        before_space = line;
        in_space = true;
      }
      line += adv;
      continue;
    }
    if (in_space) {
      after_space = at;
      in_space = false;
    }
    // The first letter of a line stays there even when it is too wide; without at > begin an empty
    // line would come before it.
    if (line + adv > limit && at > begin) {
      if (space != std::string_view::npos && space > begin) {
        // Wrap at the last spaces and take this letter again on the new line.
        emit(space, before_space);
        begin = after_space;
        // With letters and spaces 10 wide and width 40, "ab cd" overflows at d: "ab" goes out with
        // width 20, the line restarts at c with width 10, and d makes it 20.
        line = text_width(font, text.substr(begin, at - begin), size);
        space = std::string_view::npos;
        i = at;
        continue;
      }
      emit(at, line);  // a word wider than the rect: break between letters
      begin = at;
      line = 0.0f;
      space = std::string_view::npos;
    }
    line += adv;
  }
}

float block_height(std::size_t lines, float size, float pitch) {
  // The last line counts its size, not the pitch: three lines of size 20 at pitch 24 take 2 * 24 +
  // 20 = 68.
  return lines == 0 ? 0.0f : static_cast<float>(lines - 1) * pitch + size;
}

bool fits(const std::vector<TextLine>& lines, Vec2 rect, float size, float pitch, bool check_width) {
  if (block_height(lines.size(), size, pitch) > rect.y + kSlack) return false;
  if (check_width)
    for (const TextLine& l : lines)
      if (l.width > rect.x + kSlack) return false;
  return true;
}

}  // namespace

void layout_text(const Font& font, std::string_view text, Vec2 rect, const TextStyle& style, TextLayout& out) {
  const bool wrap = style.horizontal == HorizontalWrapMode::Wrap;
  const float width = wrap ? rect.x : INFINITY;
  const float spacing = style.line_spacing;
  float size = style.size;
  if (style.best_fit) {
    // The largest whole size that fits, the smallest when none does.
    int lo = static_cast<int>(std::ceil(std::max(style.min_size, 1.0f)));
    int hi = std::max(lo, static_cast<int>(std::floor(style.max_size)));
    int best = lo;
    // Binary search, which relies on a smaller size fitting whenever a larger one does. From 10 to
    // 20 with 16 the largest that fits, it tries 15, 18, 16 and 17 and keeps 16.
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const float s = static_cast<float>(mid);
      break_lines(font, text, width, s, out.lines);
      if (fits(out.lines, rect, s, s * spacing, true)) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = static_cast<float>(best);
  }
  // out.lines may hold the lines of the last size tried, not the chosen one, so the text is broken
  // again.
  break_lines(font, text, width, size, out.lines);
  out.size = size;
  const float pitch = size * spacing;
  std::size_t shown = out.lines.size();
  if (style.vertical == VerticalWrapMode::Truncate && shown > 0) {
    std::size_t room = 0;
    if (rect.y + kSlack >= size) {
      // The first line needs only its size, each further one a pitch: height 70, size 20 and pitch
      // 24 leave floor(50.01 / 24) + 1 = 3 lines.
      room = pitch > 0.0f ? static_cast<std::size_t>(std::floor((rect.y + kSlack - size) / pitch)) + 1 : shown;
    }
    shown = std::min(shown, room);
  }
  out.complete = shown == out.lines.size();
  out.lines.resize(shown);
  const int a = static_cast<int>(style.alignment);
  // The alignment value counts across three columns and then down the rows: 5 gives col 2 and row
  // 1, the right edge at middle height.
  const int col = a % 3, row = a / 3;
  const float block = block_height(shown, size, pitch);
  float top = 0.0f;
  // A block taller than the rect gets a negative top and overflows equally both ways.
  if (row == 1) top = (rect.y - block) * 0.5f;
  if (row == 2) top = rect.y - block;
  for (std::size_t k = 0; k < shown; ++k) {
    TextLine& l = out.lines[k];
    l.y = top + static_cast<float>(k) * pitch;
    l.x = col == 0 ? 0.0f : col == 1 ? (rect.x - l.width) * 0.5f : rect.x - l.width;
  }
}

bool TextLayout::inside(float rect_width, float rect_height) const {
  // Uses the same slack as the line breaking, so a line accepted there is not rejected here for
  // rounding.
  for (const TextLine& l : lines) {
    if (l.x < -kSlack || l.y < -kSlack) return false;
    if (l.x + l.width > rect_width + kSlack || l.y + size > rect_height + kSlack) return false;
  }
  return true;
}

}  // namespace eng::ui
