#include "commands/comm_commands.h"

#include <algorithm>
#include <cstdio>

#include "batch/batch_number.h"
#include "batch/seconds_timer.h"
#include "commands/argument_tools.h"
#include "core/program.h"
#include "platform/charset.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {
namespace {

constexpr int kDefaultBreakMs = 300;
// A break signal is a few hundred milliseconds; one of minutes or days would
// hold the program with no way out, so the length is cut here.
constexpr int kLongestBreakMs = 10000;
constexpr int64_t kNopStepMs = 100;
constexpr int kHangUpMs = 1000;
constexpr int kWaitHookSeconds = 60;
constexpr size_t kNumberFieldMax = 15;  // the time-out and quiet fields of wait
constexpr int kWaitfDigitsMax = 15;
constexpr size_t kVariableNameMax = 63;
constexpr int kMinutesPerDay = 24 * 60;

// The fields of an argument text split at ','.
struct Fields {
  explicit Fields(std::string_view text) : rest_(text) {}
  // Past the last field this gives empty strings, so left-out arguments reach the handlers as
  // empty text.
  std::string next() {
    std::string f;
    take_field(rest_, &f, &rest_, ",");
    return f;
  }
  const std::string& rest() const { return rest_; }

 private:
  std::string rest_;
};

void report_wait_result(Program& p, int result) {
  if (result == LineWaits::kAborted) p.batch.batch_error_report(p.texts.tr("回線切断"));
  if (result == LineWaits::kEscaped) p.batch.batch_error_report(p.texts.tr("User's break in"));
}

// Shows what is still being received.
void drain_line(Program& p) {
  while (p.serial.rs_available()) p.pump.rx_line_byte(static_cast<uint8_t>(p.serial.rs_get()));
}

bool ends_in_single_byte_backslash(std::string_view s) {
  if (s.empty() || s.back() != '\\') return false;
  // The backslash may be the second byte of a double-byte character.
  size_t i = 0;
  while (i + 1 < s.size()) i += charset::is_lead(static_cast<uint8_t>(s[i])) ? 2 : 1;
  return i == s.size() - 1;
}

void apply_attributes(Console& con, std::string_view a) {
  if (!a.empty() && batch_is_digit(a[0])) {
    const int colour = batch_number(a);
    // The range leaves out 0, which the second test lets in; a plain 8 sets nothing. The colour
    // goes into the top three bits, so 2 becomes 0x40.
    if ((colour >= 1 && colour <= 7) || a[0] == '0') con.con_set_colour(static_cast<uint8_t>((colour & 7) << 5));
  }
  // Capitals turn an attribute on and small letters turn it off, in the order written, so Rr ends
  // with reverse off. Colour digits fall through to default.
  for (char c : a) {
    switch (c) {
      case 'R': con.con_set_reverse(0x04); break;
      case 'r': con.con_set_reverse(0); break;
      case 'B': con.con_set_blink(0x02); break;
      case 'b': con.con_set_blink(0); break;
      case 'U': con.con_set_underline(0x08); break;
      case 'u': con.con_set_underline(0); break;
      case 'V': con.con_set_vline(0x10); break;
      case 'v': con.con_set_vline(0); break;
      default: break;
    }
  }
}

// "hh:mm" as minutes of the day (any numbers, so counted wide).
int64_t minutes_of(std::string_view hhmm) {
  const size_t colon = hhmm.find(':');
  // Without a colon the whole text counts as hours: "9" gives 540 and "9:30" gives 570.
  const int64_t h = batch_number(hhmm.substr(0, colon));
  const int64_t m = colon == std::string_view::npos ? 0 : batch_number(hhmm.substr(colon + 1));
  return h * 60 + m;
}

}  // namespace

void cmd_send(Program& p, std::string& args, int) {
  std::string text;
  take_field(args, &text, nullptr, ",");
  p.sender.send_string(text);
}

void cmd_sendln(Program& p, std::string& args, int from_batch) {
  if (!args.empty()) cmd_send(p, args, from_batch);
  // If the send raised the abort flag, no carriage return may follow. With empty arguments only
  // the return goes out.
  if (!p.batch.batch_abort) p.sender.send_key('\r');
}

void cmd_wait(Program& p, std::string& args, int) {
  if (!args.empty() && batch_is_digit(args[0])) {
    if (p.sender.wait_ms_receiving(batch_number(args)) == LineWaits::kEscaped)
      p.batch.batch_error_report(p.texts.tr("User's break in"));
    return;
  }
  Fields f(args);
  const std::string text = f.next();
  const std::string timeout = f.next().substr(0, kNumberFieldMax);
  const std::string quiet = f.next().substr(0, kNumberFieldMax);
  report_wait_result(p, p.waits.wait_for_text(text, batch_number(timeout), batch_number(quiet)));
}

void cmd_nop(Program& p, std::string& args, int) {
  // The pause neither shows the line nor takes keys, but ESC waiting at the
  // keyboard ends it and the batch: a pause of days could not be left otherwise.
  for (int64_t left = batch_number(args); left > 0; left -= kNopStepMs) {
    p.m.delay_ms(std::min<int64_t>(left, kNopStepMs));
    if (p.m.bios_key_sense() == kEsc) {
      p.m.dos_key_nowait();
      p.batch.batch_error_report(p.texts.tr("User's break in"));
      return;
    }
  }
}

void cmd_break(Program& p, std::string& args, int) {
  const int ms = batch_number(args);
  // Zero or less gives the default of 300 ms; 20000 is cut to 10000.
  p.serial.rs_break(ms > 0 ? std::min(ms, kLongestBreakMs) : kDefaultBreakMs);
}

void cmd_sendf(Program& p, std::string& args, int) {
  const int32_t v = p.settings.ERRORLEVEL;
  const char kind = args.empty() ? 0 : args[0];
  std::string out;
  if (kind == 'c') {
    out += static_cast<char>(v & 0xFF);
  } else if (kind == 'j' || kind == 'k') {
    // High byte first: 0x8260 goes out as 0x82 and 0x60. Bits above the low sixteen are dropped.
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  } else {
    out = std::to_string(v);
  }
  p.sender.send_string(out);
}

void cmd_waitf(Program& p, std::string& args, int) {
  auto byte = [&p]() {
    const int b = p.waits.wait_byte();
    if (b == -LineWaits::kEscaped) p.batch.batch_error_report(p.texts.tr("User's break in"));
    return b;
  };
  const char kind = args.empty() ? 0 : args[0];
  if (kind == 'c') {
    const int b = byte();
    if (b >= 0) p.settings.ERRORLEVEL = b;
    return;
  }
  if (kind == 'j' || kind == 'k') {
    const int hi = byte();
    if (hi < 0) return;
    p.settings.ERRORLEVEL = hi * 256;
    const int lo = byte();
    if (lo >= 0) p.settings.ERRORLEVEL |= lo;
    return;
  }
  int n = batch_number(args);
  if (n <= 0 || n > kWaitfDigitsMax) n = kWaitfDigitsMax;
  std::string digits;
  for (;;) {
    const int b = byte();
    if (b < 0) return;
    if (b > ' ') digits += static_cast<char>(b);
    if (static_cast<int>(digits.size()) >= n) break;
    if (batch_is_digit(static_cast<char>(b))) continue;
    if (b <= ' ' && digits.empty()) continue;
    if (b == '-' && digits.size() <= 1) continue;
    break;
  }
  p.settings.ERRORLEVEL = batch_number(digits);
}

void cmd_read(Program& p, std::string& args, int from_batch) {
  std::string name, rest;
  take_field(args, &name, &rest, ":,");
  Fields f(rest);
  const int count = batch_number(f.next());
  const int timeout = batch_number(f.next());
  std::string text;
  const int result = p.waits.read_line_text(text, count, timeout);
  name.resize(std::min(name.size(), kVariableNameMax));
  if (p.batch.vars.assign_variable(name, text) == Variables::kNoMemory) {
    p.batch.batch_error_report(p.texts.tr("メモリが足りません"));
    return;
  }
  if (from_batch) p.batch.vars_changed = true;
  report_wait_result(p, result);
}

void cmd_waithook(Program& p, std::string& args, int from_batch) {
  SecondsTimer timer(p.m);
  // A carrier gone ends the wait once nothing waits: what the host sent
  // before it hung up is shown before our hang-up, which may drop it.
  while (!timer.passed(kWaitHookSeconds - 1)) {
    const int b = p.waits.next_byte();
    if (b >= 0) {
      p.pump.rx_line_byte(static_cast<uint8_t>(b));
      p.m.note_activity();
    } else if (!p.serial.rs_carrier()) {
      break;
    }
    if (p.kbd.kbd_poll() == kEsc) {
      p.batch.esc_answer_stops();  // the command ends without hanging up
      return;
    }
    timer.wake_for(kWaitHookSeconds - 1);
    p.m.idle();
  }
  cmd_onhook(p, args, from_batch);
}

void cmd_onhook(Program& p, std::string&, int) {
  // Modems commonly hang up when DTR drops. It stays low for a second so that the modem can
  // notice, then comes back for the next call.
  p.serial.rs_dtr_off();  // DTR and RTS
  p.m.delay_ms(kHangUpMs);
  p.serial.rs_dtr_on();
  drain_line(p);
}

void cmd_echo(Program& p, std::string& args, int) {
  Fields f(args);
  std::string text = f.next();
  // Set before the text is written. The old attributes are not put back here, so they carry over
  // to later output.
  apply_attributes(p.con, f.next());
  // A closing backslash asks for no line end; it is a mark and is removed before the text is
  // shown.
  const bool newline = !ends_in_single_byte_backslash(text);
  if (!newline) text.pop_back();
  if (newline) text += '\n';
  p.con.con_puts(text);
}

void cmd_check(Program& p, std::string& args, int) {
  std::string window, command;
  take_field(args, &window, &command, ",");
  const size_t dash = window.find('-');
  const int64_t from = minutes_of(std::string_view(window).substr(0, dash));
  const int64_t to = dash == std::string::npos ? from : minutes_of(std::string_view(window).substr(dash + 1));
  const LocalTime t = p.m.local_now();
  const int64_t now = (t.hour * 60 + t.minute) % kMinutesPerDay;
  const bool inside = from <= to ? (now >= from && now <= to) : (now >= from || now <= to);
  if (!inside) return;
  if (command.empty()) {
    p.batch.batch_error_report(p.texts.tr("時間外です"));
    return;
  }
  p.dispatcher.dispatch(command, 1);
}

void cmd_cursor(Program& p, std::string& args, int) {
  Fields f(args);
  const std::string style = f.next();
  int height = batch_number(f.next());
  const int rate = batch_number(f.next()) & 0x1F;
  if (height < 1 || height > 16) height = 8;
  int first_line = 16 - height;
  if (p.con.con_sense_lines() == 20) first_line += 4;
  // Bit 0 is always set, bit 1 marks the n style, bits 2 to 6 hold first_line and bits 7 to 11 the
  // rate. Height 8 and rate 4 without n give 1 + 8 * 4 + 4 * 128 = 545; where con_sense_lines
  // gives 20, first_line is 12 instead of 8.
  uint16_t d = 1;
  if (!style.empty() && (style[0] == 'n' || style[0] == 'N')) d |= 0x02;
  d |= static_cast<uint16_t>((first_line & 0x1F) << 2);
  d |= static_cast<uint16_t>(rate << 7);
  p.con.cursor_form = d;
  p.con.con_set_cursor_form(d);
}

// The arguments go on unsplit, with their quotes, while rsfile takes one unquoted field.
void cmd_tee(Program& p, std::string& args, int) { p.serial.tee_command(args); }

void cmd_rsfile(Program& p, std::string& args, int) {
  std::string name;
  take_field(args, &name, nullptr, ",");
  p.waits.rsfile(name);
}

}  // namespace tw
