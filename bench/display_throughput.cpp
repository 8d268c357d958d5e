// Throughput of the receive pump with the display engine (VT100 emulator,
// kanji decoder, screen output) on a mixed corpus, against libvterm fed the
// same bytes in the same run. The pump is fed two ways: byte by byte, and as
// the terminal loop feeds it (plain text in runs through pump_text, the rest
// byte by byte). Prints MB/s of each and their ratio to libvterm.
//   cmake -DTW_BENCH=ON ...; build/bench_display_throughput
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "mixed_corpus.h"
#include "pump_rig.h"

#ifdef TW_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

void BM_Tarnwick(benchmark::State& state, uint16_t code, bool runs) {
  const std::string& bytes = corpus_for(code);
  PumpRig r(code);
  for (auto _ : state) {
    if (runs) {
      r.feed_runs(bytes);
    } else {
      r.feed_bytes(bytes);
    }
    benchmark::DoNotOptimize(r.m.vram.chr.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

#ifdef TW_HAVE_VTERM
struct VtermScrollback {
  static constexpr int kLines = 2000;
  std::array<std::array<VTermScreenCell, 80>, kLines> lines;
  int next = 0;
};

int push_line(int cols, const VTermScreenCell* cells, void* user) {
  auto* sb = static_cast<VtermScrollback*>(user);
  auto& line = sb->lines[sb->next++ % VtermScrollback::kLines];
  std::copy_n(cells, std::min(cols, 80), line.begin());
  return 1;
}

void BM_Libvterm(benchmark::State& state, uint16_t code) {
  const std::string& bytes = corpus_for(code);
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, push_line, nullptr};
  auto sb = std::make_unique<VtermScrollback>();
  vterm_screen_set_callbacks(screen, &callbacks, sb.get());
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    vterm_input_write(vt, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(sb->next);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  vterm_free(vt);
}
#endif

}  // namespace

BENCHMARK_CAPTURE(BM_Tarnwick, JIS, tw::kCodeJis, false)->Name("Tarnwick/bytes/JIS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tarnwick, JIS, tw::kCodeJis, true)->Name("Tarnwick/runs/JIS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tarnwick, EUC, tw::kCodeEuc, false)->Name("Tarnwick/bytes/EUC")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tarnwick, EUC, tw::kCodeEuc, true)->Name("Tarnwick/runs/EUC")->Unit(benchmark::kMillisecond);
#ifdef TW_HAVE_VTERM
BENCHMARK_CAPTURE(BM_Libvterm, JIS, tw::kCodeJis)->Name("Libvterm/JIS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libvterm, EUC, tw::kCodeEuc)->Name("Libvterm/EUC")->Unit(benchmark::kMillisecond);
#endif

int main(int argc, char** argv) {
  // Each way of feeding the pump against libvterm.
  return run_with_summary(argc, argv, [](const SummaryReporter& r) {
    for (const std::string code : {"JIS", "EUC"}) {
      const double vt = r.mb_per_second("Libvterm/" + code);
      for (const auto& [way, fed] : {std::pair{"Tarnwick/bytes/", "byte"}, std::pair{"Tarnwick/runs/", "run"}}) {
        const double tw = r.mb_per_second(way + code);
        if (tw <= 0) continue;
        std::printf("mixed corpus, %s, %s-fed: Tarnwick %.1f MB/s", code.c_str(), fed, tw);
        if (vt > 0) std::printf(", libvterm %.1f MB/s, ratio %.2f", vt, tw / vt);
        std::printf("\n");
      }
    }
  });
}
