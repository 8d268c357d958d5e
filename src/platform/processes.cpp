#include "platform/processes.h"

#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string Utf8Stream::feed(std::string_view bytes) {
  pending_.append(bytes);
  // The end of the last whole character: a lead byte near the end whose
  // sequence is not complete yet waits for the next read.
  size_t whole = pending_.size();
  // Three bytes back are enough, since a lead byte four back already has its longest sequence
  // complete. Example: after E3 81, the step back=2 finds E3 with length 3, so both bytes wait;
  // when 82 arrives, the three are converted together.
  for (size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
    const auto b = static_cast<uint8_t>(pending_[pending_.size() - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte
    const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (len > back) whole = pending_.size() - back;
    break;
  }
  std::string out = sjis(std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
  return out;
}

std::string Utf8Stream::finish() {
  // No more bytes will come, so an unfinished character is converted as it stands instead of being
  // kept.
  std::string out = sjis(pending_);
  pending_.clear();
  return out;
}

std::string SjisStream::feed(uint8_t b) {
  // Whatever follows a lead byte is taken as its second byte, even when it is in the ASCII range,
  // as second bytes in Shift-JIS may be. So this test has to come before the one for b < 0x80.
  if (lead_ >= 0) {
    const char pair[2] = {static_cast<char>(lead_), static_cast<char>(b)};
    lead_ = -1;
    return utf8(std::string_view(pair, 2));
  }
  if (charset::is_lead(b)) {
    lead_ = b;
    return {};
  }
  if (b < 0x80) return std::string(1, static_cast<char>(b));
  return utf8(std::string_view(reinterpret_cast<const char*>(&b), 1));
}

std::vector<std::string> split_command_tail(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string arg;
    bool quoted = false;
    // Quotes switch the state and are dropped, wherever they stand in the argument: a "b c"d gives
    // the two arguments a and b cd. A pair with nothing inside gives an empty argument, and an
    // unclosed quote runs to the end of the text.
    for (; i < text.size() && (quoted || !is_blank(text[i])); ++i) {
      if (text[i] == '"') quoted = !quoted;
      else arg += text[i];
    }
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace tw
