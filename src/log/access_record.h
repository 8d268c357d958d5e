// The access record: the times and charges of each call from carrier rise to
// carrier fall, the line appended to QX.REC, the tariff (QX.FEE) and holiday
// (qx.cal) tables, the live display of time and charge; and the watch command.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "log/holiday_calendar.h"
#include "log/tariff_table.h"

namespace tw {

class Program;

class AccessRecord {
 public:
  enum class ChargeMode { kFinal, kEstimate };
  static constexpr int kLiveSlots = 10;
  static constexpr int kBlipGraceSeconds = 3;  // beyond lag, a shorter call is a blip

  explicit AccessRecord(Program& p) : p_(p) {}
  AccessRecord(const AccessRecord&) = delete;
  AccessRecord& operator=(const AccessRecord&) = delete;

  // The carrier watch of the serial driver: a call began, a call ended.
  void carrier_rose();
  void carrier_fell();
  // The program ends with a call up: on a line that ends with the program
  // (the built-in modem, tcp, telnet, exec) the call ends too, and is
  // recorded as a hang-up records it. A serial device keeps its call.
  void program_ends();
  // Stores each name that is not empty (record file, tariff table); a tariff
  // name has the table read again.
  void set_record_names(std::string_view record, std::string_view fee);
  // "access time : ..." for the menu's status bar.
  std::string access_text();
  // Seconds since logon, or -1 without a carrier.
  int32_t seconds_connected() const;
  // Label slots (1-10) of the running time and charge; other values: not shown.
  void set_live_display(int time_slot, int charge_slot);
  void update_live_display();

  // Yen of the call so far (the first computation of a call is final).
  uint32_t charge(ChargeMode mode);
  bool is_holiday(int64_t t);

  // Epoch seconds; logon 0 = not connected.
  int64_t logon_time() const { return logon_; }
  // A call is up: the carrier rose and has not fallen since.
  bool in_call() const { return logon_ != 0 && logoff_ < logon_; }
  int64_t logoff_time() const { return logoff_; }
  // Now minus logon while connected, else logoff minus logon of the last call.
  int32_t connection_time() const;

 private:
  int time_class(int64_t t);
  bool load_tariff();
  void append_record();
  int64_t now() const;

  Program& p_;
  int64_t logon_ = 0;
  int64_t logoff_ = 0;
  int32_t seconds_ = 0;  // of the call that ended last
  uint32_t charge_ = 0;
  bool reload_ = true;
  bool no_tariff_ = false;
  Tariff tariff_;
  int current_class_ = 0;
  HolidayCalendar holidays_;
  bool holidays_loaded_ = false;
  int time_slot_ = -1, charge_slot_ = -1;
  int64_t live_second_ = -1;
};

void cmd_watch(Program& p, std::string& args, int from_batch);

}  // namespace tw
