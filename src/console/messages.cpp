#include "console/messages.h"

#include <cstdio>

#include "core/program.h"

namespace tw {
namespace {

// Answers of the yes/no question: Y, N and Q with their kana keys.
constexpr std::string_view kYesNoKeys = "Yy\xDDNn\xD0\r\x1B Qq\xC0";
constexpr std::string_view kYesKeys = "Yy\xDD\r";
constexpr std::string_view kStopKeys = "nN\xD0qQ\xC0\x1B";

bool one_of(std::string_view set, int key) {
  return key >= 0 && key <= 0xFF && set.find(static_cast<char>(key)) != std::string_view::npos;
}

}  // namespace

Messages::Messages(Program& p) : p_(p) {}


void Messages::ui_message(std::string_view text) {
  Console& con = p_.con;
  con.con_attr_stack(0);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.highvideo));
  con.con_puts("\n");
  con.con_puts(text);
  con.con_puts("\n");
  ui_bell();
  con.con_attr_stack(1);
}

void Messages::ui_bell() {
  if (p_.settings.audible) p_.con.con_fast_putc(0x07);
  if (p_.settings.visible) {
    p_.con.vram_toggle_reverse(1, 1, 2000);
    p_.m.present_now();
    p_.m.delay_ms(kFlashMs);
    // The second toggle undoes the first, so both must name the same cells.
    p_.con.vram_toggle_reverse(1, 1, 2000);
  }
}

int Messages::ui_yes_no(std::string_view question) {
  Console& con = p_.con;
  con.con_cputs(question);
  con.con_cputs("[Y/N]:");
  int key;
  while (true) {
    key = con.con_read_command_key();
    if (key == 0 || one_of(kYesNoKeys, key)) break;
    ui_bell();
  }
  // Space, ESC, N and Q end the loop too but are not in kYesKeys, so they count as no; key 0
  // counts as yes.
  const bool yes = key == 0 || one_of(kYesKeys, key);
  con.con_cputs(yes ? "Yes\r\n" : "No\r\n");
  return yes ? 1 : 0;
}

int Messages::ui_more(int n) {
  if (n <= 0) {
    more_count_ = n;
    return 1;
  }
  if (++more_count_ < n) return 1;
  more_count_ = 0;
  Console& con = p_.con;
  con.con_cputs(p_.texts.tr("More ? "));
  const int key = con.con_getkey();
  con.con_putc('\r');
  con.con_putc('\n');
  con.con_clear_eol();
  return (key == 0 || one_of(kStopKeys, key)) ? 0 : 1;
}

int Messages::ui_timer(int t) {
  const int64_t now = p_.m.epoch_seconds();
  if (t <= 0) {
    timer_start_ = now;
    return 0;
  }
  const auto now16 = static_cast<uint16_t>(now);
  const auto due16 = static_cast<uint16_t>(timer_start_ + t);
  // The wrapped difference stays right across a 16-bit rollover: start 65530 and t = 10 give due
  // 4, and now = 65535 gives -5. It holds while the true distance fits in 16 signed bits.
  return static_cast<int16_t>(static_cast<uint16_t>(now16 - due16));
}

std::string Messages::ui_format_duration(int32_t s) {
  // Widened before the negation, as the lowest int32_t has no positive counterpart.
  const int64_t a = s < 0 ? -static_cast<int64_t>(s) : s;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%02d:%02d:%02d", s < 0 ? "-" : "",
                static_cast<int>(a / 3600 % 24), static_cast<int>(a / 60 % 60),
                static_cast<int>(a % 60));
  return buf;
}

std::string Messages::ui_format_date_time(int64_t t, const char* fmt) const {
  const LocalTime lt = p_.m.zone.local(t);
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, lt.year, lt.month, lt.day, lt.hour, lt.minute, lt.second);
  return buf;
}

}  // namespace tw
