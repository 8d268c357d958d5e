#include "serial/interrupt_hooks.h"

#include <algorithm>
#include <cstdio>

#include "commands/settings.h"

namespace tw {

InterruptHooks::InterruptHooks(Machine& m, Settings& s, RxRing& ring) : m_(m), s_(s), ring_(ring) {}

void InterruptHooks::save_vectors() {
  saved_.irq4 = m_.serial.irq4;
  saved_.vectors = m_.vectors;
  saved_valid_ = true;
}

void InterruptHooks::install_start() {
  idle_hook(true);
  // Vector 18h: the machine's CRT and keyboard BIOS is called directly, so the
  // pass-through only forwards to it; nothing has to be re-armed after it.
  m_.vectors.crt_bios = [prev = saved_.vectors.crt_bios] {
    if (prev) prev();
  };
}

void InterruptHooks::restore_vectors() {
  if (!saved_valid_) return;
  m_.serial.irq4 = saved_.irq4;
  m_.vectors = saved_.vectors;
}

void InterruptHooks::tee_command(std::string_view arg) {
  if (arg.empty()) {
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "TEE [-|{+|*}]. Now '%c': ", tee_mode_);
    std::string text(line.data());
    text += tee_marker_;
    text += "\r\n";  // a line of its own, whatever the marker ends with
    for (unsigned char c : text) m_.int29(c);
    return;
  }
  if (arg.size() == 1) {
    tee_mode_ = (arg[0] == '+' || arg[0] == '*') ? arg[0] : '-';
    return;
  }
  tee_marker_.assign(arg.substr(0, kMarkerMax));
}

void InterruptHooks::tee_switch() {
  if (tee_mode_ == '-') return;
  if (!capture_installed_) {
    // What the program itself writes to the console meanwhile goes through
    // vector 29h; the command's output comes through the program execution.
    fast_putc_before_ = m_.vectors.fast_putc;
    const bool through = tee_mode_ == '+';
    m_.vectors.fast_putc = [this, through](uint8_t ch) {
      store_captured(ch);
      if (through && fast_putc_before_) fast_putc_before_(ch);
    };
    m_.processes().capture_output([this](uint8_t b) { store_captured(b); }, through);
    capture_installed_ = true;
    return;
  }
  m_.vectors.fast_putc = fast_putc_before_;
  m_.processes().end_capture();
  capture_installed_ = false;
  for (unsigned char c : tee_marker_) ring_.store(c);
}

void InterruptHooks::idle_hook(bool on) {
  if (!on) {
    m_.vectors.dos_idle = saved_.vectors.dos_idle;
    return;
  }
  m_.vectors.dos_idle = [this] {
    lock_indicators();
    if (saved_.vectors.dos_idle) saved_.vectors.dos_idle();
  };
}

void InterruptHooks::lock_indicators() {
  if (!s_.sw1) return;
  const int row = std::clamp<int>(s_.lines, 1, TextVram::kRows) - 1;
  const uint8_t shift = m_.bios.shift;
  m_.vram.ch(0, row, kCapsCol - 1) = (shift & shiftbit::kCaps) ? 'C' : ' ';
  m_.vram.ch(0, row, kKanaCol - 1) = (shift & shiftbit::kKana) ? kKanaGlyph : ' ';
  m_.vram.at(0, row, kCapsCol - 1) |= kIndicatorAttr;
  m_.vram.at(0, row, kKanaCol - 1) |= kIndicatorAttr;
}

void InterruptHooks::diskbios_guard(bool on) {
  // Disk access here never holds the serial interrupt off, so the guard has
  // no RTS work to do; the vector is still taken and given back as asked.
  if (on) {
    m_.vectors.disk_bios = [prev = saved_.vectors.disk_bios] {
      if (prev) prev();
    };
  } else {
    m_.vectors.disk_bios = saved_.vectors.disk_bios;
  }
}

}  // namespace tw
