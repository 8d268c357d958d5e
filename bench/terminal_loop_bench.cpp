// Received text through the whole terminal side in process: the terminal
// loop's turns, the serial ring, the receive pump, the emulator and the
// console into VRAM, on the simulated machine (no user's terminal, so the
// figure is the program's own cost per byte). Plain text and text with
// VT100 sequences, at the per-turn limits of 2400 and 38400 bit/s and on a
// line without a real speed (turns bounded by time).
#include <benchmark/benchmark.h>

#include <string>

#include "core/program.h"
#include "platform/key_event.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/sim_line.h"

namespace tw {
namespace {

constexpr size_t kCorpusBytes = 1 << 20;

std::string plain_text() {
  std::string s;
  for (int n = 0; s.size() < kCorpusBytes; ++n)
    s += "line " + std::to_string(n) + " the quick brown fox jumps over the lazy dog 0123456789 abc\r\n";
  return s;
}

std::string vt100_text() {
  std::string s;
  for (int n = 0; s.size() < kCorpusBytes; ++n) {
    s += "\x1B[" + std::to_string(n % 24 + 1) + ";1H\x1B[K\x1B[1;3" + std::to_string(n % 8) + "m";
    s += "row " + std::to_string(n) + "\x1B[0m status \x1B[7m ok \x1B[m and more text here\r\n";
  }
  return s;
}

// range(0): the speed; range(1): 1 on a serial port at that speed, 0 on a
// line as fast as its host (a program, a socket, a pty).
void run(benchmark::State& state, const std::string& corpus) {
  for (auto _ : state) {
    state.PauseTiming();
    SimHost host;
    Machine m{host};
    Program p{m};
    SimLine& line = attach_sim_line(m);
    p.serial.rs_setup();
    p.settings.speed = static_cast<uint32_t>(state.range(0));
    line.set_real_speed(state.range(1) != 0);
    p.term.terminal_reset();
    line.feed(corpus);
    KeyEvent esc;
    esc.scan = scan::kEsc;
    esc.bytes = "\x1B";
    host.key_at(1, esc);  // comes once the line has run dry and time moves
    state.ResumeTiming();
    benchmark::DoNotOptimize(p.term.terminal_loop());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(corpus.size()));
}

void BM_PlainText(benchmark::State& state) {
  static const std::string corpus = plain_text();
  run(state, corpus);
}
void BM_Vt100Text(benchmark::State& state) {
  static const std::string corpus = vt100_text();
  run(state, corpus);
}

BENCHMARK(BM_PlainText)->Args({2400, 1})->Args({38400, 1})->Args({2400, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vt100Text)->Args({2400, 1})->Args({38400, 1})->Args({2400, 0})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tw

BENCHMARK_MAIN();
