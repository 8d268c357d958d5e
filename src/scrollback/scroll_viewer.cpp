#include "scrollback/scroll_viewer.h"

namespace tw {

// Not built yet: the viewer never opens, so the roll keys do nothing.
int ScrollViewer::viewer_open_key(int) { return 0; }
int ScrollViewer::viewer_key(int) { return 0; }
void ScrollViewer::viewer_draw(int32_t) {}

}  // namespace tw
