#include "scrollback/scroll_store.h"

namespace tw {

// Not built yet: no memory is taken and nothing is kept, so the viewer has
// nothing to show and nothing survives the run. Only the requests are noted.
void ScrollStore::scroll_open(Kind kind, int32_t size) {
  kind_ = kind;
  size_ = size;
}

void ScrollStore::scroll_put(uint8_t) {}
void ScrollStore::scroll_put_response(uint8_t) {}
void ScrollStore::scroll_set_mark(int n) { last_mark_ = n; }
void ScrollStore::scroll_keep() {}

}  // namespace tw
