// Laying out texts with the game's font, as the window does for every shown
// text every frame: a short label, a wrapped dialogue line, and a best-fit
// message (its size searched line by line).
#include "engine/ui/text_layout.hpp"

#include <benchmark/benchmark.h>

namespace {

void layout(benchmark::State& state, const char* text, eng::Vec2 rect, const eng::ui::TextStyle& style) {
  const eng::ui::Font& font = eng::ui::game_font();
  eng::ui::TextLayout out;
  for (auto _ : state) {
    eng::ui::layout_text(font, text, rect, style, out);
    benchmark::DoNotOptimize(out.lines.data());
  }
}

void BM_LayoutLabel(benchmark::State& state) {
  eng::ui::TextStyle style;
  style.size = 24;
  style.alignment = eng::ui::TextAnchor::MiddleCenter;
  layout(state, "Get out", {96, 70}, style);
}
BENCHMARK(BM_LayoutLabel);

void BM_LayoutWrappedDialogue(benchmark::State& state) {
  eng::ui::TextStyle style;
  style.size = 26;
  style.alignment = eng::ui::TextAnchor::MiddleCenter;
  layout(state, "Coach: I left my kit bag on the bench by the fountain. Bring it to the rack inside, then come and find me.",
         {860, 110}, style);
}
BENCHMARK(BM_LayoutWrappedDialogue);

void BM_LayoutBestFitMessage(benchmark::State& state) {
  eng::ui::TextStyle style;
  style.best_fit = true;
  style.min_size = 14;
  style.max_size = 26;
  style.alignment = eng::ui::TextAnchor::MiddleCenter;
  layout(state, "You need to be on foot for this one: get out of the car first", {700, 40}, style);
}
BENCHMARK(BM_LayoutBestFitMessage);

}  // namespace
