// The outside for fuzz targets that run the program: a clock that moves with
// the work the program does, the keys of the input typed first, then ESC
// at a steady beat, so that every dialogue and batch must end; one that
// still runs after a virtual hour is a hang that ESC cannot break. Each beat
// types one ESC more than the one before (up to kMaxBurst), as a user hits
// ESC faster when the program goes on: a batch that opens a prompt in every
// turn of a loop takes a lone ESC as the prompt's answer each time, and only
// an ESC left over reaches the batch. Also a temporary directory per target
// process, removed at exit.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/keyboard.h"

namespace tw::fuzz {

class WorkClock final : public Host {
 public:
  static constexpr int64_t kHangMs = 60 * 60 * 1000;
  static constexpr size_t kMaxBurst = 16;

  // ESC comes every esc_every_ms once the keys are typed: a second for the
  // batch language (its waits count seconds), less where no wait counts them.
  explicit WorkClock(std::string_view keys = {}, int64_t esc_every_ms = 1000)
      : keys_(keys), esc_every_(esc_every_ms), next_esc_(esc_every_ms) {}

  int64_t now_ms() override { return now_; }
  int64_t epoch_ms() override { return 1797728400000 + now_; }
  uint64_t free_memory() override { return 8u << 20; }
  bool read_input(Keyboard& kbd) override {
    ++now_;  // every look at the outside costs a millisecond
    check();
    if (!keys_.empty()) {
      kbd.type(keys_.substr(0, 1));
      keys_.remove_prefix(1);
      return true;
    }
    if (now_ < next_esc_) return false;
    kbd.type(std::string(burst_, '\x1B'));
    burst_ = std::min(burst_ + 1, kMaxBurst);
    next_esc_ = now_ + esc_every_;
    return true;
  }
  void present(const ScreenView&) override {}
  void wait(int64_t deadline_ms, std::span<const int>, bool) override {
    now_ = std::max(now_ + 1, std::min(deadline_ms, keys_.empty() ? next_esc_ : now_ + 1));
    check();
  }
  void print_plain(std::string_view s) override { printed.append(s); }

  std::string printed;

 private:
  void check() const {
    if (now_ > kHangMs) {
      std::fprintf(stderr, "still running after a virtual hour\n");
      std::abort();
    }
  }
  std::string_view keys_;
  int64_t esc_every_;
  int64_t now_ = 0;
  int64_t next_esc_;
  size_t burst_ = 1;
};

// A directory of this process's own (name: tw-fuzz-<what>-XXXXXX), made on
// the first call and removed when the process ends.
inline const std::string& scratch_dir(const char* what) {
  static const std::string dir = [what] {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / (std::string("tw-fuzz-") + what + "-XXXXXX")).string();
    const char* d = ::mkdtemp(tmpl.data());
    if (!d) std::abort();
    return std::string(d);
  }();
  // Registered once the name exists, so it runs before the name goes.
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }) == 0;
  (void)cleanup;
  return dir;
}

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tw::fuzz
