/*
 * Holds the edited bytes, the cursor and the scroll offset, and keeps two-byte Shift-JIS
 * characters whole while single bytes are inserted, passed over or deleted. A kanji arrives as two
 * insert calls, and lead_pending_ remembers that the first has come; moving or deleting drops that
 * memory. visible() picks the part to show and may change the scroll offset in doing so.
 */
#include "console/line_text.h"

#include <algorithm>
#include <cctype>

#include "platform/charset.h"

namespace tw {
namespace {

bool is_word(uint8_t b) { return b < 0x80 && std::isalnum(b); }

}  // namespace

// Returns 0 for a single byte, 1 for the first and 2 for the second byte of a kanji. It has to
// walk from the start, since a second byte can look like a letter: in 83h 41h 42h the results are
// 1, 2, 0. An index past the end gives 0.
int sjis_position(std::string_view s, size_t i) {
  size_t j = 0;
  while (j < s.size() && j <= i) {
    if (charset::is_lead(static_cast<uint8_t>(s[j]))) {
      if (j == i) return 1;
      if (j + 1 == i) return 2;
      j += 2;
    } else {
      if (j == i) return 0;
      ++j;
    }
  }
  return 0;
}

void LineText::assign(std::string_view s) {
  s = s.substr(0, std::min(s.size(), kMaxText));
  // The cut may fall inside a kanji; its first byte alone is dropped.
  if (!s.empty() && sjis_position(s, s.size() - 1) == 1) s.remove_suffix(1);
  text_.assign(s);
  cursor_ = text_.size();
  offset_ = 0;
  lead_pending_ = false;
}

size_t LineText::char_len_at(size_t i) const {
  return (pos(i) == 1 && i + 1 < text_.size()) ? 2 : 1;
}

void LineText::erase(size_t from, size_t n) {
  text_.erase(from, std::min(n, text_.size() - from));
  cursor_ = std::min(cursor_, text_.size());
}

bool LineText::insert(uint8_t b) {
  if (text_.size() >= kMaxText) {
    // The second byte of a kanji has no room: its first byte goes too. At
    // the end of the text that is the last byte; inside the text it is the
    // byte just inserted before the cursor, which would otherwise pair with
    // the character after it.
    if (lead_pending_ && cursor_ > 0) {
      erase(cursor_ - 1, 1);
      --cursor_;
    } else if (!text_.empty() && pos(text_.size() - 1) == 1) {
      erase(text_.size() - 1, 1);
    }
    lead_pending_ = false;
    return false;
  }
  const bool was_pending = lead_pending_;
  text_.insert(text_.begin() + static_cast<long>(cursor_), static_cast<char>(b));
  ++cursor_;
  // A byte that completes a kanji never starts another, even if its value is in the range of first
  // bytes.
  lead_pending_ = !was_pending && charset::is_lead(b);
  return true;
}

bool LineText::left(bool to_start) {
  lead_pending_ = false;
  if (cursor_ == 0) return false;
  if (to_start) cursor_ = 0;
  else cursor_ -= (cursor_ >= 2 && pos(cursor_ - 1) == 2) ? 2 : 1;
  return true;
}

bool LineText::right(bool to_end) {
  lead_pending_ = false;
  if (cursor_ >= text_.size()) return false;
  if (to_end) cursor_ = text_.size();
  else cursor_ = std::min(text_.size(), cursor_ + char_len_at(cursor_));
  return true;
}

// Goes back over non-word bytes and then over the word. The test is by byte, so the second byte of
// a kanji can pass for a letter: from the end of 83h 41h the scan stops at 1, and the check below
// moves it to 0.
void LineText::word_left() {
  lead_pending_ = false;
  auto at = [&](size_t i) { return static_cast<uint8_t>(text_[i]); };
  size_t c = cursor_;
  while (c > 0 && !is_word(at(c - 1))) --c;
  while (c > 0 && is_word(at(c - 1))) --c;
  if (c > 0 && pos(c) == 2) --c;
  cursor_ = c;
}

void LineText::word_right() {
  lead_pending_ = false;
  auto at = [&](size_t i) { return static_cast<uint8_t>(text_[i]); };
  size_t c = cursor_;
  while (c < text_.size() && is_word(at(c))) ++c;
  while (c < text_.size() && !is_word(at(c))) ++c;
  if (c < text_.size() && pos(c) == 2) ++c;
  cursor_ = c;
}

void LineText::delete_before(bool all) {
  lead_pending_ = false;
  if (cursor_ == 0) return;
  const size_t n = all ? cursor_ : ((cursor_ >= 2 && pos(cursor_ - 1) == 2) ? 2 : 1);
  // The cursor moves back before the erase; otherwise the clamp in erase would already have moved
  // it at the end of the text.
  cursor_ -= n;
  erase(cursor_, n);
}

void LineText::delete_at(bool to_end) {
  lead_pending_ = false;
  if (cursor_ >= text_.size()) return;
  erase(cursor_, to_end ? text_.size() - cursor_ : char_len_at(cursor_));
}

void LineText::delete_word(bool shift) {
  lead_pending_ = false;
  if (cursor_ >= text_.size()) return;
  // A kanji is deleted singly, or with SHIFT everything to the end. Single bytes go as a run of
  // one kind that stops at a kanji: on "abc def" only "abc" goes.
  if (pos(cursor_) != 0) {
    delete_at(shift);
    return;
  }
  auto at = [&](size_t i) { return static_cast<uint8_t>(text_[i]); };
  size_t e = cursor_;
  if (is_word(at(e))) {
    while (e < text_.size() && is_word(at(e)) && pos(e) == 0) ++e;
  } else {
    while (e < text_.size() && !is_word(at(e)) && pos(e) == 0) ++e;
  }
  erase(cursor_, e - cursor_);
}

void LineText::cut_at_cursor() {
  lead_pending_ = false;
  text_.resize(cursor_);
}

std::string_view LineText::visible(int width) {
  const size_t w = static_cast<size_t>(std::max(width, 1));
  if (w < kMaxText) {
    // Scrolls left so that a character before the cursor shows. The offset is then no greater than
    // the cursor, so the unsigned subtraction below cannot wrap.
    if (cursor_ <= offset_) {
      offset_ = cursor_ > 0 ? cursor_ - 1 : 0;
      if (offset_ > 0 && pos(offset_) == 2) --offset_;
    }
    if (cursor_ - offset_ > w - 1) {
      // Puts the cursor on the last column: width 10 and cursor 15 give offset 6. If that is the
      // second half of a kanji, the view starts one byte later.
      offset_ = cursor_ - w + 1;
      if (pos(offset_) == 2) ++offset_;
    }
  } else {
    offset_ = 0;
  }
  std::string_view v(text_);
  v = v.substr(std::min(offset_, v.size()));
  v = v.substr(0, std::min(v.size(), w));
  // A kanji cut by the right edge is left out, so the result can be one column short.
  if (!v.empty() && pos(offset_ + v.size() - 1) == 1) v.remove_suffix(1);
  return v;
}

}  // namespace tw
