#include "commands/line_waits.h"

#include "batch/seconds_timer.h"
#include "console/key_codes.h"
#include "core/program.h"

namespace tw {

// A value above FFh is a pair, high byte first: 8341h appends 83h, then 41h.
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

// When the file ends, the same call goes on to the line, so the switch back costs no turn.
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
    // The byte is put back, since this is only a look; at the file's end the closing is left to
    // rsfile_byte.
    if (c != EOF) {
      std::ungetc(c, feed_.get());
      return true;
    }
  }
  return p_.serial.rs_available() != 0;
}

void LineWaits::rsfile(std::string_view name) {
  if (!feeding_ && !feed_) {
    feed_ = p_.m.files.open_stream(name);
    feeding_ = feed_ != nullptr;
    return;
  }
  feeding_ = !feeding_;
}

int LineWaits::poll_key() {
  p_.fkeys.fkey_label_follow();
  const int key = p_.kbd.kbd_poll();
  return key < 0 ? kNoKey : key;
}

int LineWaits::take_key(int key, bool ctrl_n_ends) {
  if (key < 0) return kNoKey;
  if (key == kCtrlN && ctrl_n_ends) return kFound;
  if (key == kEsc) return kEscaped;
  if (key == keycode::kPrefix) {
    p_.m.dos_key_nowait();
  } else {
    p_.sender.send_key(static_cast<uint8_t>(key));
  }
  return kKeyTaken;
}

SecondsTimer LineWaits::start_timer() { return SecondsTimer(p_.m); }

bool LineWaits::aborted() const { return p_.batch.batch_abort; }

bool LineWaits::receive_one(uint8_t& byte, uint16_t& shown) {
  const int b = next_byte();
  if (b < 0) return false;
  byte = static_cast<uint8_t>(b);
  shown = p_.pump.rx_line_byte(byte);
  return true;
}

int LineWaits::end_turn(SecondsTimer& timer, int timeout_s, bool ctrl_n_ends, bool moved, int typed) {
  const int key = take_key(typed, ctrl_n_ends);
  if (key >= 0) return key;
  if (moved || key == kKeyTaken) {
    // A turn that found something goes on at once; only an empty one may sleep.
    p_.m.note_activity();
    return kGoOn;
  }
  if (timeout_s > 0) timer.wake_for(timeout_s);
  p_.m.idle();
  return kGoOn;
}

int LineWaits::wait_for_text(std::string_view text, int timeout_s, int quiet_ms) {
  std::string window;
  return receive_turns(timeout_s, true, AbortSeen::kWhenQuiet, [&](uint8_t, uint16_t shown) {
    const size_t before = window.size();
    append_shown(window, shown);
    if (shown != 0 && window.size() >= text.size() &&
        window.compare(window.size() - text.size(), text.size(), text) == 0) {
      if (quiet_ms <= 0) return kFound;
      p_.m.delay_ms(quiet_ms);
      if (!byte_waiting()) return kFound;
    }
    // The window holds the text since the last line end, the line end first.
    if (shown == '\n' || window.size() > kWindowMax) window.erase(0, before);
    return kGoOn;
  });
}

int LineWaits::read_line_text(std::string& out, int count, int timeout_s) {
  out.clear();
  int chars = 0;
  return receive_turns(timeout_s, true, AbortSeen::kWhenQuiet, [&](uint8_t, uint16_t shown) {
    if (shown == 0) return kGoOn;
    if (out.size() + (shown > 0xFF ? 2 : 1) > kReadMax) return kFound;
    append_shown(out, shown);
    ++chars;
    return (count > 0 ? chars >= count : shown == '\n') ? kFound : kGoOn;
  });
}

int LineWaits::wait_byte() {
  int got = -1;
  const int r = receive_turns(0, false, AbortSeen::kWhenQuiet, [&](uint8_t byte, uint16_t) {
    got = byte;
    return kFound;
  });
  return r == kFound ? got : -r;
}

}  // namespace tw
