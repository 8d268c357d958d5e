// The receive pump: every byte the host sends (and every byte fed in as if
// received) passes here once, in a fixed order: raw log, byte counter,
// control characters, the emulator, the kanji decoder, then the screen, the
// scroll-back store, the printer, the log and the auto-start watcher.
#pragma once
#include <cstdint>
#include <span>

#include "display/decoded_char.h"
#include "session/byte_counters.h"
#include "session/printer.h"

namespace tw {

class Program;

class Pump {
 public:
  // Attribute of the row the region scroll blanks.
  static constexpr uint8_t kBlankAttr = 0xE0;
  // A HT past this column on the bottom margin scrolls the region first.
  static constexpr int kTabScrollColumn = 72;
  // Lines between two reopenings of the log (the low nine bits all 1).
  static constexpr uint16_t kLogFlushMask = 0x1FF;

  explicit Pump(Program& p);
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;

  // 0 none, 1 an escape sequence is open, 2 the ACOS prefix SUB came.
  int esc_state = 0;
  ByteCounters counters;
  Printer printer;

  // The received-byte entry: completes line ends as rxterm says, then pumps.
  uint16_t rx_line_byte(uint8_t x);
  // One byte: 0 when nothing was shown, the byte shown, s1 * 256 + s2 for a
  // pair, or the translated control code.
  uint16_t pump_byte(uint8_t x);
  // The leading plain text of bytes (graphic bytes 20h-7Eh outside any
  // sequence that decode to 20h-7Eh, or whole pairs or UTF-8 characters that
  // decode to kanji, up
  // to the end of the screen row and short of a byte that would start the
  // auto start), pumped as pump_byte would pump each, every output fed once
  // with the run. Returns how many bytes were taken (0: pump the next one by
  // itself). Inside an escape sequence: its bytes, short of a control code
  // and of one that may end it with an answer to the host; an ESC that opens
  // one. Such pieces follow one another in one call.
  size_t pump_text(std::span<const uint8_t> bytes);

 private:
  size_t pump_piece(std::span<const uint8_t> bytes);
  size_t pump_opening_escape(std::span<const uint8_t> bytes);
  size_t pump_pairs(std::span<const uint8_t> bytes);
  size_t pump_utf8(std::span<const uint8_t> bytes);
  size_t show_pairs(std::span<const uint8_t> shown, size_t n);
  size_t pump_escape(std::span<const uint8_t> bytes);
  // With echo off, how much of a run may go before the session log's next write.
  size_t quiet_log_room() const;
  void feed_run(std::span<const uint8_t> raw, std::span<const uint8_t> shown);
  uint16_t control(uint8_t x);
  uint16_t graphic(uint8_t x);
  void before_one_column();
  uint16_t show_byte(uint8_t b);
  uint16_t show_pair(uint8_t s1, uint8_t s2);
  uint16_t show_graph(uint8_t g);
  void open_escape(uint8_t second);
  void backspace();
  void tab();
  void vt102_tab();
  void make_room(int cells);
  void line_feed();
  void carriage_return();
  void clear_screen();
  void region_scroll();
  int top_margin() const;
  int bottom_margin() const;
  int esc_feed(uint8_t c);
  // The cooked log (rawlog OFF) gets what is shown.
  void cooked_log(uint8_t b);
  void to_printer(uint8_t b);
  void store(uint8_t b);
  void watch(uint8_t b);

  Program& p_;
};

}  // namespace tw
