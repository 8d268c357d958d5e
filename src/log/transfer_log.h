// The transfer log QX.XFL: one line for each file an external program sent
// or received.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time_zone.h"

namespace tw {

class Program;

inline constexpr std::string_view kTransferLogName = "QX.XFL";

// One line of the log: the name part of path upper-cased and cut to 12,
// size, direction, when, the transfer time, the rate (0 for 0 seconds or
// above max_rate), the entry name.
std::string transfer_line(std::string_view path, char direction, uint16_t seconds, uint32_t size,
                          const LocalTime& when, uint32_t max_rate, std::string_view entry);

class TransferLog {
 public:
  explicit TransferLog(Program& p) : p_(p) {}
  TransferLog(const TransferLog&) = delete;
  TransferLog& operator=(const TransferLog&) = delete;

  // Appends a line, opened as the session log opens (text or binary by
  // binlog) and closed again; nothing while xfl is negative or when the file
  // cannot be opened.
  void log_transfer(std::string_view path, char direction, uint16_t seconds, uint32_t size);

 private:
  Program& p_;
};

}  // namespace tw
