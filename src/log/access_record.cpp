#include "log/access_record.h"

#include <cstdio>

#include "batch/batch_number.h"
#include "commands/argument_tools.h"
#include "core/program.h"
#include "log/record_format.h"
#include "log/table_text.h"
#include "platform/append_file.h"
#include "platform/encoding.h"

namespace tw {

namespace {

constexpr std::string_view kHolidayFile = "qx.cal";

// The text of a table file, at most kTableFileMax bytes; empty when missing.
bool read_table(const DosFiles& files, const std::string& dos, bool utf8_files, std::string& out) {
  out.clear();
  FilePtr f = files.open(dos, "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while (out.size() < kTableFileMax && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
    out.append(buf, std::min(n, kTableFileMax - out.size()));
  out = text_from_file(out, utf8_files);
  return true;
}

// Columns (0-based) of the label slots on the bottom row.
int slot_column(int k) { return k <= 5 ? 7 * k - 3 : 7 * k; }

}  // namespace

int64_t AccessRecord::now() const { return p_.m.epoch_seconds(); }

int32_t AccessRecord::connection_time() const {
  // A call is running while logoff_ lies before logon_. carrier_fell() sets logoff_ first, so the
  // charge and the record it makes use the fixed seconds_, not a moving clock.
  if (logon_ != 0 && logoff_ < logon_) return static_cast<int32_t>(now() - logon_);
  return seconds_;
}

void AccessRecord::carrier_rose() {
  reload_ = true;
  // Zero puts logoff_ before the new logon_, which makes connection_time() count. The start is
  // moved back by lag: at 1000 with a lag of 2 and no background call time, logon_ is 998.
  logoff_ = 0;
  // A call that came up in the background was connected before the watch saw it.
  logon_ = now() - p_.settings.lag - p_.bg_redial.connected_seconds();
  p_.log.logon_block();
}

void AccessRecord::carrier_fell() {
  p_.batch.batch_abort = true;
  logoff_ = now();
  seconds_ = static_cast<int32_t>(logoff_ - logon_);
  const int32_t seconds = seconds_;
  if (seconds <= p_.settings.lag + kBlipGraceSeconds) return;  // a blip
  charge_ = charge(ChargeMode::kFinal);
  append_record();
  p_.log.logoff_block();
  p_.log.close();
  p_.ui.ui_message(p_.texts.tr("回線切断"));
  Console& con = p_.con;
  con.con_cprintf("access time : %s", Messages::ui_format_duration(seconds).c_str());
  if (charge_ != 0) {
    con.con_cprintf(",  phone charge : %u yen\n", charge_);
  } else {
    con.con_puts("\n");
  }
  // The holiday switch follows the calendar again once a call is recorded.
  p_.settings.holiday = is_holiday(logoff_) ? 1 : 0;
  logon_ = 0;
}

void AccessRecord::program_ends() {
  if (in_call() && p_.m.serial.line().device_path().empty()) carrier_fell();
}

void AccessRecord::append_record() {
  const Settings& s = p_.settings;
  const std::string dos = p_.state.program_dir + s.recname;
  AppendFile file;
  const auto cannot = [&] { p_.ui.ui_message(p_.texts.trf("アクセス記録 %s に書き込めません", {s.recname})); };
  if (!file.open(p_.m.files.posix_path(dos), !s.binlog)) {
    cannot();
    return;
  }
  CallRecord r;
  r.logon = p_.m.zone.local(logon_);
  r.logoff = p_.m.zone.local(logoff_);
  r.seconds = connection_time();
  r.charge = charge_;
  r.entry_name = p_.book.entry_name;
  r.number = p_.book.current_number_text();
  const std::string line = text_to_file(record_line(s.recname, r), p_.state.utf8_files);
  // The line goes in whole or not at all: a half line would spoil the next reader.
  const uint64_t start = file.position();
  size_t written = 0;
  if (file.write(line, written) != AppendFile::Result::kOk) {
    file.cut_to(start);
    if (file.overwritten() >= 0) file.write(std::string(1, static_cast<char>(file.overwritten())), written);
    cannot();
    return;
  }
  file.close();
  p_.book.write_access_stamp(access_stamp(r.logoff));
  p_.book.end_entry();
}

void AccessRecord::set_record_names(std::string_view record, std::string_view fee) {
  if (!record.empty()) p_.settings.recname = std::string(record.substr(0, Settings::kFileNameLen));
  if (!fee.empty()) {
    p_.settings.feename = std::string(fee.substr(0, Settings::kFileNameLen));
    reload_ = true;
  }
}

bool AccessRecord::is_holiday(int64_t t) {
  if (!holidays_loaded_) {
    holidays_loaded_ = true;  // a missing file is not looked for again
    std::string text;
    if (read_table(p_.m.files, p_.state.program_dir + std::string(kHolidayFile), p_.state.utf8_files, text)) holidays_.load(text);
  }
  return holidays_.is_holiday(p_.m.zone.local(t));
}

// The holiday switch makes today a holiday as well.
int AccessRecord::time_class(int64_t t) {
  const LocalTime lt = p_.m.zone.local(t);
  bool holiday = is_holiday(t);
  // The switch covers only the current date, so the part of a call that falls on another day keeps
  // its own class. The year is compared too, as yday repeats.
  if (!holiday && p_.settings.holiday) {
    const LocalTime today = p_.m.local_now();
    holiday = lt.year == today.year && lt.yday == today.yday;
  }
  return TariffTable::time_class(lt, holiday);
}

bool AccessRecord::load_tariff() {
  std::string text;
  std::optional<std::string> rest;
  if (read_table(p_.m.files, p_.state.program_dir + p_.settings.feename, p_.state.utf8_files, text))
    rest = TariffTable::find_tariff(text, p_.book.current_number_text());
  if (!rest) {
    no_tariff_ = true;
    p_.ui.ui_message(p_.texts.tr("この市外局番の料金表はありません"));
    return false;
  }
  no_tariff_ = false;
  tariff_ = TariffTable::parse_tariff(*rest);
  current_class_ = 0;
  return true;
}

uint32_t AccessRecord::charge(ChargeMode mode) {
  const std::string& number = p_.book.current_number_text();
  // Returns before reload_ is looked at, so the request to read the tariff stays pending until
  // there is a number to charge.
  if (number.empty() || number == "TNC") return 0;
  if (reload_) {
    // Cleared before the attempt, so a failed load is not repeated, nor its message shown, at
    // every update; no_tariff_ then keeps the charge at 0.
    reload_ = false;
    if (!load_tariff()) return 0;
    // load_tariff() has just reset current_class_, on which an estimate relies, so the first
    // result must come from the full computation.
    mode = ChargeMode::kFinal;
  } else if (no_tariff_) {
    return 0;
  }
  const int32_t seconds = connection_time();
  if (mode == ChargeMode::kEstimate) return TariffTable::charge_estimate(tariff_, seconds, current_class_);
  return TariffTable::charge_final(tariff_, logon_, seconds, [this](int64_t t) { return time_class(t); },
                                   current_class_);
}

std::string AccessRecord::access_text() {
  std::string text = "access time : " + Messages::ui_format_duration(connection_time());
  if (const uint32_t yen = charge(ChargeMode::kFinal); yen != 0) text += ", phone charge : " + std::to_string(yen) + " yen";
  return text;
}

int32_t AccessRecord::seconds_connected() const {
  if (!p_.serial.rs_carrier()) return -1;
  // 0 covers a carrier that is up before logon_ has been set.
  return logon_ == 0 ? 0 : static_cast<int32_t>(now() - logon_);
}

void AccessRecord::set_live_display(int time_slot, int charge_slot) {
  const auto slot = [](int k) { return k >= 1 && k <= kLiveSlots ? k : -1; };
  time_slot_ = slot(time_slot);
  charge_slot_ = slot(charge_slot);
  // No real second equals -1, so the next update draws at once instead of waiting for the clock to
  // move on.
  live_second_ = -1;
}

void AccessRecord::update_live_display() {
  if (logon_ == 0 || (time_slot_ < 0 && charge_slot_ < 0)) return;
  const int64_t second = now();
  // Allows frequent calls: the text is built and drawn at most once for each value of the clock.
  if (second == live_second_) return;
  live_second_ = second;
  // Keeps the time at 0 if the clock stands before logon_; the casts to unsigned below would turn
  // a negative value into a huge one.
  const int64_t seconds = std::max<int64_t>(0, second - logon_);
  const int row = p_.settings.lines - 1;
  const auto put = [&](int slot, const std::string& text) {
    const int col = slot_column(slot);
    for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < TextVram::kCols; ++i)
      p_.m.vram.ch(0, row, col + static_cast<int>(i)) = static_cast<uint8_t>(text[i]);
  };
  char buf[32];
  if (time_slot_ > 0) {
    // Minutes run up to 99: 5999 seconds show as 99m59s, 6000 as 1h40m00.
    if (seconds >= 100 * 60) {
      std::snprintf(buf, sizeof buf, "%uh%02um%02u", static_cast<unsigned>(seconds / 3600),
                    static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    } else {
      std::snprintf(buf, sizeof buf, "%2um%02us", static_cast<unsigned>(seconds / 60),
                    static_cast<unsigned>(seconds % 60));
    }
    put(time_slot_, buf);
  }
  if (charge_slot_ > 0) {
    const uint32_t yen = charge(ChargeMode::kEstimate);
    if (yen != 0) {
      // Both forms are six characters wide up to 9999 yen, so a new figure covers the old one. A
      // charge of 0 draws nothing.
      std::snprintf(buf, sizeof buf, yen < 1000 ? " \\%3u." : "\\%4u.", yen);
      put(charge_slot_, buf);
    }
  }
}

void cmd_watch(Program& p, std::string& args, int) {
  std::string t, c;
  // Puts what follows the first comma back into args, from which the next call takes the second
  // field.
  take_field(args, &t, &args, ",");
  take_field(args, &c, nullptr, ",");
  p.access.set_live_display(batch_number(t), batch_number(c));
}

}  // namespace tw
