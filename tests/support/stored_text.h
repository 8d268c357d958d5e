// What a scroll-back store keeps, oldest first, as one string; the soft
// breaks of long lines are left out (received text never brings a NUL there).
#pragma once
#include <string>

#include "scrollback/scroll_store.h"

namespace tw {

inline std::string stored_text(const ScrollStore& store) {
  std::string s;
  if (!store.has_buffer()) return s;
  const uint32_t end = store.write_pos();
  for (uint32_t pos = store.wrapped() ? store.next(end) : 0; pos != end; pos = store.next(pos))
    if (store.at(pos) != 0) s += static_cast<char>(store.at(pos));
  return s;
}

}  // namespace tw
