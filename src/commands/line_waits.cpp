#include "commands/line_waits.h"

#include "batch/seconds_timer.h"
#include "core/program.h"

namespace tw {

void LineWaits::append_shown(std::string& to, uint16_t shown) {
  if (shown == 0) return;
  if (shown > 0xFF) to += static_cast<char>(shown >> 8);
  to += static_cast<char>(shown & 0xFF);
}

int LineWaits::rsfile_byte() {
  if (!feeding_ || !feed_) return kNotFeeding;
  const int c = std::fgetc(feed_.get());
  if (c != EOF) return c;
  feed_.reset();
  feeding_ = false;
  return -1;
}

int LineWaits::next_byte() {
  if (feeding_) {
    const int c = rsfile_byte();
    if (c >= 0) return c;
  }
  if (!p_.serial.rs_available()) return -1;
  return p_.serial.rs_get();
}

bool LineWaits::byte_waiting() {
  if (feeding_ && feed_) {
    const int c = std::fgetc(feed_.get());
    if (c != EOF) {
      std::ungetc(c, feed_.get());
      return true;
    }
  }
  return p_.serial.rs_available() != 0;
}

void LineWaits::rsfile(std::string_view name) {
  if (!feeding_ && !feed_) {
    feed_ = p_.m.files.open(name, "rb");
    feeding_ = feed_ != nullptr;
    return;
  }
  feeding_ = !feeding_;
}

int LineWaits::poll_key(bool ctrl_n_ends) {
  p_.fkeys.fkey_label_follow();
  const int key = p_.kbd.kbd_poll();
  if (key < 0) return kNoKey;
  if (key == kCtrlN && ctrl_n_ends) return kFound;
  if (key == kEsc) return kEscaped;
  if (key == kPrefix) {
    p_.m.dos_key_nowait();
  } else {
    p_.sender.send_key(static_cast<uint8_t>(key));
  }
  return kKeyTaken;
}

int LineWaits::quiet_turn(SecondsTimer& timer, int timeout_s) {
  if (p_.batch.batch_abort) return kAborted;
  if (timeout_s > 0 && timer.passed(timeout_s)) return kTimeOut;
  const int key = poll_key(true);
  if (key >= 0) return key;
  if (key == kKeyTaken) return kGoOn;
  if (timeout_s > 0) timer.wake_for(timeout_s);
  p_.m.idle();
  return kGoOn;
}

int LineWaits::wait_for_text(std::string_view text, int timeout_s, int quiet_ms) {
  SecondsTimer timer(p_.m);
  std::string window;
  for (;;) {
    bool moved = false;
    for (int taken = 0; taken < kBytesPerTurn; ++taken) {
      const int byte = next_byte();
      if (byte < 0) break;
      moved = true;
      const uint16_t shown = p_.pump.rx_line_byte(static_cast<uint8_t>(byte));
      const size_t before = window.size();
      append_shown(window, shown);
      if (shown != 0 && window.size() >= text.size() &&
          window.compare(window.size() - text.size(), text.size(), text) == 0) {
        if (quiet_ms <= 0) return kFound;
        p_.m.delay_ms(quiet_ms);
        if (!byte_waiting()) return kFound;
      }
      if (shown == '\n' || window.size() > kWindowMax) window.erase(0, before);
    }
    if (moved) {
      p_.m.note_activity();
      continue;
    }
    const int end = quiet_turn(timer, timeout_s);
    if (end != kGoOn) return end;
  }
}

int LineWaits::read_line_text(std::string& out, int count, int timeout_s) {
  SecondsTimer timer(p_.m);
  out.clear();
  int chars = 0;
  for (;;) {
    bool moved = false;
    for (int taken = 0; taken < kBytesPerTurn; ++taken) {
      const int byte = next_byte();
      if (byte < 0) break;
      moved = true;
      const uint16_t shown = p_.pump.rx_line_byte(static_cast<uint8_t>(byte));
      if (shown == 0) continue;
      if (out.size() + (shown > 0xFF ? 2 : 1) > kReadMax) return kFound;
      append_shown(out, shown);
      ++chars;
      if (count > 0 ? chars >= count : shown == '\n') return kFound;
    }
    if (moved) {
      p_.m.note_activity();
      continue;
    }
    const int end = quiet_turn(timer, timeout_s);
    if (end != kGoOn) return end;
  }
}

int LineWaits::wait_byte() {
  for (;;) {
    const int byte = next_byte();
    if (byte >= 0) {
      p_.pump.rx_line_byte(static_cast<uint8_t>(byte));
      return byte;
    }
    if (p_.batch.batch_abort) return -kAborted;
    const int key = poll_key(false);
    if (key == kEscaped) return -kEscaped;
    if (key == kKeyTaken) continue;
    p_.m.idle();
  }
}

}  // namespace tw
