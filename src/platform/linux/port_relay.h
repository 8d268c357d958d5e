// The line as a device for a child program on Linux: a pseudo-terminal in
// raw mode whose other end the machine relays to the line backend while a
// child holds it open.
#pragma once
#include <cstdint>
#include <string>

#include "platform/child_port.h"
#include "platform/line.h"

namespace tw {

class PortRelay final : public ChildPort {
 public:
  // Bytes held each way while the other side pushes back.
  static constexpr size_t kHeld = 4096;

  PortRelay() = default;
  ~PortRelay() override { close(); }
  PortRelay(const PortRelay&) = delete;
  PortRelay& operator=(const PortRelay&) = delete;

  // The path a child opens (the pseudo-terminal is made on first use, and
  // set raw again each time); empty when none can be had.
  const std::string& path() override;
  void close();
  bool is_open() const { return master_ >= 0; }
  int fd() const override { return master_; }
  bool busy() override;
  bool pump(Line& line) override;

 private:
  bool child_side_open() const;
  static bool make_raw(const char* name);

  int master_ = -1;
  std::string path_;
  std::string to_child_;
  std::string to_line_;
};

}  // namespace tw
