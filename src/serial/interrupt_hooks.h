// The vectors the serial driver takes over besides its receive interrupt:
// the lock indicators on the MS-DOS idle call, the console capture of the
// `tee` command and the shell-out (vector 29h, and what the programs run
// meanwhile write, through the machine's program execution), the disk-BIOS
// guard and the CRT BIOS pass-through; saving them at the first port set-up
// and giving them back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "serial/rx_ring.h"

namespace tw {

struct Settings;

class InterruptHooks {
 public:
  static constexpr size_t kMarkerMax = 31;
  static constexpr std::string_view kDefaultMarker = "Return of the Q.X.\r\n";
  static constexpr int kCapsCol = 2;  // 1-based columns of the bottom row
  static constexpr int kKanaCol = 3;
  static constexpr uint8_t kKanaGlyph = 0xB6;  // half-width katakana KA
  static constexpr uint8_t kIndicatorAttr = 0xE1;

  InterruptHooks(Machine& m, Settings& s, RxRing& ring);

  // First port set-up: keep every vector the program hooks, then put the
  // idle indicators and the BIOS pass-through in.
  void save_vectors();
  void install_start();
  // Port close: all saved vectors back.
  void restore_vectors();

  // The `tee` command.
  void tee_command(std::string_view arg);
  // Around a shell-out: the first call starts the capture of the current
  // mode, the second ends it and puts the marker after the captured output.
  void tee_switch();
  void idle_hook(bool on);
  void diskbios_guard(bool on);

  char tee_mode() const { return tee_mode_; }
  const std::string& tee_marker() const { return tee_marker_; }
  bool capture_installed() const { return capture_installed_; }
  // Ring places kept free for the marker while the capture is on: neither
  // the command's output nor the line may take them.
  size_t marker_room() const { return capture_installed_ ? tee_marker_.size() : 0; }

 private:
  struct Saved {
    std::function<void()> irq4;
    Vectors vectors;
  };
  void lock_indicators();
  // A ring full up to the marker's room drops the newest byte.
  void store_captured(uint8_t b) {
    if (ring_.room() > marker_room()) ring_.store(b);
  }

  Machine& m_;
  Settings& s_;
  RxRing& ring_;
  Saved saved_;
  bool saved_valid_ = false;
  char tee_mode_ = '-';
  std::string tee_marker_{kDefaultMarker};
  bool capture_installed_ = false;
  std::function<void(uint8_t)> fast_putc_before_;
};

}  // namespace tw
