// The keyboard poll that every waiting loop uses: the next key without
// waiting, with the hot keys (log toggle, scroll-back viewer) handled here
// wherever the program is; and the physical keypad test.
#pragma once
#include <cstdint>

namespace tw {

class Program;

class KeyboardPoll {
 public:
  static constexpr int kNone = -1;
  static constexpr int kKeypadKeys = 17;          // scan codes 40h-50h

  explicit KeyboardPoll(Program& p) : p_(p) {}
  KeyboardPoll(const KeyboardPoll&) = delete;
  KeyboardPoll& operator=(const KeyboardPoll&) = delete;

  // The next key (0-255) or kNone; hot keys are acted on and give kNone.
  int kbd_poll();
  // kbd_poll while more keys wait (a paste): the machine is serviced as
  // service_between_bytes says, not at every key.
  int kbd_poll_typed_ahead();
  // The poll of a sender between two bytes: it takes ESC and the hot keys
  // (and the keys queued before an ESC); any other key stays queued for
  // whoever reads keys next, so typing while a text goes out loses nothing.
  int kbd_poll_while_sending();
  // The same on the keys the machine has now, without servicing it (the
  // sender services it between bytes as often as the machine wants).
  int queued_while_sending();
  // 1 when the keypad key with scan code 40h + index is down.
  int keypad_key_down(int index) const;
  // Whether kbd_poll acts on this key itself (log toggle, scroll-back viewer).
  bool is_hot(int key) const;

 private:
  // The hot keys and the key-state translations of a key read.
  int take(int key);

  Program& p_;
};

}  // namespace tw
