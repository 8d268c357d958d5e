// Searching the kept text: a position matches when the bytes from there
// equal the text, soft breaks (NUL) in the ring stepped over, so that a line
// folded at column 80 is still found; a user-defined character is found by
// its Shift-JIS stand-in.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tw {

class Gaiji;
class ScrollStore;

// The first match from `from` on, before `end`.
std::optional<uint32_t> scroll_find_forward(const ScrollStore& s, const Gaiji& gaiji, std::string_view text,
                                            uint32_t from, uint32_t end);
// The last match starting before `from`, down to `oldest`; a match may run
// on up to `end`.
std::optional<uint32_t> scroll_find_backward(const ScrollStore& s, const Gaiji& gaiji, std::string_view text,
                                             uint32_t from, uint32_t oldest, uint32_t end);

}  // namespace tw
