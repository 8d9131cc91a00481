// Text layout with the game's font: wrapping, overflow and truncation, best
// fit, alignment and line spacing, and the font lookup's errors.
#include "engine/ui/text_layout.hpp"
#include "tests/support/alloc_counter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using eng::Vec2;
using eng::ui::HorizontalWrapMode;
using eng::ui::TextAnchor;
using eng::ui::TextLayout;
using eng::ui::TextStyle;
using eng::ui::VerticalWrapMode;

// Some expectations below, such as size 60 fitting in 900 by 300, depend on this font's glyph
// widths.
const eng::ui::Font& font() { return eng::ui::game_font(); }

// A line holds offsets into the source text, with end exclusive, so text must be the same string
// that was laid out.
std::string line_text(std::string_view text, const eng::ui::TextLine& l) {
  return std::string(text.substr(l.begin, l.end - l.begin));
}

TEST(TextLayout, WrapsAtSpacesKeepingEveryWordInOrderAndEveryLineInsideItsWidth) {
  const std::string text = "Walk to the gym and press the action button when the coach waves at you";
  TextStyle style;
  style.size = 20;
  // Height never drops a line in this mode, so the lines rejoined below must give the whole text
  // at each width.
  style.vertical = VerticalWrapMode::Overflow;
  for (float width : {120.0f, 200.0f, 333.0f, 5000.0f}) {
    TextLayout layout;
    eng::ui::layout_text(font(), text, {width, 1000}, style, layout);
    ASSERT_FALSE(layout.lines.empty());
    std::string joined;
    for (const auto& l : layout.lines) {
      const std::string s = line_text(text, l);
      EXPECT_LE(l.width, width + 0.01f) << s;
      // The stored width is that of the trimmed text; the space at the break adds nothing to it.
      EXPECT_NEAR(l.width, eng::ui::text_width(font(), s, 20), 0.01f) << s;
      EXPECT_NE(s.front(), ' ') << "a wrapped line starts with its spaces: " << s;
      EXPECT_NE(s.back(), ' ') << s;
      // The source has single spaces between words, so joining the lines with one space rebuilds
      // it exactly; a lost, repeated or moved word would show.
      joined += (joined.empty() ? "" : " ") + s;
    }
    EXPECT_EQ(joined, text) << width;
    EXPECT_TRUE(layout.inside(width, 1000));
    // Greedy: the next line's first word would not have fitted on the line before.
    for (std::size_t k = 0; k + 1 < layout.lines.size(); ++k) {
      const std::string next = line_text(text, layout.lines[k + 1]);
      // If the next line is a single word, find returns npos and substr takes the whole line.
      const std::string longer = line_text(text, layout.lines[k]) + " " + next.substr(0, next.find(' '));
      EXPECT_GT(eng::ui::text_width(font(), longer, 20), width) << longer;
    }
  }
  TextLayout wide;
  eng::ui::layout_text(font(), text, {5000, 1000}, style, wide);
  EXPECT_EQ(wide.lines.size(), 1u);
}

TEST(TextLayout, LineBreaksWordsWiderThanTheRectAndTheOverflowModes) {
  TextStyle style;
  style.size = 20;
  TextLayout layout;
  // Explicit breaks start lines (an empty one too); trailing spaces count for nothing.
  eng::ui::layout_text(font(), "Coins   \n\nLevel 3", {400, 200}, style, layout);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(line_text("Coins   \n\nLevel 3", layout.lines[0]), "Coins");
  // The empty line between the two breaks is kept, with no width, and still takes up a line of
  // height: the third line starts at 2 * 20 = 40.
  EXPECT_EQ(layout.lines[1].width, 0.0f);
  EXPECT_FLOAT_EQ(layout.lines[2].y, 40.0f);

  // A word wider than the rect breaks between letters, every piece inside.
  const std::string word = "Supercalifragilistic";
  eng::ui::layout_text(font(), word, {60, 400}, style, layout);
  EXPECT_GT(layout.lines.size(), 2u);
  std::string joined;
  for (const auto& l : layout.lines) joined += line_text(word, l);
  // Joined without spaces, since the breaks fall inside the word: no letter may be lost or
  // repeated.
  EXPECT_EQ(joined, word);
  EXPECT_TRUE(layout.inside(60, 400));

  // Overflow across: one line past the rect's right edge.
  style.horizontal = HorizontalWrapMode::Overflow;
  eng::ui::layout_text(font(), "a line much wider than its rect", {60, 400}, style, layout);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_FALSE(layout.inside(60, 400));

  // Truncate down: only whole lines that fit are shown; overflow shows all, past the bottom.
  style.horizontal = HorizontalWrapMode::Wrap;
  const std::string many = "one\ntwo\nthree\nfour";
  eng::ui::layout_text(font(), many, {200, 65}, style, layout);
  // Three lines of 20 take 60 of the 65 units; a fourth would need 80. The dropped line is
  // reported through complete, while inside() looks only at the lines that are shown.
  EXPECT_EQ(layout.lines.size(), 3u);
  EXPECT_FALSE(layout.complete);
  EXPECT_TRUE(layout.inside(200, 65));
  eng::ui::layout_text(font(), many, {200, 19}, style, layout);
  EXPECT_EQ(layout.lines.size(), 0u) << "a rect lower than one line shows none";
  style.vertical = VerticalWrapMode::Overflow;
  eng::ui::layout_text(font(), many, {200, 65}, style, layout);
  EXPECT_EQ(layout.lines.size(), 4u);
  // All four lines are laid out, so the layout is complete although it runs past the bottom:
  // complete and inside() answer different questions.
  EXPECT_TRUE(layout.complete);
  EXPECT_FALSE(layout.inside(200, 65));
}

// Checks the horizontal and vertical placement separately: each line is aligned by its own width,
// while the block of lines moves as a whole.
TEST(TextLayout, AlignmentPlacesTheBlockAndEachLineInTheRect) {
  struct Case {
    TextAnchor anchor;
    float x0, x1;  // first line's x for a narrow and a wide line: left 0, centre, right
    float top;
  };
  const std::string text = "Go\nGo further";
  const float wa = eng::ui::text_width(font(), "Go", 10), wb = eng::ui::text_width(font(), "Go further", 10);
  // Spacing stretches the step from one line to the next but adds nothing after the last: 15 + 10
  // = 25. The block's top is therefore at 37.5 when centred and at 75 at the bottom.
  const float W = 300, H = 100, block = 10 * 1.5f + 10;
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0, 0},
      {TextAnchor::MiddleCenter, (W - wa) / 2, (W - wb) / 2, (H - block) / 2},
      {TextAnchor::LowerRight, W - wa, W - wb, H - block},
      {TextAnchor::UpperRight, W - wa, W - wb, 0},
      {TextAnchor::LowerLeft, 0, 0, H - block},
  };
  for (const Case& c : cases) {
    TextStyle style;
    style.size = 10;
    style.line_spacing = 1.5f;
    style.alignment = c.anchor;
    TextLayout layout;
    eng::ui::layout_text(font(), text, {W, H}, style, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_NEAR(layout.lines[0].x, c.x0, 0.01f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(layout.lines[1].x, c.x1, 0.01f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(layout.lines[0].y, c.top, 0.01f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(layout.lines[1].y - layout.lines[0].y, 15.0f, 0.01f);
    EXPECT_TRUE(layout.inside(W, H));
  }
}

// Checks the chosen size from both sides: the text must fit at that size and must not fit at the
// next whole size up.
TEST(TextLayout, BestFitTakesTheLargestWholeSizeThatFitsOrTheSmallest) {
  const std::string text = "You found the hidden key behind the old clock in the hall";
  TextStyle style;
  style.best_fit = true;
  style.min_size = 8;
  style.max_size = 60;
  style.size = 14;  // not used with best fit
  TextLayout layout;
  for (Vec2 rect : {Vec2(400, 60), Vec2(160, 200), Vec2(900, 300), Vec2(90, 90)}) {
    eng::ui::layout_text(font(), text, rect, style, layout);
    EXPECT_TRUE(layout.complete) << rect.x;
    EXPECT_TRUE(layout.inside(rect.x, rect.y)) << rect.x << " x " << rect.y << " at " << layout.size;
    // At the maximum there is no larger size to choose, so a larger one that also fits proves
    // nothing.
    if (layout.size < style.max_size) {
      TextStyle bigger = style;
      bigger.best_fit = false;
      // With truncation, inside() could hold simply because lines were dropped. Overflow keeps
      // them all, so a false result means that the whole text does not fit.
      bigger.vertical = VerticalWrapMode::Overflow;
      bigger.size = layout.size + 1;
      TextLayout b;
      eng::ui::layout_text(font(), text, rect, bigger, b);
      EXPECT_FALSE(b.inside(rect.x, rect.y)) << "size " << bigger.size << " would fit " << rect.x << " x " << rect.y;
    }
  }
  eng::ui::layout_text(font(), text, {900, 300}, style, layout);
  // The rect has room to spare, so the maximum limits the size.
  EXPECT_EQ(layout.size, 60.0f);
  eng::ui::layout_text(font(), text, {20, 10}, style, layout);
  EXPECT_EQ(layout.size, 8.0f) << "nothing fits: the smallest";
}

TEST(TextLayout, LaysOutAgainWithoutAllocating) {
  const std::string text = "Press the button\nto open the gate of the old farm";
  TextStyle style;
  style.best_fit = true;
  TextLayout layout;
  // The first call does the one-time work and grows the layout's storage, so it must come before
  // the counter starts.
  eng::ui::layout_text(font(), text, {200, 80}, style, layout);
  test::AllocationCounter counter;
  // The width changes on each pass, so a result kept for the same rect cannot pass for a new
  // layout. With best fit on, the search for a size is counted too.
  for (int i = 0; i < 10; ++i) eng::ui::layout_text(font(), text, {200.0f + static_cast<float>(i), 80}, style, layout);
  EXPECT_EQ(counter.count(), 0);
}

TEST(TextLayout, TheTextComponentCarriesItsStyleFields) {
  // A bare component without a game object or world is enough, because style_of() is checked only
  // against the fields set here.
  eng::ui::Text t;
  t.fontSize = 22;
  t.lineSpacing = 1.2f;
  t.horizontalOverflow = HorizontalWrapMode::Overflow;
  t.verticalOverflow = VerticalWrapMode::Overflow;
  t.alignment = TextAnchor::MiddleRight;
  t.resizeTextForBestFit = true;
  t.resizeTextMinSize = 12;
  t.resizeTextMaxSize = 9;  // below the minimum: the minimum bounds both
  const TextStyle s = eng::ui::style_of(t);
  EXPECT_EQ(s.size, 22.0f);
  EXPECT_EQ(s.line_spacing, 1.2f);
  EXPECT_EQ(s.horizontal, HorizontalWrapMode::Overflow);
  EXPECT_EQ(s.vertical, VerticalWrapMode::Overflow);
  EXPECT_EQ(s.alignment, TextAnchor::MiddleRight);
  EXPECT_TRUE(s.best_fit);
  EXPECT_EQ(s.min_size, 12.0f);
  // The maximum of 9 is raised to the minimum of 12, so the range never turns upside down.
  EXPECT_EQ(s.max_size, 12.0f);
}

// Covers a character the font lacks, a file that is not a font and a path that does not exist. The
// two file errors must arrive as FontError, with a message that points to the cause.
TEST(FontLookup, AMissingOrBrokenFontFileIsAClearError) {
  EXPECT_TRUE(font().has_glyph('A'));
  EXPECT_FALSE(font().has_glyph(0x4E2D)) << "outside the drawn ranges";
  // A character without a glyph advances like a question mark, so such text still has a width.
  EXPECT_EQ(font().advance(0x4E2D), font().advance('?'));

  const std::string junk = ::testing::TempDir() + "not_a_font.ttf";
  // The temporary stream closes at the end of this statement, so the text is on disk before load()
  // reads it.
  std::ofstream(junk) << "hello";
  try {
    eng::ui::Font::load(junk);
    // Reached only if load() returns without throwing.
    ADD_FAILURE() << "read a text file as a font";
  } catch (const eng::ui::FontError& e) {
    EXPECT_NE(std::string(e.what()).find("is not a TrueType font"), std::string::npos) << e.what();
  }
  ::setenv("MISSION_FONT", (junk + ".missing").c_str(), 1);
  try {
    // Looking up the path is enough to fail: the missing file is noticed before a font is loaded
    // from it.
    eng::ui::game_font_path();
    ADD_FAILURE() << "a missing font file was taken";
  } catch (const eng::ui::FontError& e) {
    // The message must name the variable, so that whoever set it knows what to correct.
    EXPECT_NE(std::string(e.what()).find("MISSION_FONT"), std::string::npos) << e.what();
  }
  ::unsetenv("MISSION_FONT");
  // With the variable removed, the lookup falls back to the default font.
  EXPECT_EQ(eng::ui::game_font_path().filename(), "Comfortaa-Bold.ttf");
}

}  // namespace
