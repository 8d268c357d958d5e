/*
 * Stores the state of a scroll ring as little-endian 32-bit words at fixed offsets and reads it
 * back. Reading fills a local copy and hands it over after the check value, size and ranges have
 * passed, so a refused header leaves the caller's object untouched.
 */
#include "scrollback/scroll_header.h"

namespace tw {

namespace {
constexpr size_t kCheckAt = 0, kSizeAt = 4, kWriteAt = 8, kOldestAt = 12, kSavedAt = 16, kFlagsAt = 20,
                 kMarksAt = 24;

uint32_t get32(std::span<const uint8_t> in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8 |
         static_cast<uint32_t>(in[at + 2]) << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}
void put32(std::span<uint8_t> out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

void ScrollHeader::write(std::span<uint8_t> out) const {
  if (out.size() < kBytes) return;
  put32(out, kSizeAt, size);
  put32(out, kWriteAt, write_pos);
  put32(out, kOldestAt, oldest_pos);
  put32(out, kSavedAt, saved_view_pos);
  // Bit 0 is the wrapped flag and the mark number sits above it: mark 3 with a wrapped ring is
  // stored as 7.
  put32(out, kFlagsAt, auto_mark * 2 + (wrapped ? 1 : 0));
  for (int i = 0; i < kMarks; ++i) put32(out, kMarksAt + 4 * i, marks[i]);
  put32(out, kCheckAt, check_value());
}

bool ScrollHeader::read(std::span<const uint8_t> in, uint32_t size, ScrollHeader& out) {
  if (in.size() < kBytes || size == 0) return false;
  ScrollHeader h;
  h.size = get32(in, kSizeAt);
  h.write_pos = get32(in, kWriteAt);
  h.oldest_pos = get32(in, kOldestAt);
  h.saved_view_pos = get32(in, kSavedAt);
  const uint32_t flags = get32(in, kFlagsAt);
  h.auto_mark = flags >> 1;
  h.wrapped = flags & 1;
  for (int i = 0; i < kMarks; ++i) h.marks[i] = get32(in, kMarksAt + 4 * i);
  if (get32(in, kCheckAt) != h.check_value() || h.size != size) return false;
  // Whatever wrote the memory, no position may lead outside the ring.
  if (h.write_pos >= size || h.oldest_pos >= size || h.saved_view_pos >= size) return false;
  if (h.auto_mark < 1 || h.auto_mark > 9) return false;
  // Marks are offsets plus one, so a mark equal to size is valid: it is the ring's last byte.
  for (uint32_t m : h.marks)
    if (m > size) return false;
  out = h;
  return true;
}

}  // namespace tw
