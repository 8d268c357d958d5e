// The keyboard of the virtual PC-9801: the byte queue that MS-DOS reads
// (INT 21h 06h/07h), the BIOS key-state bitmap and the shift byte.
//
// Terminals that report key releases give true held state. Elsewhere a key's
// modifiers (and the key itself) count as held from the moment the program
// takes its first byte until it asks for the next key and finds none, which
// is "the time that key is handled". With releases, a key the program takes
// from the queue shows the state of its press while it is handled (a fast
// typist's release often arrives before the program reads the key); with the
// queue empty the state is the live one.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/key_event.h"
#include "platform/work_area.h"

namespace tw {

class Gaiji;
class KeyDefinitions;

class Keyboard {
 public:
  // Pasted text can be long; the queue holds this much and drops nothing below it.
  static constexpr size_t kQueueCapacity = 1 << 16;

  Keyboard(BiosData& bios, const KeyDefinitions& defs, Gaiji& gaiji) : bios_(bios), defs_(defs), gaiji_(gaiji) {}

  // From the frontend (or a test).
  void key(const KeyEvent& ev);
  // Convenience: type Shift-JIS text with no physical key and no modifiers.
  void type(std::string_view bytes);
  // While on, text keys whose characters Shift-JIS does not hold exactly
  // type user-defined characters that keep them (what a UTF-8 host is sent
  // while the terminal runs); off, their Shift-JIS forms (or nothing).
  void set_unicode_text(bool on) { unicode_text_ = on; }
  bool unicode_text() const { return unicode_text_; }
  // Terminals with release events switch the keyboard to true held state.
  void set_reports_releases(bool on) { releases_ = on; }
  bool reports_releases() const { return releases_; }

  // INT 21h AH=06h DL=FFh: the next byte, or -1.
  int read_nowait();
  bool has_key() const { return !queue_.empty(); }
  // How many bytes have been taken so far (a wrapping count).
  uint32_t taken() const { return taken_; }
  // The next byte without taking it, or -1.
  int peek() const { return queue_.empty() ? -1 : queue_.front().value; }
  // Whether b waits anywhere in the queue.
  bool queued(uint8_t b) const {
    for (const Byte& q : queue_)
      if (q.value == b) return true;
    return false;
  }
  size_t pending() const { return queue_.size(); }
  // Where the byte taken last stood in a bracketed paste (kPaste... bits; 0
  // for a byte typed otherwise).
  static constexpr uint8_t kPasteFirst = 1, kPasteLast = 2, kPasted = 4;
  uint8_t taken_paste() const { return taken_paste_; }
  // Drops the bytes queued before the first b; how many (0 when b is not queued).
  size_t drop_before(uint8_t b) {
    for (size_t n = 0; n < queue_.size(); ++n) {
      if (queue_[n].value != b) continue;
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
      return n;
    }
    return 0;
  }
  // Drops every queued byte.
  void flush() { queue_.clear(); }

  // INT 18h AH=04h: the state bits of key group (0-15).
  uint8_t group_state(int group) const { return bios_.key_group(group); }
  uint8_t shift_state() const { return bios_.shift; }

  // The lock keys are toggles that the frontend reports as state.
  void set_locks(bool caps, bool kana);

 private:
  // The BIOS key bitmap and shift byte as they stand at one moment.
  struct KeyState {
    std::array<uint8_t, 16> keys{};
    uint8_t shift = 0;
  };
  struct Byte {
    uint8_t value;
    KeyState state;  // what the BIOS shows while this byte is handled
    uint8_t paste = 0;
  };
  void push(uint8_t b, const KeyState& state, uint8_t paste = 0);
  KeyState pressed_state(const KeyEvent& ev) const;
  void apply_live(const KeyEvent& ev);
  void publish(const KeyState& st);
  static void set_scan_bit(KeyState& st, uint8_t scan, bool down);

  BiosData& bios_;
  const KeyDefinitions& defs_;
  std::deque<Byte> queue_;
  Gaiji& gaiji_;
  bool unicode_text_ = false;
  bool releases_ = false;
  bool handling_ = false;  // a byte was taken and the queue not yet found empty
  KeyState live_;          // true held state (terminals with releases)
  uint8_t locks_ = 0;      // CAPS and KANA bits of the shift byte
  uint32_t taken_ = 0;
  uint8_t taken_paste_ = 0;
};

}  // namespace tw
