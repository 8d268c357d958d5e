// What the receive-pump benchmarks share: a program on the simulated machine
// set up as the terminal runs it, fed byte by byte or as the terminal loop
// feeds it, and a console reporter that keeps every benchmark's result for a
// closing summary (rates, ratios).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/program.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

namespace {

// The receiving code and the scroll-back store's size in kilobytes of main
// memory (0: none) are the benchmark's.
struct PumpRig {
  tw::SimHost host;
  tw::Machine m{host};
  tw::Program p{m};
  explicit PumpRig(uint16_t code, int32_t store_kb = 64) {
    p.con.con_set_mode(0);
    p.con.con_set_window(1, p.settings.lines - 1);
    p.settings.rkanji = code;
    p.kanji.kanji_reset();
    p.scroll.scroll_open(tw::ScrollStore::Kind::Plain, store_kb);
  }
  void feed_bytes(const std::string& bytes) {
    for (char c : bytes) p.pump.pump_byte(static_cast<uint8_t>(c));
  }
  // As the terminal loop feeds the pump: plain text in runs, the rest byte
  // by byte.
  void feed_runs(const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
      const size_t k = p.pump.pump_text(std::span<const uint8_t>(data + i, bytes.size() - i));
      if (k > 0) {
        i += k;
        continue;
      }
      p.pump.pump_byte(data[i++]);
    }
  }
};

// The usual table, then a summary drawn from the results kept by name (the
// mean where repetitions are asked for).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  using Summary = std::function<void(const SummaryReporter&)>;
  explicit SummaryReporter(Summary summary) : summary_(std::move(summary)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      runs_.insert_or_assign(r.run_name.str(), r);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(*this);
  }

  // A counter of the named benchmark; 0 when it did not run.
  double counter(const std::string& name, const char* which) const {
    const auto it = runs_.find(name);
    if (it == runs_.end()) return 0;
    const auto c = it->second.counters.find(which);
    return c == it->second.counters.end() ? 0 : c->second.value;
  }
  double mb_per_second(const std::string& name) const { return counter(name, "bytes_per_second") / 1e6; }
  // Real time per iteration in nanoseconds, or 0.
  double nanoseconds(const std::string& name) const {
    const auto it = runs_.find(name);
    if (it == runs_.end()) return 0;
    return it->second.GetAdjustedRealTime() *
           (it->second.time_unit == benchmark::kMillisecond   ? 1e6
            : it->second.time_unit == benchmark::kMicrosecond ? 1e3
            : it->second.time_unit == benchmark::kSecond      ? 1e9
                                                              : 1);
  }
  const std::map<std::string, Run>& runs() const { return runs_; }

 private:
  Summary summary_;
  std::map<std::string, Run> runs_;
};

int run_with_summary(int argc, char** argv, SummaryReporter::Summary summary) {
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter(std::move(summary));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
