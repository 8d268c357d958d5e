/*
 * Keeps recent lines in a fixed ring of zero-filled slots. write_ is the slot the next stored line
 * overwrites, so the slot before it holds the newest line, and recall walks browse_ through the
 * ring from there.
 */
#include "console/input_history.h"

#include <algorithm>
#include <cstring>

namespace tw {

std::string_view InputHistory::view(const Entry& e) {
  return std::string_view(e.data(), ::strnlen(e.data(), kMaxText));
}

int InputHistory::step(int pos, bool backwards) {
  if (backwards) return pos == 0 ? kEntries - 1 : pos - 1;
  return pos == kEntries - 1 ? 0 : pos + 1;
}

bool InputHistory::add(std::string_view text) {
  text = text.substr(0, std::min<size_t>(text.size(), kMaxText));
  bool added = false;
  if (!text.empty() && view(ring_[step(write_, true)]) != text) {
    Entry& e = ring_[write_];
    e.fill(0);
    std::memcpy(e.data(), text.data(), text.size());
    write_ = step(write_, false);
    added = true;
  }
  browse_ = write_;
  return added;
}

std::string InputHistory::recall(bool backwards, bool new_search, std::string_view current) {
  if (new_search) {
    prefix_.assign(current.substr(0, std::min<size_t>(current.size(), kMaxText)));
    browse_ = write_;
  }
  const int start = browse_;
  // Steps before it tests, so the entry found last is not found again at once. Without a match the
  // walk stops after a full circle, on the slot it started from.
  do {
    browse_ = step(browse_, backwards);
  } while (!prefix_.empty() && !view(ring_[browse_]).starts_with(prefix_) && browse_ != start);
  return std::string(view(ring_[browse_]));
}

void InputHistory::keep(Block& block, bool restore) {
  for (int i = 0; i < kEntries; ++i) {
    char* slot = block.data() + i * kEntrySize;
    if (restore) {
      std::memcpy(ring_[i].data(), slot, kEntrySize);
      ring_[i][kMaxText] = 0;
    } else {
      // With write_ at 5, slot 0 gets entry 6, slot 18 the newest entry 4, and slot 19 entry 5.
      std::memcpy(slot, ring_[(write_ + 1 + i) % kEntries].data(), kEntrySize);
    }
  }
  if (restore) write_ = browse_ = kEntries - 1;
}

std::string InputHistory::entry(int slot) const {
  if (slot < 0 || slot >= kEntries) return {};
  return std::string(view(ring_[slot]));
}

}  // namespace tw
