// Throughput of the receive pump with the display engine (VT100 emulator,
// kanji decoder, screen output) on a mixed corpus, against libvterm fed the
// same bytes in the same run. The pump is fed two ways: byte by byte, and as
// the terminal loop feeds it (plain text in runs through pump_text, the rest
// byte by byte). Prints MB/s of each and their ratio to libvterm.
//   cmake -DTW_BENCH=ON ...; build/bench_display_throughput
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <span>
#include <string>

#include "core/program.h"
#include "mixed_corpus.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

#ifdef TW_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

void BM_Tarnwick(benchmark::State& state, uint16_t code, bool runs) {
  const std::string& bytes = corpus_for(code);
  tw::SimHost host;
  tw::Machine m{host};
  tw::Program p{m};
  p.con.con_set_mode(0);
  p.con.con_set_window(1, p.settings.lines - 1);
  p.settings.rkanji = code;
  p.kanji.kanji_reset();
  p.scroll.scroll_open(tw::ScrollStore::Kind::Plain, 64);  // kilobytes of main memory
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (auto _ : state) {
    for (size_t i = 0; i < bytes.size();) {
      const size_t k = runs ? p.pump.pump_text(std::span<const uint8_t>(data + i, bytes.size() - i)) : 0;
      if (k > 0) {
        i += k;
        continue;
      }
      p.pump.pump_byte(data[i++]);
    }
    benchmark::DoNotOptimize(m.vram.chr.data());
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

// Prints each pair's MB/s and ratio after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // One rate per benchmark: the mean when repetitions are asked for.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) rates_[r.run_name.str()] = it->second.value / 1e6;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* code : {"JIS", "EUC"}) {
      const double vt = rate("Libvterm/", code);
      for (const auto& [way, fed] : {std::pair{"Tarnwick/bytes/", "byte"}, std::pair{"Tarnwick/runs/", "run"}}) {
        const double tw = rate(way, code);
        if (tw <= 0) continue;
        std::printf("mixed corpus, %s, %s-fed: Tarnwick %.1f MB/s", code, fed, tw);
        if (vt > 0) std::printf(", libvterm %.1f MB/s, ratio %.2f", vt, tw / vt);
        std::printf("\n");
      }
    }
  }

 private:
  double rate(const std::string& prefix, const char* code) const {
    auto it = rates_.find(prefix + code);
    return it == rates_.end() ? 0 : it->second;
  }
  std::map<std::string, double> rates_;
};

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
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
