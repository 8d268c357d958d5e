// The scroll-back viewer: the split screen over the store, its keys, search,
// marks and writing a stretch to the log.
#pragma once
#include <cstdint>

namespace tw {

class Program;

class ScrollViewer {
 public:
  explicit ScrollViewer(Program& p) : p_(p) {}
  ScrollViewer(const ScrollViewer&) = delete;
  ScrollViewer& operator=(const ScrollViewer&) = delete;

  bool is_open() const { return open_; }
  // ROLL UP (0xFD) or ROLL DOWN (0x7F): 1 when the viewer is now open.
  int viewer_open_key(int key);
  // Every key while open: 1 to stay open, 0 once closed.
  int viewer_key(int key);
  void viewer_draw(int32_t pos);

 private:
  [[maybe_unused]] Program& p_;
  bool open_ = false;
};

}  // namespace tw
