// Throughput of the receive pump with the display engine (VT100 emulator,
// kanji decoder, screen output) on a mixed corpus, against libvterm fed the
// same bytes in the same run. Prints MB/s of both and their ratio.
//   cmake -DTW_BENCH=ON ...; build/bench_display_throughput
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/program.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

#ifdef TW_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

constexpr size_t kCorpusBytes = 1 << 20;

std::string read_text() {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() /
                    "tests/display/data/japanese.txt";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string convert(const std::string& in, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

std::string with_crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// What a host's full-screen program sends: cursor addressing, erasing,
// colours and reverse video, a scroll region, text in between.
std::string vt100_block() {
  std::string s = "\x1B[2J\x1B[H";
  char buf[64];
  for (int row = 1; row <= 24; ++row) {
    std::snprintf(buf, sizeof buf, "\x1B[%d;%dH\x1B[K\x1B[%d;%dm", row, 1 + row % 7, 31 + row % 7,
                  row % 2 ? 1 : 7);
    s += buf;
    s += "Item ";
    s += std::to_string(row);
    s += "\x1B[0m  status \x1B[7m ON \x1B[m\x1B[";
    s += std::to_string(row % 5 + 1);
    s += "C| value\x1B[A\x1B[B\x1B[3D.";
  }
  s += "\x1B[5;20r\x1B[20;1H";
  for (int i = 0; i < 10; ++i) s += "\x1B[32mscrolling line " + std::to_string(i) + "\x1B[m\r\n";
  s += "\x1B[r\x1B[24;1H";
  return s;
}

std::string ascii_block() {
  std::string s;
  for (int i = 0; i < 48; ++i) {
    std::string line = "Line " + std::to_string(i) + ": ";
    while (line.size() < 79) line += "the quick brown fox jumps over the lazy dog ";
    line.resize(79);
    s += line + "\r\n";
  }
  return s;
}

// ASCII, Japanese text in the line's code and VT100 sequences, repeated.
std::string corpus(uint16_t code) {
  const std::string text = read_text();
  const std::string kanji = with_crlf(convert(text, code == tw::kCodeJis ? "ISO-2022-JP-3" : "EUC-JP"));
  const std::string ascii = ascii_block(), vt = vt100_block();
  std::string c;
  while (c.size() < kCorpusBytes) c += ascii + kanji + vt;
  return c;
}

const std::string& corpus_for(uint16_t code) {
  static std::map<uint16_t, std::string> cache;
  auto it = cache.find(code);
  if (it == cache.end()) it = cache.emplace(code, corpus(code)).first;
  return it->second;
}

// Stand-ins for the scroll-back store and the session log: they keep what
// the pump hands them, as the real ones do.
struct Sinks {
  static constexpr size_t kRing = 1 << 16;
  std::array<uint8_t, kRing> scroll{};
  size_t scroll_pos = 0;
  std::string log;
};

void BM_Tarnwick(benchmark::State& state, uint16_t code) {
  const std::string& bytes = corpus_for(code);
  tw::SimHost host;
  tw::Machine m{host};
  tw::Program p{m};
  p.con.con_set_mode(0);
  p.con.con_set_window(1, p.settings.lines - 1);
  p.settings.rkanji = code;
  p.kanji.kanji_reset();
  Sinks sinks;
  p.pump.hooks.scroll_put = [&](uint8_t b) { sinks.scroll[sinks.scroll_pos++ % Sinks::kRing] = b; };
  p.pump.hooks.log_open = [] { return true; };
  p.pump.hooks.log_put = [&](uint8_t b) {
    if (sinks.log.size() > (1 << 16)) sinks.log.clear();
    sinks.log += static_cast<char>(b);
  };
  for (auto _ : state) {
    for (char c : bytes) p.pump.pump_byte(static_cast<uint8_t>(c));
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
      const double tw = rate("Tarnwick/", code), vt = rate("Libvterm/", code);
      if (tw <= 0) continue;
      std::printf("mixed corpus, %s: Tarnwick %.1f MB/s", code, tw);
      if (vt > 0) std::printf(", libvterm %.1f MB/s, ratio %.2f", vt, tw / vt);
      std::printf("\n");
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

BENCHMARK_CAPTURE(BM_Tarnwick, JIS, tw::kCodeJis)->Name("Tarnwick/JIS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tarnwick, EUC, tw::kCodeEuc)->Name("Tarnwick/EUC")->Unit(benchmark::kMillisecond);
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
