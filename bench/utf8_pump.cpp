// The receive pump on the same Japanese text (the reference text and ASCII
// lines, CR LF) received as UTF-8 under UTF8 and as ISO-2022-JP under JIS:
// MB/s of each, and how many times a second each gets the text through
// (UTF-8 takes more bytes for the same characters).
//   cmake -DTW_BENCH=ON ...; build/bench_utf8_pump
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "mixed_corpus.h"
#include "pump_rig.h"

namespace {

constexpr int kCopies = 64;  // of the text in one corpus

// The reference text with CR LF, then ASCII lines.
std::string text() {
  std::string crlf = with_crlf(read_text());
  for (int i = 0; i < 24; ++i) crlf += "ASCII line " + std::to_string(i) + ": the quick brown fox jumps over\r\n";
  return crlf;
}

std::string in_code(const std::string& utf8, uint16_t code) {
  return code == tw::kCodeUtf8 ? utf8 : convert(utf8, "ISO-2022-JP-3");
}

const std::string& pump_corpus(uint16_t code) {
  static std::map<uint16_t, std::string> cache;
  auto it = cache.find(code);
  if (it == cache.end()) {
    const std::string once = in_code(text(), code);
    std::string c;
    for (int i = 0; i < kCopies; ++i) c += once;
    it = cache.emplace(code, c).first;
  }
  return it->second;
}

void BM_Pump(benchmark::State& state, uint16_t code) {
  const std::string& bytes = pump_corpus(code);
  PumpRig r(code);
  for (auto _ : state) {
    r.feed_bytes(bytes);
    benchmark::DoNotOptimize(r.m.vram.chr.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["texts_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCopies, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Pump, UTF8, tw::kCodeUtf8)->Name("Pump/UTF8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pump, JIS, tw::kCodeJis)->Name("Pump/JIS")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return run_with_summary(argc, argv, [](const SummaryReporter& r) {
    for (const auto& [name, run] : r.runs())
      std::printf("%s: %.1f MB/s, the text %.0f times a second\n", name.c_str(), r.mb_per_second(name),
                  r.counter(name, "texts_per_second"));
  });
}
