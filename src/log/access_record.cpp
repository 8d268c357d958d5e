#include "log/access_record.h"

#include "commands/command_table.h"
#include "core/program.h"

namespace tw {

// Not built yet: no logon time is recorded, so no call has a duration or a
// charge and nothing is written to QX.REC. Only the names are stored.
void AccessRecord::carrier_rose() {}
void AccessRecord::carrier_fell() {}

void AccessRecord::set_record_names(std::string_view record, std::string_view fee) {
  if (!record.empty()) p_.settings.recname = std::string(record.substr(0, Settings::kFileNameLen));
  if (!fee.empty()) p_.settings.feename = std::string(fee.substr(0, Settings::kFileNameLen));
}

std::string AccessRecord::access_text() const { return {}; }

// No logon time yet: a connected call counts from 0.
int32_t AccessRecord::seconds_connected() const { return p_.serial.rs_carrier() ? 0 : -1; }

void AccessRecord::set_live_display(int, int) {}
void AccessRecord::update_live_display() {}

void cmd_watch(Program& p, std::string& args, int from_batch) { command_not_available(p, args, from_batch); }

}  // namespace tw
