// The message line, the bell, the yes/no question, the "More ? " pause of
// listings, the seconds timer and the duration and date formats.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class Messages {
 public:
  static constexpr int64_t kFlashMs = 80;  // how long the bell's flash stays on screen

  explicit Messages(Program& p);

  // Text on a line of its own in highvideo, with the bell.
  void ui_message(std::string_view text);
  // Says plainly that a part of the program is not built yet.
  // BEL when audible is on; the whole page flashed when visible is on.
  void ui_bell();
  // question "[Y/N]:" until Y, N, Return, ESC, space or Q; 1 for yes.
  int ui_yes_no(std::string_view question);
  // Pager step: n <= 0 starts a listing; 0 when the user stopped at "More ? ".
  int ui_more(int n);

  // t = 0 remembers now; t > 0: seconds past (remembered + t), 16-bit signed.
  int ui_timer(int t);
  // "%02d:%02d:%02d" of hours mod 24, minutes, seconds; "-" before a negative.
  static std::string ui_format_duration(int32_t s);
  // Local date and time of t formatted with fmt from year, month, day,
  // hour, minute, second (all int, in this order).
  std::string ui_format_date_time(int64_t t, const char* fmt) const;

 private:
  Program& p_;
  int more_count_ = 0;
  int64_t timer_start_ = 0;
};

}  // namespace tw
