#include "dial/background_redial.h"

#include "core/program.h"
#include "dial/result_words.h"
#include "platform/encoding.h"

namespace tw {

namespace {
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kBuzzerOn = 0x06, kBuzzerOff = 0x07;  // port 37h bit set/reset of port C bit 3
}  // namespace

int BackgroundRedial::start(bool list_mode) {
  if (p_.serial.rs_carrier()) {
    p_.ui.ui_message(p_.texts.tr("回線が既につながっています"));
    return 0;
  }
  SerialChips& c = p_.m.serial;
  list_mode_ = list_mode;
  state_ = list_mode ? kNextHost : kWaitToDial;
  counter_ = p_.settings.busywait;  // the first step comes at the next second
  ticks_ = 0;
  answer_.clear();
  number_index_ = 0;
  connected_seconds_ = 0;
  connected_host_ = list_mode ? -1 : p_.book_menu.cursor;
  active_ = true;
  saved_vsync_ = p_.m.vectors.vsync;
  saved_mask_ = c.in(port::kPicMask);
  c.irq4 = [this] { receive_byte(); };
  p_.m.vectors.vsync = [this] { tick(); };
  c.out(port::kPicMask, static_cast<uint8_t>(saved_mask_ & ~kIrq2));
  show('D');
  return 1;
}

int BackgroundRedial::stop() {
  if (!active_) return 0;
  SerialChips& c = p_.m.serial;
  active_ = false;
  c.irq4 = p_.serial.receive_handler();
  p_.m.vectors.vsync = std::move(saved_vsync_);
  saved_vsync_ = nullptr;
  c.out(port::kPicMask, saved_mask_);
  buzzer(false);
  show(' ');
  answer_.clear();
  // The carrier watch notes a call that came up in the background now, while
  // the seconds it has been up still count towards its logon time.
  p_.serial.rs_available();
  connected_seconds_ = 0;
  return 0;
}

void BackgroundRedial::receive_byte() {
  SerialChips& c = p_.m.serial;
  RxRing& ring = p_.serial.ring();
  ring.store(c.in(port::kUsartData));
  // Until the work is done the answers are read here, so the terminal never
  // sees them; afterwards the host's bytes stay in the ring for it.
  while (state_ != kDone && !ring.empty()) {
    const uint8_t b = ring.take();
    if (answer_.size() >= kAnswerMax) answer_.clear();
    answer_ += static_cast<char>(b);
    p_.scroll.scroll_put(b);
    if (b != '\n') continue;
    // A line that begins with CR or 'A' is the modem's echo of a command.
    if (answer_[0] != '\r' && answer_[0] != 'A') examine(answer_);
    answer_.clear();
  }
  c.out(port::kPicCommand, kEndOfInterrupt);
}

void BackgroundRedial::examine(std::string_view line) {
  switch (lookup_result_word(line)) {
    case result_code::kOk:
      if (state_ == kCommandSent) set_state(kWaitToDial, indicator_);
      break;
    case result_code::kConnect: set_state(kDone, 'C'); break;
    case result_code::kNoCarrier:
    case result_code::kBusy:
    case result_code::kVoice:
      // More numbers of this host come first; a list then moves to its next host.
      set_state(!list_mode_ || number_index_ != 0 ? kWaitToDial : kNextHost, 'B');
      break;
    case result_code::kError: set_state(kDone, 'E'); break;
    case result_code::kRinging: show('R'); break;
    case result_code::kNone:
      if (state_ != kDialled) break;
      if (p_.settings.sw3 && p_.serial.rs_carrier()) set_state(kDone, 'C');
      else set_state(kUnexpected, 'A');
      break;
    default: break;
  }
}

void BackgroundRedial::tick() {
  // A tick that comes while the previous one still works is only acknowledged.
  if (!in_tick_) {
    in_tick_ = true;
    if (++ticks_ >= Machine::kTicksPerSecond) {
      ticks_ = 0;
      once_a_second();
    }
    if (state_ == kDone && ticks_ == 1) {
      buzzer(true);
      ++connected_seconds_;
    } else if (state_ == kDone && ticks_ == 2) {
      buzzer(false);
    }
    in_tick_ = false;
  }
  if (saved_vsync_) saved_vsync_();
}

void BackgroundRedial::once_a_second() {
  const int dial_after = list_mode_ ? kListPauseSeconds : p_.settings.busywait;
  switch (state_) {
    case kNextHost:
      if (++counter_ >= kListPauseSeconds) {
        set_state(kCommandSent, 'D');
        set_up_next_host();
      }
      break;
    case kWaitToDial:
      if (++counter_ >= dial_after) {
        set_state(kDialled, 'D');
        dial();
      }
      break;
    case kUnexpected:
      if (++counter_ >= kUnexpectedWaitSeconds) {
        set_state(kDialled, 'D');
        dial();
      }
      break;
    default: break;
  }
  if (state_ != kDone && p_.settings.sw3 && p_.serial.rs_carrier()) set_state(kDone, 'C');
}

void BackgroundRedial::set_up_next_host() {
  MultiDialList& list = p_.book_menu.list;
  if (list.empty()) return;
  const DialRecord& r = list.head();
  Settings& s = p_.settings;
  connected_host_ = r.index;
  s.speed = r.speed;
  s.rsmode = r.rsmode;
  s.dialcmd = r.dial_command;
  p_.book.entry_numbers = r.numbers;
  p_.book.current_number = 0;
  p_.serial.rs_setup();
  send(r.modem_command);
  list.advance();
}

void BackgroundRedial::dial() {
  PhoneBook& book = p_.book;
  send(p_.settings.dialcmd + book.current_number_text());
  const auto& numbers = book.entry_numbers;
  if (numbers[1].empty()) return;
  ++number_index_;
  if (number_index_ >= static_cast<int>(numbers.size()) || numbers[static_cast<size_t>(number_index_)].empty())
    number_index_ = 0;
  book.current_number = number_index_;
}

void BackgroundRedial::send(std::string_view command) {
  // Straight to the transmitter: a handler cannot wait for the line. The
  // modem takes the command from the bytes in order, so no pause follows.
  if (!p_.dialer.no_at_mode) command_bytes("AT");
  command_bytes(command);
  command_bytes("\r");
}

void BackgroundRedial::command_bytes(std::string_view text) {
  for (const char ch : text) p_.serial.rs_put_raw(static_cast<uint8_t>(ch));
}

void BackgroundRedial::set_state(State s, char letter) {
  state_ = s;
  counter_ = 0;
  show(letter);
}

void BackgroundRedial::show(char letter) {
  indicator_ = letter;
  p_.serial.indicator(kIndicatorColumn, static_cast<uint8_t>(letter));
}

void BackgroundRedial::buzzer(bool on) { p_.m.serial.out(port::kSystemControl, on ? kBuzzerOn : kBuzzerOff); }

}  // namespace tw
