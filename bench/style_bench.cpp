// Styled text: measuring a styled line and rendering a seat-sized box.
#include <benchmark/benchmark.h>

#include <string>

#include "term/style.h"
#include "term/text.h"

namespace {

// A 100-cell line in the shape the table screen draws: plain text with a
// few coloured and bold spans.
std::string StyledLine() {
  const term::Style red = term::Style{}.Foreground("196");
  const term::Style bold = term::Style{}.Bold();
  std::string line = " Platz 3 · ";
  line += bold.Render("12.500");
  line += " · ";
  line += red.Render("A♥") + " " + red.Render("K♦");
  line += " · Pot ";
  line += bold.Render("1.250");
  while (term::Width(line) < 100) line += ' ';
  // Padding goes by term::Width, not line.size(), because style sequences and the multi-byte ·, ♥
  // and ♦ add bytes without adding as many cells.
  return line;
}

// The line is built before the loop, so only the measuring is timed; DoNotOptimize keeps the
// compiler from dropping the unused result.
void BM_WidthStyledLine(benchmark::State& state) {
  const std::string line = StyledLine();
  for (auto _ : state) benchmark::DoNotOptimize(term::Width(line));
  state.counters["cells"] = term::Width(line);
}
BENCHMARK(BM_WidthStyledLine);

void BM_WidthAsciiStyledLine(benchmark::State& state) {
  std::string line;
  const term::Style accent = term::Style{}.Foreground("214").Bold();
  // Ten rounds of 2 styled and 8 plain letters give 10 × (2 + 8) = 100 cells, the length
  // StyledLine pads to, but with ASCII text only.
  for (int i = 0; i < 10; ++i) line += accent.Render("ab") + "cdefghij";
  for (auto _ : state) benchmark::DoNotOptimize(term::Width(line));
  state.counters["cells"] = term::Width(line);
}
BENCHMARK(BM_WidthAsciiStyledLine);

// Style and text are prepared once, so each iteration times one whole Render call.
void BM_RenderSeatBox(benchmark::State& state) {
  const term::Style seat = term::Style{}
                               .Border(term::kRoundedBorder)
                               .Width(14)
                               .MinHeight(3)
                               .Pad({0, 1, 0, 1})
                               .BorderForeground("214");
  const term::Style red = term::Style{}.Foreground("196");
  // Three short lines, so the text alone already meets MinHeight(3).
  const std::string text = "Anna\n" + term::Style{}.Bold().Render("12.500") + "\n" +
                           red.Render("A♥") + " " + red.Render("K♦");
  for (auto _ : state) benchmark::DoNotOptimize(seat.Render(text));
}
BENCHMARK(BM_RenderSeatBox);

}  // namespace
