// The send and wait primitives through which the program talks to the host:
// a typed key, a string with kanji conversion while the host's echo is shown,
// a paced modem command, and a wait that keeps showing what arrives.
#pragma once
#include <cstdint>
#include <string_view>

namespace tw {

class Program;

class Sender {
 public:
  // Pause after each byte of a paced string, and after each byte of
  // send_string when sw2 is ON.
  static constexpr int kPaceMs = 10;
  // wait_ms_receiving: requests below this only poll the keyboard; longer
  // ones wait in steps of kStepMs after taking this much off.
  static constexpr int kWaitSlackMs = 5;
  static constexpr int kStepMs = 10;
  static constexpr int kEscPressed = 3;
  static constexpr int kAborted = 2;

  // Joins the kanji encoder's output to the serial driver and the paced sender.
  explicit Sender(Program& p);
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // A key typed in the terminal: local echo, the line end of txterm for CR.
  void send_key(uint8_t k);
  // Text with kanji conversion, showing at most one received byte per byte
  // sent; stops before the next byte once batch_abort is set (ESC sets it).
  // 0 when all went, kEscPressed when ESC stopped it, kAborted when the flag did.
  int send_string(std::string_view s);
  // The sequence of one key (cursor, keypad): sent whole with kanji
  // conversion and local echo. A keystroke is not a text that ESC or a stale
  // abort flag may cut short, and no key typed meanwhile is taken.
  void send_sequence(std::string_view s);
  // Each byte raw, then kPaceMs: no keyboard, no echo, no flow control.
  void send_string_paced(std::string_view s);
  // Waits while showing what arrives: kEscPressed when ESC came, else 0.
  int wait_ms_receiving(int ms);
  void delay_ms(int ms);

 private:
  Program& p_;
};

}  // namespace tw
