// The receive pump on the same Japanese text (the reference text and ASCII
// lines, CR LF) received as UTF-8 under UTF8 and as ISO-2022-JP under JIS:
// MB/s of each, and how many times a second each gets the text through
// (UTF-8 takes more bytes for the same characters).
//   cmake -DTW_BENCH=ON ...; build/bench_utf8_pump
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "core/program.h"
#include "mixed_corpus.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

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
  tw::SimHost host;
  tw::Machine m{host};
  tw::Program p{m};
  p.con.con_set_mode(0);
  p.con.con_set_window(1, p.settings.lines - 1);
  p.settings.rkanji = code;
  p.kanji.kanji_reset();
  p.scroll.scroll_open(tw::ScrollStore::Kind::Plain, 64);  // kilobytes of main memory
  for (auto _ : state) {
    for (char c : bytes) p.pump.pump_byte(static_cast<uint8_t>(c));
    benchmark::DoNotOptimize(m.vram.chr.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["texts_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kCopies, benchmark::Counter::kIsRate);
}

class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      const auto bps = r.counters.find("bytes_per_second"), tps = r.counters.find("texts_per_second");
      if (bps != r.counters.end() && tps != r.counters.end())
        rows_[r.run_name.str()] = {bps->second.value / 1e6, tps->second.value};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, v] : rows_)
      std::printf("%s: %.1f MB/s, the text %.0f times a second\n", name.c_str(), v.first, v.second);
  }

 private:
  std::map<std::string, std::pair<double, double>> rows_;
};

}  // namespace

BENCHMARK_CAPTURE(BM_Pump, UTF8, tw::kCodeUtf8)->Name("Pump/UTF8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pump, JIS, tw::kCodeJis)->Name("Pump/JIS")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Summary reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
