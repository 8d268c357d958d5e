// What the kanji decoder makes of one received graphic byte, as the receive
// pump takes it: nothing yet, one byte, a Shift-JIS pair, a graph code for
// direct placement into the cell, or the opening of an escape sequence.
#pragma once
#include <cstdint>

namespace tw {

// Four bytes, so that it comes back in one register word instead of being
// put together byte by byte on the stack (a store-forwarding stall per byte).
struct alignas(4) DecodedChar {
  enum Kind : uint8_t {
    kNothing,  // the byte was taken (first byte of a pair, a shift, a dropped byte)
    kByte,     // first: a single byte to show (already through the receive table)
    kPair,     // first, second: a Shift-JIS double-byte character
    kGraph,    // first: a graph code, written straight into the cell at the cursor
    kEscape,   // first: the byte that follows ESC in the sequence this byte opens
               // (0x9B as ESC "[", 0x8E as ESC "N", 0x8F as ESC "O")
    kRetry,    // first, second: the geta mark for a broken UTF-8 sequence; the
               // byte that broke it is then decoded again on its own
  };
  Kind kind = kNothing;
  uint8_t first = 0;
  uint8_t second = 0;
};

}  // namespace tw
