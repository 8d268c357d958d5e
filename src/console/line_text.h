// The text of one edit: at most 78 bytes of Shift-JIS with a cursor and a
// scroll offset, and the operations of the editing keys. No screen here;
// every operation keeps kanji whole.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// Where byte i of s stands: 0 a single byte, 1 the first and 2 the second
// byte of a kanji (a lead byte always takes the next byte with it).
int sjis_position(std::string_view s, size_t i);

class LineText {
 public:
  static constexpr size_t kMaxText = 78;

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  size_t offset() const { return offset_; }
  size_t size() const { return text_.size(); }

  void clear() { text_.clear(); cursor_ = offset_ = 0; lead_pending_ = false; }
  // Replaces the text (cut to 78 bytes, never in a kanji); cursor at the end.
  void assign(std::string_view s);

  // Inserts one byte at the cursor. False when the text is full: then a
  // kanji whose first byte went in without room for its second loses it.
  bool insert(uint8_t b);

  bool left(bool to_start);
  bool right(bool to_end);
  void word_left();
  void word_right();
  void delete_before(bool all);   // BS, SHIFT+BS
  void delete_at(bool to_end);    // CTRL+G, SHIFT+CTRL+G
  void delete_word(bool shift);   // CTRL+T
  void cut_at_cursor();           // CTRL+Q Y
  void home() { cursor_ = 0; }
  void end() { cursor_ = text_.size(); }

  // Moves the scroll offset so that the cursor stays inside a field of
  // width columns (fields of 78 and more never scroll), then gives the part
  // of the text that is shown, without a kanji cut at the right edge.
  std::string_view visible(int width);

 private:
  int pos(size_t i) const { return sjis_position(text_, i); }
  size_t char_len_at(size_t i) const;
  void erase(size_t from, size_t n);

  std::string text_;
  size_t cursor_ = 0;
  size_t offset_ = 0;
  bool lead_pending_ = false;  // the last byte inserted was a lead byte
};

}  // namespace tw
