/*
 * Finds a text in the ring by trying each position in turn, forwards or backwards. The first byte
 * serves as a quick test before the full comparison, which steps over soft breaks.
 */
#include "scrollback/scroll_search.h"

#include "scrollback/scroll_store.h"

namespace tw {

namespace {

constexpr uint8_t kSoftBreak = 0x00;

// The text from pos on, not reaching end.
bool matches_at(const ScrollStore& s, std::string_view text, uint32_t pos, uint32_t end) {
  uint32_t p = pos;
  for (char c : text) {
    while (p != end && s.at(p) == kSoftBreak) p = s.next(p);
    if (p == end || s.at(p) != static_cast<uint8_t>(c)) return false;
    p = s.next(p);
  }
  return true;
}

}  // namespace

std::optional<uint32_t> scroll_find_forward(const ScrollStore& s, std::string_view text, uint32_t from,
                                            uint32_t end) {
  if (text.empty() || !s.has_buffer()) return std::nullopt;
  const auto first = static_cast<uint8_t>(text[0]);
  // The count ends the walk after one round of the ring, should end not be met.
  for (uint32_t p = from, n = 0; p != end && n < s.size(); p = s.next(p), ++n)
    if (s.at(p) == first && matches_at(s, text, p, end)) return p;
  return std::nullopt;
}

std::optional<uint32_t> scroll_find_backward(const ScrollStore& s, std::string_view text, uint32_t from,
                                             uint32_t oldest, uint32_t end) {
  if (text.empty() || !s.has_buffer() || from == oldest) return std::nullopt;
  const auto first = static_cast<uint8_t>(text[0]);
  uint32_t p = from;
  for (uint32_t n = 0; n < s.size(); ++n) {
    // Steps back before testing, so a match at from itself is not found again when a search is
    // repeated from the last hit.
    p = s.prev(p);
    if (s.at(p) == first && matches_at(s, text, p, end)) return p;
    if (p == oldest) break;
  }
  return std::nullopt;
}

}  // namespace tw
