#include "core/transfer_result.h"

#include <algorithm>
#include <optional>

namespace tw {

namespace {

// A decimal number (32 bits, wrapping) at the start of text; 0 when none.
uint32_t number_at(std::string_view text) {
  // Stops at the first other character, so "120/ 500" gives 120.
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10u + static_cast<uint32_t>(c - '0');
  }
  return n;
}

std::string_view skip_blanks(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}

std::string_view trim_end(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// Empty when t starts with a blank, so callers skip blanks first.
std::string_view word_at(std::string_view t) { return t.substr(0, t.find(' ')); }

// The text after the first c in t (empty when none).
std::string_view after(std::string_view t, char c) {
  const size_t i = t.find(c);
  return i == std::string_view::npos ? std::string_view() : t.substr(i + 1);
}

bool starts(std::string_view row, std::string_view a, std::string_view b) {
  return row.starts_with(a) || row.starts_with(b);
}

// lrzsz's rows: "Sending: NAME" / "Receiving: NAME" begin a file, "Bytes
// Sent: N ..." / "Bytes received: N/ M ..." give its size.
constexpr std::string_view kLrzSend = "Sending: ", kLrzReceive = "Receiving: ";
constexpr std::string_view kLrzSent = "Bytes Sent:", kLrzReceived = "Bytes received:";

}  // namespace

std::vector<TransferFound> read_transfer_rows(std::span<const std::string> screen, int first, int last, int16_t xfl) {
  std::vector<TransferFound> out;
  const auto row_at = [&](int r) -> std::string_view {
    return r >= 0 && static_cast<size_t>(r) < screen.size() ? std::string_view(screen[static_cast<size_t>(r)])
                                                             : std::string_view();
  };
  char letter = 0;
  std::string name;
  uint32_t size = 0;
  std::optional<TransferFound> lrz;  // an lrzsz file whose size row may still come
  for (int r = first; xfl == 0 && r <= last; ++r) {
    const std::string_view row = row_at(r);
    if (letter == 'p' || letter == 'P') size = std::max(size, number_at(row));
    if (starts(row, "Receive", "Send Fi")) {
      letter = row[0] == 'S' ? 'V' : 'v';
      const std::string_view rest = after(row, ':');
      name = word_at(skip_blanks(rest));
      size = number_at(skip_blanks(after(rest, ':')));
    } else if (starts(row, "Receivi", "Sending") && row.find('\'') != std::string_view::npos) {
      letter = row[0] == 'S' ? 'P' : 'p';
      const std::string_view quoted = after(row, '\'');
      name = quoted.substr(0, quoted.find('\''));
    } else if (row.size() > 1 && starts(row.substr(1), "Recv: O", "Send: O")) {
      letter = row[1] == 'S' ? 'Z' : 'z';
      std::string_view words = row.size() > 9 ? row.substr(9) : std::string_view();
      words = skip_blanks(words);
      words = skip_blanks(words.substr(std::min(words.size(), words.find(' '))));
      out.push_back(TransferFound{letter, std::string(word_at(words)), number_at(row_at(r + 1))});
    } else if (r == first + 1 && row.starts_with('"')) {
      letter = 'T';
      const std::string_view quoted = row.substr(1);
      name = quoted.substr(0, quoted.find('"'));
      const std::string_view rest = after(quoted, ':');
      size = number_at(skip_blanks(rest.substr(0, rest.find('b'))));
    } else if (starts(row, kLrzSend, kLrzReceive)) {
      // lrzsz's own rows, only where none of the forms above fits (its
      // names are not quoted, the 'p' form's are).
      if (lrz) out.push_back(*lrz);
      letter = row[0] == 'S' ? 'Z' : 'z';
      lrz = TransferFound{letter, std::string(trim_end(skip_blanks(after(row, ':')))), 0};
    } else if (lrz && starts(row, kLrzSent, kLrzReceived)) {
      lrz->size = number_at(skip_blanks(after(row, ':')));
    }
  }
  if (lrz) out.push_back(*lrz);
  if (letter == 'z' || letter == 'Z') return out;
  if (letter == 0) {
    letter = '-';
    size = 0;
    name.clear();
    if (xfl > 0) name = word_at(row_at(first + xfl / 100).substr(std::min<size_t>(xfl % 100, row_at(first + xfl / 100).size())));
  }
  out.push_back(TransferFound{letter, name, size});
  return out;
}

void OutputRows::end_row() {
  done_.push_back(std::move(row_));
  if (done_.size() > kMaxRows) done_.pop_front();
  row_.clear();
  col_ = 0;
}

void OutputRows::feed(uint8_t b) {
  constexpr uint8_t kEscape = 0x1B, kBackspace = 0x08, kTabCode = 0x09;
  if (escape_ == 1) {
    escape_ = b == '[' ? 2 : 0;
    return;
  }
  if (escape_ == 2) {
    if (b >= 0x40 && b <= 0x7E) escape_ = 0;
    return;
  }
  if (b == kEscape) {
    escape_ = 1;
  } else if (b == '\r') {
    col_ = 0;
  } else if (b == '\n') {
    end_row();
  } else if (b == kBackspace) {
    if (col_ > 0) --col_;
  } else if (b == kTabCode) {
    col_ = std::min(kCols, (col_ / kTab + 1) * kTab);
  } else if (b >= 0x20 && b != 0x7F) {
    if (col_ >= kCols) end_row();
    if (row_.size() < col_) row_.resize(col_, ' ');
    if (col_ < row_.size()) row_[col_] = static_cast<char>(b);
    else row_.push_back(static_cast<char>(b));
    ++col_;
  }
}

std::vector<std::string> OutputRows::rows() const {
  std::vector<std::string> out(done_.begin(), done_.end());
  out.push_back(row_);
  return out;
}

}  // namespace tw
