// The transfer log QX.XFL: one line for each file an external program sent
// or received.
#pragma once
#include <cstdint>
#include <string_view>

namespace tw {

class Program;

class TransferLog {
 public:
  explicit TransferLog(Program& p) : p_(p) {}
  TransferLog(const TransferLog&) = delete;
  TransferLog& operator=(const TransferLog&) = delete;

  void log_transfer(std::string_view path, char direction, uint16_t seconds, uint32_t size);

 private:
  [[maybe_unused]] Program& p_;
};

}  // namespace tw
