// What the scroll-back store costs the receive pump, and how long the
// viewer's search takes over a full 1 MB store.
//   Pump/StoreOff, Pump/StoreOn: the display benchmark's mixed corpus (EUC)
//   through the pump with nothing stored, and with the 96 KB store kept in
//   main memory; the ratio of their rates is printed.
//   Search/Forward, Search/Backward: a text that is not there, sought over
//   the whole of a full, wrapped 1 MB store (the worst case).
//   cmake -DTW_BENCH=ON ...; build/bench_scroll_store_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "core/program.h"
#include "mixed_corpus.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"
#include "scrollback/scroll_search.h"

namespace {

struct Rig {
  tw::SimHost host;
  tw::Machine m{host};
  tw::Program p{m};
  explicit Rig(int32_t store_size) {
    p.con.con_set_mode(0);
    p.con.con_set_window(1, p.settings.lines - 1);
    p.settings.rkanji = tw::kCodeEuc;
    p.kanji.kanji_reset();
    p.scroll.scroll_open(tw::ScrollStore::Kind::Plain, store_size);
  }
};

void BM_Pump(benchmark::State& state, bool store) {
  const std::string& bytes = corpus_for(tw::kCodeEuc);
  Rig r(store ? 96 : 0);
  for (auto _ : state) {
    for (char c : bytes) r.p.pump.pump_byte(static_cast<uint8_t>(c));
    benchmark::DoNotOptimize(r.m.vram.chr.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Search(benchmark::State& state, bool forward) {
  Rig r(1 << 20);  // bytes
  tw::ScrollStore& s = r.p.scroll;
  const std::string& bytes = corpus_for(tw::kCodeEuc);
  while (!s.wrapped())
    for (char c : bytes) r.p.pump.pump_byte(static_cast<uint8_t>(c));
  s.refresh_view_bounds();
  const std::string missing = "no such text";
  for (auto _ : state) {
    const auto at = forward ? tw::scroll_find_forward(s, missing, s.oldest_pos, s.viewer_end)
                            : tw::scroll_find_backward(s, missing, s.viewer_end, s.oldest_pos, s.viewer_end);
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      if (auto it = r.counters.find("bytes_per_second"); it != r.counters.end())
        rates_[r.run_name.str()] = it->second.value / 1e6;
      times_[r.run_name.str()] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double off = rates_["Pump/StoreOff"], on = rates_["Pump/StoreOn"];
    if (off > 0) std::printf("pump: store off %.1f MB/s, on %.1f MB/s, ratio on/off %.3f\n", off, on, on / off);
    for (const char* way : {"Forward", "Backward"}) {
      const std::string name = std::string("Search/") + way;
      if (times_.count(name)) std::printf("search over a full 1 MB store, %s: %.2f ms\n", way, times_[name] / 1e6);
    }
  }

 private:
  std::map<std::string, double> rates_, times_;
};

}  // namespace

BENCHMARK_CAPTURE(BM_Pump, StoreOff, false)->Name("Pump/StoreOff")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pump, StoreOn, true)->Name("Pump/StoreOn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Forward, true)->Name("Search/Forward")->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Search, Backward, false)->Name("Search/Backward")->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
