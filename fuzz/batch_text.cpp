// libFuzzer target: arbitrary bytes as a batch section, loaded and run
// against a scripted host. The clock moves with the work the program does
// and ESC is typed every virtual second, so every batch must end; one that
// is still running after a virtual hour is a hang that ESC cannot break.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/program.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/sim/sim_line.h"

namespace {

constexpr int64_t kEscEveryMs = 1000;
constexpr int64_t kHangMs = 60 * 60 * 1000;

class WorkClock final : public tw::Host {
 public:
  int64_t now_ms() override { return now_; }
  int64_t epoch_ms() override { return 1797728400000 + now_; }
  bool read_input(tw::Keyboard& kbd) override {
    ++now_;  // every look at the outside costs a millisecond
    check();
    if (now_ < next_esc_) return false;
    kbd.type("\x1B");
    next_esc_ = now_ + kEscEveryMs;
    return true;
  }
  void present(const tw::ScreenView&) override {}
  void wait(int64_t deadline_ms, std::span<const int>, bool) override {
    now_ = std::max(now_ + 1, std::min(deadline_ms, next_esc_));
    check();
  }
  void print_plain(std::string_view) override {}

 private:
  void check() const {
    if (now_ > kHangMs) {
      std::fprintf(stderr, "batch still running after a virtual hour\n");
      std::abort();
    }
  }
  int64_t now_ = 0;
  int64_t next_esc_ = kEscEveryMs;
};

const std::string& home() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw-fuzz-batch-XXXXXX").string();
    const char* d = ::mkdtemp(tmpl.data());
    if (!d) std::abort();
    std::ofstream(std::string(d) + "/DATA.TXT") << "  one,two\r\nthree\r\n";
    std::ofstream(std::string(d) + "/A.LOG") << "log";
    return std::string(d);
  }();
  // Registered once the name exists, so it runs before the name goes.
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(home(), ec);
  }) == 0;
  (void)cleanup;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = home();
  {
    std::ofstream f(dir + "/QX.BCH", std::ios::binary | std::ios::trunc);
    f << "#f\n";
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  WorkClock clock;
  tw::Machine m(clock);
  m.files.set_root(dir);
  m.files.set_current_dir(dir);
  tw::SimLine& line = tw::attach_sim_line(m);
  line.carrier(true);
  line.reply("Welcome\r\nlogin: ").after(300).reply("Password: ").after(300).reply("\r\n$ ");
  tw::Program p(m);
  p.serial.rs_setup();
  p.batch.call_batch("f a,b", true);
  p.batch.call_batch("f", false);
  return 0;
}
