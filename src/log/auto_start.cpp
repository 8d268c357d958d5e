#include "log/auto_start.h"

#include "commands/argument_tools.h"
#include "core/program.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {

void AutoStart::set_auto_start(std::string_view trigger, std::string_view command) {
  trigger_.assign(trigger.substr(0, kTextMax));
  command_.assign(command.substr(0, kTextMax));
  matched_ = 0;
}

// The match never backs up: a mismatch starts again at this character.
size_t AutoStart::next_match(size_t matched, uint8_t b) const {
  if (b == static_cast<uint8_t>(trigger_[matched])) return matched + 1;
  return b == static_cast<uint8_t>(trigger_[0]) ? 1 : 0;
}

void AutoStart::feed(uint8_t b) {
  if (!armed()) return;
  matched_ = next_match(matched_, b);
  if (matched_ == trigger_.size()) fire();
}

void AutoStart::feed_run(std::span<const uint8_t> text) {
  if (!armed()) return;
  for (const uint8_t b : text) feed(b);
}

size_t AutoStart::run_before_start(std::span<const uint8_t> text) const {
  if (!armed()) return text.size();
  size_t matched = matched_;
  for (size_t i = 0; i < text.size(); ++i) {
    matched = next_match(matched, text[i]);
    if (matched == trigger_.size()) return i;
  }
  return text.size();
}

bool AutoStart::only_frame_tail() const {
  const RxRing& ring = p_.serial.ring();
  const size_t behind = ring.waiting();
  if (behind > kFrameTail.size()) return false;
  for (size_t i = 0; i < behind; ++i)
    if (ring.at(i) != static_cast<uint8_t>(kFrameTail[i])) return false;
  return true;
}

// The host is quiet when nothing has come behind the trigger but the end of
// lrzsz's start frame, and nothing more since.
void AutoStart::fire() {
  firing_ = true;
  Machine& m = p_.m;
  const size_t behind = p_.serial.ring().waiting();
  const bool tail_only = only_frame_tail();
  const auto quiet = [&] { return tail_only && p_.serial.ring().waiting() <= behind; };
  m.delay_ms(kQuietMs);
  if (quiet()) {
    p_.ui.ui_message(p_.texts.tr("自動起動"));
    m.delay_ms(kConfirmMs);
    bool esc = false;
    if (m.bios_key_sense() == kEsc) {
      m.dos_key_nowait();
      esc = true;
    }
    if (esc || !quiet()) {
      p_.con.con_puts(p_.texts.tr("起動中止\n"));
    } else {
      p_.con.con_stuff_keys(command_);
      while (p_.con.con_peek_stuffed() != 0 && p_.state.quit_flag == 0) p_.menu.command_menu(0);
    }
  }
  matched_ = 0;
  firing_ = false;
}

void cmd_auto(Program& p, std::string& args, int /*from_batch*/) {
  std::string trigger, rest, command;
  take_field(args, &trigger, &rest, ",");
  if (trigger == "?") {
    if (p.batch.batch_running) return;
    std::string t, c;
    show_codes(t, p.autostart.trigger());
    show_codes(c, p.autostart.command());
    p.con.con_puts("auto '" + t + "','" + c + "'\n");
    return;
  }
  join_pieces(command, rest);
  p.autostart.set_auto_start(trigger, command);
}

}  // namespace tw
