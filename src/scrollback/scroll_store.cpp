#include "scrollback/scroll_store.h"

#include <algorithm>
#include <cstring>

#include "core/program.h"
#include "platform/charset.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"
#include "scrollback/scroll_header.h"

namespace tw {

namespace {
constexpr size_t kKilobyte = 1024;
constexpr int kTabWidth = 8;
constexpr uint8_t kSoftBreak = 0x00;
}  // namespace

namespace {
size_t requested_bytes(int32_t size) {
  // Numbers below 1024 mean kilobytes: 64 gives 65536 bytes, while 2000 stays 2000 bytes. The size
  // must be positive; both callers check that first.
  const auto n = static_cast<size_t>(size);
  return n < kKilobyte ? n * kKilobyte : n;
}
}  // namespace

int ScrollStore::ems_pages_for(int32_t size) {
  if (size <= 0) return 0;
  const size_t bytes = std::min(requested_bytes(size), kGvramMax);
  const auto ring = static_cast<int>((bytes + PersistentMemory::kEmsPageBytes - 1) / PersistentMemory::kEmsPageBytes);
  return std::clamp(ring, 1, kEmsRingPagesMax) + kEmsPagerPages;
}

void ScrollStore::scroll_open(Kind kind, int32_t size) {
  kind_ = kind;
  source_ = Source::None;
  no_buffer_ = true;
  memory_ = {};
  area_ = {};
  size_ = 0;
  main_.clear();
  column_ = 0;
  cr_pending_ = false;
  lead_pending_ = false;
  if (size <= 0) return;
  size_t bytes = requested_bytes(size);
  if (kind == Kind::Persistent) {
    bytes = std::min(bytes, kGvramMax);
    const bool ok = open_ems() || open_gvram(bytes);
    show_platform_notes();
    if (!ok) {
      p_.ui.ui_message(p_.texts.tr("スクロールバッファのためのメモリが足りません"));
      return;
    }
    load_header();
    return;
  }
  if (bytes > kMainMax) {
    p_.ui.ui_message(p_.texts.tr("スクロールバッファのためのメモリが足りません"));
    return;
  }
  main_.assign(bytes, 0);
  source_ = Source::Main;
  memory_ = main_;
  area_ = memory_;
  size_ = static_cast<uint32_t>(bytes);
  no_buffer_ = false;
  start_empty();
}

bool ScrollStore::open_ems() {
  PersistentMemory& pm = p_.m.pmem;
  int handle = 0, pages = 0;
  if (pm.ems_status() != emserr::kOk || pm.ems_find(kEmsName, handle) != emserr::kOk ||
      pm.ems_pages(handle, pages) != emserr::kOk)
    return false;
  if (pages < 1 + kEmsPagerPages) {
    p_.ui.ui_message(p_.texts.trf("Expanded memory \"%s\" has %s pages, fewer than 3: graphics memory is used",
                                  {kEmsName, std::to_string(pages)}));
    return false;
  }
  const int ring = std::min(pages - kEmsPagerPages, kEmsRingPagesMax);
  for (int i = 0; i < ring; ++i)
    if (pm.ems_map(handle, i, i) != emserr::kOk) return false;
  ems_handle_ = handle;
  ems_ring_pages_ = ring;
  const int page_kb = static_cast<int>(PersistentMemory::kEmsPageBytes / kKilobyte);
  p_.con.con_printf("EMS : %d pages. [Scroll %d kb, Pager %d kb]\n", pages, page_kb * ring, page_kb * kEmsPagerPages);
  take_area(pm.ems_frame().first(static_cast<size_t>(ring) * PersistentMemory::kEmsPageBytes));
  source_ = Source::Ems;
  return true;
}

bool ScrollStore::open_gvram(size_t bytes) {
  const std::span<uint8_t> g = p_.m.pmem.gvram();
  // There must be at least one ring byte left behind the header.
  if (g.size() <= ScrollHeader::kBytes) return false;
  take_area(g.first(std::min(bytes, g.size())));
  source_ = Source::Gvram;
  return true;
}

// The given memory must be no smaller than the header. size_ counts the ring alone, and this is
// the number the stored header has to match.
void ScrollStore::take_area(std::span<uint8_t> memory) {
  memory_ = memory;
  area_ = memory.subspan(ScrollHeader::kBytes);
  size_ = static_cast<uint32_t>(area_.size());
  no_buffer_ = size_ == 0;
}

void ScrollStore::show_platform_notes() {
  // On the way out the screen is about to go: the user's terminal gets what
  // the last keep had to say once it is given back.
  const bool leaving = p_.state.stage == ProgramState::Stage::kLeft;
  for (const std::string& note : p_.m.pmem.take_notes()) {
    if (leaving)
      p_.m.host().print_plain("Tarnwick: " + note + "\n");
    else
      p_.ui.ui_message(note);
  }
}

void ScrollStore::load_header() {
  ScrollHeader h;
  if (!ScrollHeader::read(memory_, size_, h)) {
    Console& con = p_.con;
    con.con_attr_stack(0);
    con.con_set_attr(static_cast<uint8_t>(p_.settings.highvideo));
    con.con_puts(p_.texts.tr("\nスクロールバッファを初期化しました\n"));
    con.con_attr_stack(1);
    start_empty();
    return;
  }
  write_pos_ = h.write_pos;
  oldest_pos = h.oldest_pos;
  saved_view_pos = h.saved_view_pos;
  view_pos = h.saved_view_pos;
  viewer_end = 0;
  auto_mark_ = static_cast<int>(h.auto_mark);
  wrapped_ = h.wrapped;
  for (int i = 0; i < ScrollHeader::kMarks; ++i) marks_[i] = h.marks[i] == 0 ? kNoMark : h.marks[i] - 1;
}

void ScrollStore::start_empty() {
  std::fill(area_.begin(), area_.end(), uint8_t{0});
  write_pos_ = oldest_pos = viewer_end = view_pos = saved_view_pos = 0;
  wrapped_ = false;
  auto_mark_ = 1;
  marks_.fill(kNoMark);
}

void ScrollStore::scroll_keep() {
  if (no_buffer_ || kind_ != Kind::Persistent) return;
  ScrollHeader h;
  h.size = size_;
  h.write_pos = write_pos_;
  h.oldest_pos = oldest_pos;
  h.saved_view_pos = saved_view_pos;
  h.auto_mark = static_cast<uint32_t>(auto_mark_);
  h.wrapped = wrapped_;
  for (int i = 0; i < ScrollHeader::kMarks; ++i) h.marks[i] = marks_[i] == kNoMark ? 0 : marks_[i] + 1;
  h.write(memory_);
  p_.m.pmem.flush();
  show_platform_notes();
}

void ScrollStore::scroll_put(uint8_t b) {
  if (no_buffer_ || p_.settings.bsstop) return;
  put_slow(b);
}

void ScrollStore::scroll_put_run(const uint8_t* s, size_t n) {
  if (no_buffer_ || p_.settings.bsstop) return;
  for (size_t i = 0; i < n;) {
    // Text inside the line needs none of put_slow's rules: as much of it as
    // the line and the ring's end leave room for goes in at once, a pair
    // only when both its columns are on the line (no soft break before it).
    size_t k = 0;
    int column = column_;
    if (!cr_pending_) {
      const size_t most = std::min(n - i, size_t{size_ - write_pos_});
      const auto graphic = [](uint8_t b) { return b >= 0x20 && b != kDel; };
      if (lead_pending_) {
        // This byte is the second of a pair: only ASCII is taken here.
        while (k < most && column < kColumns && s[i + k] >= 0x20 && s[i + k] < 0x7F) ++k, ++column;
      } else {
        while (k < most) {
          const uint8_t b = s[i + k];
          if (!graphic(b)) break;
          if (!charset::is_lead(b)) {
            if (column >= kColumns) break;
            ++k, ++column;
            continue;
          }
          if (k + 1 >= most || !graphic(s[i + k + 1])) break;
          const int width = p_.m.vram.gaiji.columns(b, s[i + k + 1]);
          if (column + width > kColumns) break;
          k += 2, column += width;
        }
      }
    }
    if (k == 0) {
      put_slow(s[i++]);
      continue;
    }
    std::memcpy(area_.data() + write_pos_, s + i, k);
    write_pos_ += static_cast<uint32_t>(k);
    if (write_pos_ == size_) write_pos_ = 0, wrapped_ = true;
    column_ = column;
    lead_pending_ = false;
    i += k;
  }
}

void ScrollStore::put_slow(uint8_t b) {
  if (cr_pending_) {
    if (b == kCr) return;
    cr_pending_ = false;
    if (b != kLf) write(kCr);  // the host overwrites the line: keep that it did
  }
  switch (b) {
    case kBs: {
      if (write_pos_ == viewer_end) return;
      const uint32_t before = prev(write_pos_);
      if (area_[before] != kLf) write_pos_ = before;  // never back across a line end
      return;
    }
    case kHt:
      for (int n = kTabWidth - column_ % kTabWidth; n > 0; --n) put_slow(' ');
      return;
    case kCr:
      cr_pending_ = true;
      return;
    case kLf:
      column_ = 0;
      lead_pending_ = false;
      write(kLf);
      return;
    default:
      break;
  }
  ++column_;
  if (lead_pending_) {
    lead_pending_ = false;  // a pair's second byte stays beside its first
    // A one-column user-defined character's second byte takes no column.
    if (p_.m.vram.gaiji.columns(lead_, b) == 1) --column_;
  } else {
    lead_pending_ = charset::is_lead(b);
    lead_ = b;
    // A soft break before the 81st column; a pair that would straddle it
    // moves to the next line whole (one of a single column is a byte's).
    const bool straddles = lead_pending_ && !Gaiji::is_narrow_lead(b) && column_ == kColumns;
    if (column_ > kColumns || straddles) {
      write(kSoftBreak);
      column_ = 1;
    }
  }
  write(b);
}

void ScrollStore::scroll_put_response(uint8_t b) {
  if (kind_ != Kind::Plain) return;
  // Control codes other than LF, and bytes from 7Fh up, are dropped from responses.
  if (b == kLf || (b >= 0x20 && b < 0x7F)) scroll_put(b);
}

void ScrollStore::scroll_set_mark(int n) {
  if (no_buffer_ || n < -1 || n >= ScrollHeader::kMarks) return;
  p_.ui.ui_bell();
  if (n < 0) {
    n = auto_mark_;
    p_.con.con_printf("[ AutoMark : %d ]\n", n);
    auto_mark_ = auto_mark_ % 9 + 1;
  }
  // Half a window above the newest text, so that the viewer shows the place
  // in its middle.
  marks_[n] = back_lines(p_.settings.height / 2, write_pos_, fresh_oldest());
}

// Fixes the range the viewer moves in; text put later stays outside it until the next call.
void ScrollStore::refresh_view_bounds() {
  oldest_pos = fresh_oldest();
  viewer_end = write_pos_;
}

uint32_t ScrollStore::scroll_back_lines(int n, uint32_t pos) const { return back_lines(n, pos, oldest_pos); }

uint32_t ScrollStore::back_lines(int n, uint32_t pos, uint32_t oldest) const {
  if (no_buffer_) return 0;
  uint32_t p = pos;
  int ends = 0;
  for (uint32_t steps = 0; p != oldest && steps < size_; ++steps) {
    const uint32_t before = prev(p);
    // Looks at the byte before p, so n = 0 gives the start of the current line and n = 1 the start
    // of the one before. With too few lines the walk stops at oldest.
    if (is_line_end(area_[before]) && ++ends > n) return p;
    p = before;
  }
  return p;
}

// Gives the position just after the n-th line end, or viewer_end if that comes first; n of 0 or
// less returns pos unchanged.
uint32_t ScrollStore::scroll_forward_lines(int n, uint32_t pos) const {
  if (no_buffer_) return 0;
  uint32_t p = pos;
  for (uint32_t steps = 0; n > 0 && p != viewer_end && steps < size_; ++steps) {
    const uint8_t b = area_[p];
    p = next(p);
    if (is_line_end(b)) --n;
  }
  return p;
}

bool ScrollStore::ems_map_pager() {
  if (source_ != Source::Ems) return false;
  PersistentMemory& pm = p_.m.pmem;
  for (int i = 0; i < kEmsPagerPages; ++i)
    if (pm.ems_map(ems_handle_, ems_ring_pages_ + i, i) != emserr::kOk) {
      p_.ui.ui_message(p_.texts.tr("[EMS ERROR]"));
      return false;
    }
  return true;
}

bool ScrollStore::ems_map_ring() {
  if (source_ != Source::Ems) return false;
  PersistentMemory& pm = p_.m.pmem;
  for (int i = 0; i < ems_ring_pages_; ++i)
    if (pm.ems_map(ems_handle_, i, i) != emserr::kOk) {
      p_.ui.ui_message(p_.texts.tr("[EMS ERROR]"));
      return false;
    }
  return true;
}

// These are the same frame bytes as the start of the ring, and belong to the pager only after
// ems_map_pager has succeeded.
std::span<uint8_t> ScrollStore::pager() {
  if (source_ != Source::Ems) return {};
  return p_.m.pmem.ems_frame().first(kEmsPagerPages * PersistentMemory::kEmsPageBytes);
}

}  // namespace tw
