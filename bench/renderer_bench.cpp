// Bytes and time the renderer needs for a full-screen change and for a
// one-cell change, against a naive full redraw measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/charset.h"
#include "platform/encoding.h"
#include "platform/linux/frame.h"
#include "platform/linux/renderer.h"

namespace {

using namespace tw;

// Lays the text across each row from column 0 and repeats it until the row is full. Seeds of equal
// digit count put every character but the seed in the same cells.
void fill(TextVram& v, int seed) {
  const std::string text = sjis("受信したテキスト ｶﾀｶﾅ and ASCII, 罫線┌─┐ ") + std::to_string(seed);
  for (int r = 0; r < TextVram::kRows; ++r) {
    int c = 0;
    for (size_t i = 0; c < TextVram::kCols; i = (i + 1) % text.size()) {
      const auto b = static_cast<uint8_t>(text[i]);
      // Gives one attribute per row, stepping with row and seed: row 0 is 0x41 for seed 1 and 0x61
      // for seed 2. Consecutive seeds therefore differ in every cell, even where the characters
      // agree.
      const uint8_t a = static_cast<uint8_t>(0x21 + ((r + seed) % 7) * 0x20);
      // A pair needs its second byte in the text and a second free column; otherwise the lead byte
      // takes one cell by itself, so nothing is written past the row.
      if (charset::is_lead(b) && i + 1 < text.size() && c + 1 < TextVram::kCols) {
        const auto j = charset::to_jis(b, static_cast<uint8_t>(text[++i]));
        v.ch(0, r, c) = charset::vram_left(j.first, j.second);
        v.ch(0, r, c + 1) = charset::vram_right(j.first, j.second);
        v.at(0, r, c) = v.at(0, r, c + 1) = a;
        c += 2;
      } else {
        v.ch(0, r, c) = b;
        v.at(0, r, c++) = a;
      }
    }
  }
}

Frame frame_of(const TextVram& v) {
  Frame f;
  compose(v, Crt{}, f);
  return f;
}

void BM_FullScreenChange(benchmark::State& state) {
  TextVram a, b;
  fill(a, 1);
  fill(b, 2);
  const Frame fa = frame_of(a), fb = frame_of(b);
  std::string out, naive;
  // With no previous frame to compare against, this gives the full-redraw size the ratio is taken
  // from.
  render(nullptr, fb, {}, naive);
  for (auto _ : state) {
    // Emptied on each pass so that output cannot pile up and the size read after the loop belongs
    // to one render.
    out.clear();
    render(&fa, fb, {}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["naive_redraw_bytes"] = static_cast<double>(naive.size());
  state.counters["ratio_to_naive"] = static_cast<double>(out.size()) / static_cast<double>(naive.size());
}
BENCHMARK(BM_FullScreenChange);

void BM_OneCellChange(benchmark::State& state) {
  TextVram a;
  fill(a, 1);
  TextVram b = a;
  b.ch(0, 12, 40) = 'X';
  // Row 12 under seed 1 already has this attribute (0x21 + 6 * 0x20 = 0xE1), so only the character
  // differs.
  b.at(0, 12, 40) = 0xE1;
  const Frame fa = frame_of(a), fb = frame_of(b);
  std::string out, naive;
  render(nullptr, fb, {}, naive);
  for (auto _ : state) {
    out.clear();
    render(&fa, fb, {}, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.counters["naive_redraw_bytes"] = static_cast<double>(naive.size());
  state.counters["ratio_to_naive"] = static_cast<double>(out.size()) / static_cast<double>(naive.size());
}
BENCHMARK(BM_OneCellChange);

void BM_ComposeFrame(benchmark::State& state) {
  TextVram a;
  fill(a, 3);
  // Kept outside the loop, so building a Frame is not part of the timing.
  Frame f;
  for (auto _ : state) {
    compose(a, Crt{}, f);
    benchmark::DoNotOptimize(&f);
  }
}
BENCHMARK(BM_ComposeFrame);

}  // namespace

BENCHMARK_MAIN();
