// Screen memory by rows: reading a row back as Shift-JIS text, row copies
// to and from a buffer, attribute fills and flips, and whole-screen snapshots.
#include <algorithm>

#include "console/console.h"
#include "core/program.h"
#include "platform/encoding.h"

namespace tw {

namespace {
constexpr int kCopyToBuffer = 2;
constexpr int kCopyToScreen = 1;
constexpr int kCopySwap = 0;
// Added to one of the three directions above, which sit in the low two bits of the mode.
constexpr int kCopyCharsOnly = 4;
constexpr std::string_view kTrailingBlanks = " \t\r\n\v\f";
}  // namespace

// Rows count from 0 and run on into the second page: with 25 rows a page, row 27 is row 2 of page
// 1. The text is kept in row_text_, so the next call overwrites what an earlier reference shows. A
// row out of range gives an empty string.
const std::string& Console::vram_read_row(int row) {
  row_text_.clear();
  if (row < 0 || row >= 2 * kMaxRows) return row_text_;
  const int page = row / kMaxRows, r = row % kMaxRows;
  const Settings& s = p_.settings;
  const auto& vram = p_.m.vram;
  uint16_t previous = 0;  // JIS code of a left half just taken
  for (int c = 0; c < kCols; ++c) {
    const uint16_t w = vram.ch(page, r, c);
    if (w < 0x100) {
      auto b = static_cast<uint8_t>(w);
      if (b < 0x20 || b == 0x7F) b = ' ';
      else if (s.bksla != 0 && (b == 0xFC || (s.nobkq && b == 0xEF))) b = 0x5C;
      row_text_ += static_cast<char>(b);
      previous = 0;
      continue;
    }
    // Both halves of a kanji give the same code, since the mask drops the bit that tells them
    // apart: 0x2110 and 0x2190 both become 0x2130.
    const auto code = static_cast<uint16_t>((w & 0x7F7F) + 0x20);
    if (code == previous) {  // the right half of the kanji just taken
      // Forgetting the code lets a kanji follow itself: left, right, left, right gives two
      // characters, not one.
      previous = 0;
      continue;
    }
    previous = code;
    const uint16_t sj = jis_to_sjis(code);
    row_text_ += static_cast<char>(sj & 0xFF);
    row_text_ += static_cast<char>(sj >> 8);
  }
  const size_t end = row_text_.find_last_not_of(kTrailingBlanks);
  row_text_.resize(end == std::string::npos ? 0 : end + 1);
  return row_text_;
}

// Rows count from 1, both ends included. The buffer holds all characters first, then all
// attributes: two rows of 80 columns need 160 + 160 words, or 160 with kCopyCharsOnly. A bad range
// or a short buffer changes nothing.
void Console::con_copy_rows(int first, int last, std::span<uint16_t> buffer, int mode) {
  const int how = mode & 3;
  if (buffer.empty()) {
    // With no saved image to show, the window is blanked instead.
    if (how == kCopySwap || how == kCopyToScreen) con_clear_window();
    return;
  }
  if (first < 1 || last > kMaxRows || first > last) return;
  const size_t n = static_cast<size_t>(last - first + 1) * kCols;
  const bool chars_only = mode & kCopyCharsOnly;
  if (buffer.size() < (chars_only ? n : 2 * n)) return;
  auto& vram = p_.m.vram;
  const auto start = static_cast<size_t>(TextVram::index(0, first - 1, 0));
  auto copy_plane = [&](auto& plane, std::span<uint16_t> part) {
    auto screen = std::span(plane).subspan(start, n);
    if (how == kCopyToBuffer) std::copy(screen.begin(), screen.end(), part.begin());
    else if (how == kCopyToScreen) std::copy(part.begin(), part.end(), screen.begin());
    else if (how == kCopySwap) std::swap_ranges(screen.begin(), screen.end(), part.begin());
  };
  copy_plane(vram.chr, buffer.subspan(0, n));
  if (!chars_only) copy_plane(vram.atr, buffer.subspan(n, n));
}

// Rows count from 0 here, not from 1 as in con_copy_rows.
void Console::con_fill_attr_rows(int first, int last, uint8_t attr) {
  first = std::max(first, 0);
  last = std::min(last, kMaxRows - 1);
  for (int r = first; r <= last; ++r)
    std::fill_n(p_.m.vram.atr.begin() + TextVram::index(0, r, 0), kCols, attr);
}

// x and y count from 1. The flip is an XOR, so a second call with the same arguments undoes the
// first. A run longer than its row goes on into the next.
void Console::vram_toggle_reverse(int x, int y, int n) {
  auto& atr = p_.m.vram.atr;
  const int start = (y - 1) * kCols + (x - 1);
  // Cells before the plane are skipped, not shifted: a start of -2 with n = 5 touches cells 0 to
  // 2.
  for (int i = std::max(0, -start); i < n && start + i < TextVram::kWords; ++i)
    atr[start + i] ^= attr::kReverse;
}

void Console::vram_set_blink(int x, int y, int n, int on) {
  auto& atr = p_.m.vram.atr;
  const int start = (y - 1) * kCols + (x - 1);
  for (int i = std::max(0, -start); i < n && start + i < TextVram::kWords; ++i) {
    if (on) atr[start + i] |= attr::kBlink;
    else atr[start + i] &= static_cast<uint16_t>(~attr::kBlink);
  }
}

void Console::con_snapshot(int pop) {
  if (pop == 0) {
    ++snap_depth_;
    if (snap_depth_ >= kSnapshotsHeld) return;  // only counted, so pops pair up
    const auto held = std::count_if(snapshots_.begin(), snapshots_.end(),
                                    [](const auto& b) { return b != nullptr; });
    if (held >= far_blocks) {
      const std::string text = p_.texts.tr("farメモリが足りません");
      if (hooks.message_box) hooks.message_box(text);
      else con_printf("\n%s\n", text.c_str());
      con_getkey();
      return;
    }
    auto& block = snapshots_[snap_depth_];
    block = std::make_unique<Snapshot>();
    con_copy_rows(1, kMaxRows, *block, kCopyToBuffer);
    return;
  }
  if (snap_depth_ < 0) return;
  if (snap_depth_ < kSnapshotsHeld) {
    // A depth without a block (memory was short) clears the window instead.
    auto& block = snapshots_[snap_depth_];
    con_copy_rows(1, kMaxRows, block ? std::span<uint16_t>(*block) : std::span<uint16_t>(),
                  kCopyToScreen);
    block.reset();
  }
  --snap_depth_;
}

}  // namespace tw
