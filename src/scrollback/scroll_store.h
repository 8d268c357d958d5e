// The scroll-back store: the ring of received text kept for the viewer, its
// ten marks and the header that lets it outlive the run (in expanded memory
// or graphics memory; main memory keeps nothing).
//
// Kept text: the characters as shown; LF ends a line, a NUL before the 81st
// character breaks a long line softly, a CR stays only when something other
// than LF follows it. Positions are offsets into the ring.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scrollback/scroll_header.h"

namespace tw {

class Program;

class ScrollStore {
 public:
  // Persistent memory with a header, or main memory.
  enum class Kind { Persistent, Plain };
  // Where the ring lives.
  enum class Source { None, Ems, Gvram, Main };

  static constexpr uint32_t kNoMark = UINT32_MAX;
  static constexpr int kColumns = 80;
  static constexpr size_t kGvramMax = 96 * 1024;
  // Main memory: more than this is not asked of the heap.
  static constexpr size_t kMainMax = 16 * 1024 * 1024;
  static constexpr int kEmsRingPagesMax = 4;
  static constexpr int kEmsPagerPages = 2;
  static constexpr const char* kEmsName = "Tarnwick";

  explicit ScrollStore(Program& p) : p_(p) {}
  ScrollStore(const ScrollStore&) = delete;
  ScrollStore& operator=(const ScrollStore&) = delete;

  // The pages of an expanded-memory handle made for a ring of `size`
  // (counted as scroll_open counts it): the ring's, and the pager's two.
  static int ems_pages_for(int32_t size);

  // size below 1024 counts in kilobytes, else in bytes; 0 = no buffer.
  void scroll_open(Kind kind, int32_t size);
  // One character as shown.
  void scroll_put(uint8_t b);
  // A run of characters as shown, as scroll_put of each.
  void scroll_put_run(const uint8_t* s, size_t n);
  // A modem answer collected by the dialer.
  void scroll_put_response(uint8_t b);
  // Mark 0-9, or -1 for the next automatic mark.
  void scroll_set_mark(int n);
  // Writes the header (and the memory under it) before the machine is
  // handed on or the program ends.
  void scroll_keep();

  // Start of the line n lines before the one holding pos (n = 0: its own).
  uint32_t scroll_back_lines(int n, uint32_t pos) const;
  // n line ends on from pos, stopping at viewer_end.
  uint32_t scroll_forward_lines(int n, uint32_t pos) const;

  // Expanded memory: the two pager pages into the frame's first two pages,
  // and the ring pages back. False (with "[EMS ERROR]" shown) on failure.
  bool ems_map_pager();
  bool ems_map_ring();
  // The frame's memory while the pager is mapped (its first two pages).
  std::span<uint8_t> pager();

  // The byte at pos; stepping either way around the ring.
  uint8_t at(uint32_t pos) const { return area_[pos]; }
  uint32_t next(uint32_t pos) const { return pos + 1 == size_ ? 0 : pos + 1; }
  uint32_t prev(uint32_t pos) const { return pos == 0 ? size_ - 1 : pos - 1; }
  // Bytes from `from` forward to `to` around the ring.
  uint32_t distance(uint32_t from, uint32_t to) const { return to >= from ? to - from : size_ - from + to; }
  static constexpr bool is_line_end(uint8_t b) { return b < 0x20 && b != 0x0D; }

  bool has_buffer() const { return !no_buffer_; }
  Kind kind() const { return kind_; }
  Source source() const { return source_; }
  uint32_t size() const { return size_; }
  uint32_t write_pos() const { return write_pos_; }
  bool wrapped() const { return wrapped_; }
  int auto_mark() const { return auto_mark_; }
  uint32_t mark(int n) const { return marks_[n]; }
  void set_mark_at(int n, uint32_t pos) { marks_[n] = pos; }
  void clear_mark(int n) { marks_[n] = kNoMark; }

  // The viewer's view of the ring: oldest_pos and viewer_end follow the
  // text that has come when it opens and at each of its keys.
  void refresh_view_bounds();
  uint32_t oldest_pos = 0;
  uint32_t viewer_end = 0;
  uint32_t view_pos = 0;
  uint32_t saved_view_pos = 0;

 private:
  void put_slow(uint8_t b);
  void write(uint8_t b) {
    area_[write_pos_] = b;
    if (++write_pos_ == size_) write_pos_ = 0, wrapped_ = true;
  }
  bool open_ems();
  bool open_gvram(size_t bytes);
  void take_area(std::span<uint8_t> memory);
  void load_header();
  void start_empty();
  void show_platform_notes();
  uint32_t back_lines(int n, uint32_t pos, uint32_t oldest) const;
  uint32_t fresh_oldest() const { return wrapped_ ? next(write_pos_) : 0; }

  Program& p_;
  Kind kind_ = Kind::Plain;
  Source source_ = Source::None;
  bool no_buffer_ = true;
  std::vector<uint8_t> main_;
  std::span<uint8_t> memory_;  // header and ring (persistent), or the ring
  std::span<uint8_t> area_;
  uint32_t size_ = 0;
  uint32_t write_pos_ = 0;
  bool wrapped_ = false;
  int auto_mark_ = 1;
  std::array<uint32_t, ScrollHeader::kMarks> marks_{kNoMark, kNoMark, kNoMark, kNoMark, kNoMark,
                                      kNoMark, kNoMark, kNoMark, kNoMark, kNoMark};
  int column_ = 0;
  bool cr_pending_ = false;
  bool lead_pending_ = false;  // the last byte kept was a Shift-JIS lead byte
  uint8_t lead_ = 0;           // and this one
  int ems_handle_ = 0;
  int ems_ring_pages_ = 0;
};

}  // namespace tw
