// The access record: the times and charges of each call, QX.REC, the tariff
// and holiday tables, the live display of time and charge; and the watch
// command.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class AccessRecord {
 public:
  explicit AccessRecord(Program& p) : p_(p) {}
  AccessRecord(const AccessRecord&) = delete;
  AccessRecord& operator=(const AccessRecord&) = delete;

  // The carrier watch of the serial driver: a call began, a call ended.
  void carrier_rose();
  void carrier_fell();
  // Stores each name that is not empty (record file, tariff table).
  void set_record_names(std::string_view record, std::string_view fee);
  // "access time : ..." for the menu's status bar; empty when there is nothing to say.
  std::string access_text() const;
  // Seconds since logon, or -1 without a carrier.
  int32_t seconds_connected() const;
  // Label slots (1-10) of the running time and charge; other values: not shown.
  void set_live_display(int time_slot, int charge_slot);
  void update_live_display();

 private:
  Program& p_;
};

void cmd_watch(Program& p, std::string& args, int from_batch);

}  // namespace tw
