#include "session/senders.h"

#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {

Sender::Sender(Program& p) : p_(p) {}

void Sender::delay_ms(int ms) { p_.m.delay_ms(ms); }

void Sender::send_key(uint8_t k) {
  const Settings& s = p_.settings;
  if (s.localecho) p_.pump.pump_byte(k);
  if (k != kCr) {
    p_.kanji.kanji_send_byte(k);
    return;
  }
  if (s.txterm & kEndCr) p_.kanji.kanji_send_byte(kCr);
  if (s.txterm & kEndLf) p_.kanji.kanji_send_byte(kLf);
  // pump_byte adds no line end, so the echo gets its LF here whichever ends txterm sends.
  if (s.localecho) p_.pump.pump_byte(kLf);
}

int Sender::send_string(std::string_view s) {
  bool& abort = p_.batch.batch_abort;
  // The machine is serviced between bytes as often as it asks (every byte
  // on the simulated one), and always before the first.
  p_.m.start_text();
  for (const char ch : s) {
    const uint8_t b = static_cast<uint8_t>(ch);
    p_.m.service_between_bytes();
    if (p_.kbd.queued_while_sending() == kEsc) {
      abort = true;
      return kEscPressed;
    }
    if (abort) return kAborted;
    if (p_.settings.localecho) p_.pump.pump_byte(b);
    p_.kanji.kanji_send_byte(b);
    if (p_.settings.sw2) delay_ms(kPaceMs);
    if (p_.serial.rs_available_between_bytes()) p_.pump.rx_line_byte(static_cast<uint8_t>(p_.serial.rs_get()));
    p_.m.note_activity();
  }
  return 0;
}

void Sender::send_sequence(std::string_view s) {
  for (const char ch : s) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (p_.settings.localecho) p_.pump.pump_byte(b);
    p_.kanji.kanji_send_byte(b);
  }
  p_.m.note_activity();
}

void Sender::send_string_paced(std::string_view s) {
  for (const char ch : s) {
    p_.serial.rs_put_raw(static_cast<uint8_t>(ch));
    delay_ms(kPaceMs);
  }
}

int Sender::wait_ms_receiving(int ms) {
  if (ms < kWaitSlackMs) return p_.kbd.kbd_poll() == kEsc ? kEscPressed : 0;
  // 100 ms gives (100 - 5) / 10 = 9 steps, 90 ms of delay.
  const int steps = (ms - kWaitSlackMs) / kStepMs;
  for (int i = 0; i < steps; ++i) {
    delay_ms(kStepMs);
    if (p_.kbd.kbd_poll() == kEsc) return kEscPressed;
    while (p_.serial.rs_available()) p_.pump.rx_line_byte(static_cast<uint8_t>(p_.serial.rs_get()));
  }
  return 0;
}

}  // namespace tw
