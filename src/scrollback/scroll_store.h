// The scroll-back store: the ring of received text kept for the viewer, its
// ten marks and the header that lets it outlive the run.
#pragma once
#include <cstdint>
#include <optional>

namespace tw {

class Program;

class ScrollStore {
 public:
  // Persistent memory with a header, or main memory.
  enum class Kind { Persistent, Plain };

  explicit ScrollStore(Program& p) : p_(p) {}
  ScrollStore(const ScrollStore&) = delete;
  ScrollStore& operator=(const ScrollStore&) = delete;

  void scroll_open(Kind kind, int32_t size);
  // One character as shown.
  void scroll_put(uint8_t b);
  // A modem answer collected by the dialer.
  void scroll_put_response(uint8_t b);
  // Mark 0-9, or -1 for the next automatic mark.
  void scroll_set_mark(int n);
  // Writes the header before the machine is handed on or the program ends.
  void scroll_keep();

  // What scroll_open was asked for (no area is set up yet).
  std::optional<Kind> kind() const { return kind_; }
  int32_t size() const { return size_; }
  // The last mark asked for: there is no text to place it in yet.
  std::optional<int> last_mark_asked() const { return last_mark_; }

 private:
  [[maybe_unused]] Program& p_;
  std::optional<Kind> kind_;
  int32_t size_ = 0;
  std::optional<int> last_mark_;
};

}  // namespace tw
