// The renderer: the bytes that turn a terminal showing one frame into one
// showing the next. A pure function: unchanged cells are skipped, the cursor
// takes the cheapest move, SGR is sent only when the rendition changes, and
// every glyph of ambiguous width is followed by an explicit cursor placement.
#pragma once
#include <string>

#include "platform/linux/frame.h"

namespace tw {

struct RenderOptions {
  // The terminal draws ambiguous-width glyphs two columns wide (CJK locale):
  // two-cell glyphs then need no continuation, one-cell ones an ASCII stand-in.
  bool ambiguous_wide = false;
};

// Appends to out the bytes that change a terminal showing *last into one
// showing next. With last == nullptr the terminal's state is unknown: the
// screen is cleared and drawn whole. Every frame leaves the rendition at
// default and the cursor at next.cursor's position.
void render(const Frame* last, const Frame& next, const RenderOptions& opt, std::string& out);

}  // namespace tw
