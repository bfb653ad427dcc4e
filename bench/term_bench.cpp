// The terminal runtime's renderer: bytes written for a frame in which only a
// clock changes, and the time to turn a full 100×30 styled view into bytes
// (parse, diff, encode).
#include <benchmark/benchmark.h>

#include <string>

#include "term/keys.h"
#include "term/renderer.h"

namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 30;

std::string Sgr(const std::string& params) { return "\x1b[" + params + "m"; }

// A busy screen: a coloured frame of box-drawing lines, rows of text with a
// style change every nine cells (bold, faint and coloured spans), a band
// with a background colour, and a two-digit clock in bold accent colour.
// `colors` is how many palette colours the spans take turns in (a screen of
// the client uses about a dozen styles). `salt` changes every letter, so
// that two salts differ in every text cell.
std::string StyledScreen(const std::string& clock, int salt = 0, int colors = 12) {
  std::string v;
  const std::string border = Sgr("38;5;240");
  v += border + "\xE2\x95\xAD";
  for (int i = 0; i < kWidth - 2; ++i) v += "\xE2\x94\x80";
  v += "\xE2\x95\xAE" + Sgr("0") + "\n";
  for (int row = 1; row < kHeight - 1; ++row) {
    v += border + "\xE2\x94\x82" + Sgr("0") + " ";
    int col = 2;
    if (row == 2) {
      v += Sgr("1;38;5;214") + "Zeit: " + clock + Sgr("0");
      col += 6 + static_cast<int>(clock.size());
    }
    if (row >= 10 && row <= 12) v += Sgr("48;5;22");
    int span = 0;
    while (col < kWidth - 2) {
      const int len = std::min(9, kWidth - 2 - col);
      v += Sgr(span % 3 == 0   ? "1;3" + std::to_string(1 + span % 7)
               : span % 3 == 1 ? "2;37"
                               : "38;5;" + std::to_string(16 + 17 * ((row * 7 + span) % colors)));
      for (int i = 0; i < len; ++i)
        v += static_cast<char>(
            (i + row + span + salt) % 5 == 0 ? ' ' : 'a' + (i + row + span + salt) % 26);
      v += Sgr("22;39");
      col += len;
      ++span;
    }
    v += Sgr("0") + border + "\xE2\x94\x82" + Sgr("0") + "\n";
  }
  v += border + "\xE2\x95\xB0";
  for (int i = 0; i < kWidth - 2; ++i) v += "\xE2\x94\x80";
  v += "\xE2\x95\xAF" + Sgr("0");
  return v;
}

term::Renderer MakeRenderer() {
  term::Renderer r(term::ColorProfile::kAnsi256);
  r.SetSynchronized(true);  // the wrappers count
  r.SetAltScreen(true);
  r.Resize(kWidth, kHeight);
  return r;
}

// Draws a and b in turn, each over the other: the bytes of a frame on average.
void Alternate(benchmark::State& state, const std::string& a, const std::string& b) {
  term::Renderer r = MakeRenderer();
  std::string out;
  r.Render(a, out);
  size_t bytes = 0;
  int64_t frames = 0;
  bool flip = true;
  for (auto _ : state) {
    out.clear();
    r.Render(flip ? b : a, out);
    flip = !flip;
    bytes += out.size();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

// Draws view again and again on a screen the renderer knows nothing of, so
// that every cell is drawn.
void Repaint(benchmark::State& state, const std::string& view) {
  term::Renderer r = MakeRenderer();
  std::string out;
  for (auto _ : state) {
    r.Invalidate();
    out.clear();
    r.Render(view, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}

// Only the clock's two digits change between frames ("17" and "42" in turn),
// as in a steady one-second tick: the cursor and pen are where the last
// frame left them.
void BM_ClockFrameBytes(benchmark::State& state) {
  Alternate(state, StyledScreen("17"), StyledScreen("42"));
}
BENCHMARK(BM_ClockFrameBytes);

// The clock's digits change after a frame that drew elsewhere (a status line
// at the bottom): the cursor must travel and the pen change.
void BM_ClockFrameBytesAfterOtherChange(benchmark::State& state) {
  const std::string a = StyledScreen("17");
  const std::string status = StyledScreen("17") + "\n" + Sgr("2") + " Status" + Sgr("0");
  const std::string b = StyledScreen("42") + "\n" + Sgr("2") + " Status" + Sgr("0");
  term::Renderer r = MakeRenderer();
  r.Resize(kWidth, kHeight + 1);
  std::string out;
  size_t bytes = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    out.clear();
    r.Render(a, out);
    out.clear();
    r.Render(status, out);
    out.clear();
    state.ResumeTiming();
    r.Render(b, out);
    bytes += out.size();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_ClockFrameBytesAfterOtherChange);

// A full repaint.
void BM_FullFrameRepaint(benchmark::State& state) { Repaint(state, StyledScreen("17")); }
BENCHMARK(BM_FullFrameRepaint);

// Two full frames that differ in every text cell, drawn in turn.
void BM_FullFrameEveryCellChanges(benchmark::State& state) {
  Alternate(state, StyledScreen("17", 0), StyledScreen("42", 1));
}
BENCHMARK(BM_FullFrameEveryCellChanges);

// The same repaint with a different colour in nearly every span (200 of
// them): a stress case for the SGR handling, far from any real screen.
void BM_FullFrameRepaintManyColours(benchmark::State& state) {
  Repaint(state, StyledScreen("17", 0, 200));
}
BENCHMARK(BM_FullFrameRepaintManyColours);

// Decoding a burst of typed text and keys.
void BM_DecodeKeys(benchmark::State& state) {
  std::string input;
  for (int i = 0; i < 20; ++i) input += "abc\xC3\xA4\x1b[A\x1b[1;5C\r\x7f";
  std::vector<term::InputEvent> events;
  term::KeyDecoder d;
  const term::KeyDecoder::TimePoint now{};
  for (auto _ : state) {
    events.clear();
    d.Feed(input, now, events);
    benchmark::DoNotOptimize(events.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
