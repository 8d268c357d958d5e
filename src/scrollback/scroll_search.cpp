#include "scrollback/scroll_search.h"

#include "platform/gaiji.h"
#include "scrollback/scroll_store.h"

namespace tw {

namespace {

constexpr uint8_t kSoftBreak = 0x00;

// The text from pos on, not reaching end. A user-defined character (a UTF-8
// host's) matches its Shift-JIS stand-in, the text it is typed as.
bool matches_at(const ScrollStore& s, const Gaiji& gaiji, std::string_view text, uint32_t pos, uint32_t end) {
  uint32_t p = pos;
  for (size_t i = 0; i < text.size(); ++i) {
    while (p != end && s.at(p) == kSoftBreak) p = s.next(p);
    if (p == end) return false;
    const uint8_t b = s.at(p);
    const uint32_t q = s.next(p);
    if (Gaiji::is_gaiji_lead(b) && q != end && gaiji.find(b, s.at(q)) != nullptr) {
      const uint16_t w = gaiji.stand_in(b, s.at(q));
      if (i + 1 >= text.size() || static_cast<uint8_t>(text[i]) != w >> 8 ||
          static_cast<uint8_t>(text[i + 1]) != (w & 0xFF))
        return false;
      ++i;
      p = s.next(q);
      continue;
    }
    if (b != static_cast<uint8_t>(text[i])) return false;
    p = q;
  }
  return true;
}

bool may_start(uint8_t b, uint8_t first) { return b == first || Gaiji::is_gaiji_lead(b); }

}  // namespace

std::optional<uint32_t> scroll_find_forward(const ScrollStore& s, const Gaiji& gaiji, std::string_view text,
                                            uint32_t from, uint32_t end) {
  if (text.empty() || !s.has_buffer()) return std::nullopt;
  const auto first = static_cast<uint8_t>(text[0]);
  for (uint32_t p = from, n = 0; p != end && n < s.size(); p = s.next(p), ++n)
    if (may_start(s.at(p), first) && matches_at(s, gaiji, text, p, end)) return p;
  return std::nullopt;
}

std::optional<uint32_t> scroll_find_backward(const ScrollStore& s, const Gaiji& gaiji, std::string_view text,
                                             uint32_t from, uint32_t oldest, uint32_t end) {
  if (text.empty() || !s.has_buffer() || from == oldest) return std::nullopt;
  const auto first = static_cast<uint8_t>(text[0]);
  uint32_t p = from;
  for (uint32_t n = 0; n < s.size(); ++n) {
    p = s.prev(p);
    if (may_start(s.at(p), first) && matches_at(s, gaiji, text, p, end)) return p;
    if (p == oldest) break;
  }
  return std::nullopt;
}

}  // namespace tw
