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
#include <string>

#include "mixed_corpus.h"
#include "pump_rig.h"
#include "scrollback/scroll_search.h"

namespace {

struct Rig : PumpRig {
  explicit Rig(int32_t store_size) : PumpRig(tw::kCodeEuc, store_size) {}
};

void BM_Pump(benchmark::State& state, bool store) {
  const std::string& bytes = corpus_for(tw::kCodeEuc);
  Rig r(store ? 96 : 0);
  for (auto _ : state) {
    r.feed_bytes(bytes);
    benchmark::DoNotOptimize(r.m.vram.chr.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Search(benchmark::State& state, bool forward) {
  Rig r(1 << 20);  // bytes
  tw::ScrollStore& s = r.p.scroll;
  const std::string& bytes = corpus_for(tw::kCodeEuc);
  while (!s.wrapped()) r.feed_bytes(bytes);
  s.refresh_view_bounds();
  const std::string missing = "no such text";
  const tw::Gaiji& gaiji = r.m.vram.gaiji;
  for (auto _ : state) {
    const auto at = forward ? tw::scroll_find_forward(s, gaiji, missing, s.oldest_pos, s.viewer_end)
                            : tw::scroll_find_backward(s, gaiji, missing, s.viewer_end, s.oldest_pos, s.viewer_end);
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Pump, StoreOff, false)->Name("Pump/StoreOff")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pump, StoreOn, true)->Name("Pump/StoreOn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, Forward, true)->Name("Search/Forward")->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Search, Backward, false)->Name("Search/Backward")->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
  return run_with_summary(argc, argv, [](const SummaryReporter& r) {
    const double off = r.mb_per_second("Pump/StoreOff"), on = r.mb_per_second("Pump/StoreOn");
    if (off > 0) std::printf("pump: store off %.1f MB/s, on %.1f MB/s, ratio on/off %.3f\n", off, on, on / off);
    for (const char* way : {"Forward", "Backward"}) {
      const double ns = r.nanoseconds(std::string("Search/") + way);
      if (ns > 0) std::printf("search over a full 1 MB store, %s: %.2f ms\n", way, ns / 1e6);
    }
  });
}
