// Makes the line backend named by the `-p<line>` option or QXLINE: "modem"
// (also the empty text), a device path, tcp:host:port, telnet:host[:port]
// or exec:command.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/line.h"

namespace tw {

inline constexpr int64_t kOpenConnectWaitMs = 5000;

// error: a message for the user, empty when all is well. The result is
// nullptr when nothing could be made (an unknown name, a device that cannot
// be opened); a line whose first connection failed is still returned, so
// that a DTR drop and raise can try again.
std::unique_ptr<Line> open_line(std::string_view text, const std::string& program_dir,
                                std::string& error);

}  // namespace tw
