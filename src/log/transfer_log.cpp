#include "log/transfer_log.h"

namespace tw {

// Not built yet: no line is written.
void TransferLog::log_transfer(std::string_view, char, uint16_t, uint32_t) {}

}  // namespace tw
