// The recognizer: every byte after ESC advances the ten patterns side by
// side; the first one that completes and whose handler accepts executes
// the sequence, and what no pattern takes is shown as text and listed.
#include "display/vt100.h"

#include "core/program.h"
#include "platform/control_codes.h"

namespace tw {

Vt100::Vt100(Program& p) : p_(p) {
  bottom_margin = lines() - 1;
  seq_.reserve(kSequenceMax);
}

int Vt100::lines() const { return p_.settings.lines; }

void Vt100::esc_reset() {
  states_.fill(esc::PatternState{});
  seq_.clear();
}

void Vt100::show_unrecognised() {
  p_.con.con_puts("ESC");
  p_.con.con_puts(seq_);
  unrecognised_.count(seq_);
  esc_reset();
}

int Vt100::esc_feed(uint8_t c) {
  if (c == kEsc) {
    show_unrecognised();
    return 1;
  }
  seq_.push_back(static_cast<char>(c));
  bool alive = false;
  for (int i = 0; i < esc::kPatterns; ++i) {
    esc::PatternState& st = states_[i];
    if (!st.alive()) continue;
    const esc::CompiledPattern& pat = esc::kCompiledPatterns[i];
    const esc::Step s = esc::step(pat, st, c);
    if (s == esc::Step::Fault) p_.con.con_puts("Error in chksnsi!\n");
    if (s == esc::Step::Complete) {
      Values v;
      if (!esc::take_values(pat, seq_, v) || run_handler(esc::kPatternTable[i].kind, v)) {
        esc_reset();
        send_pending_reply();
        return 0;
      }
    }
    alive = alive || st.alive();
  }
  if (alive && seq_.size() < kSequenceMax) return 1;
  show_unrecognised();
  return 0;
}

bool Vt100::run_handler(esc::Kind kind, const Values& v) {
  const auto ch = [&](int i) { return static_cast<uint8_t>(v.v[i]); };
  switch (kind) {
    case esc::kEscChar: return esc_char(ch(0));
    case esc::kCsiNumbers: return csi_numbers(v);
    case esc::kCsiTwo: return csi_two(v.v[0], v.v[1], ch(2));
    case esc::kCsiOne: return csi_one(v.v[0], ch(1));
    case esc::kCsiBare: return csi_bare(ch(0));
    case esc::kPrivate:
    case esc::kPrivateList: return private_mode(v.v[0], ch(1));
    case esc::kConsoleMode: return console_mode(v.v[0], ch(1));
    case esc::kEscTwo: return esc_two(ch(0), ch(1));
    case esc::kEscDollar: return esc_dollar(ch(0), ch(1));
  }
  return false;
}

void Vt100::esc_list_unrecognised() {
  for (int i = 0; i < unrecognised_.size(); ++i)
    p_.con.con_printf("cnt=%d,'%s'\n", unrecognised_[i].count, unrecognised_[i].text.c_str());
}

void Vt100::reply(std::string_view text) { pending_reply_ = text; }

void Vt100::send_pending_reply() {
  if (pending_reply_.empty()) return;
  const std::string text = std::move(pending_reply_);
  pending_reply_.clear();
  // Sent whole, like the sequence of a key: a byte from the host must not
  // reach the emulator while it is still answering, and neither ESC nor a
  // stale abort flag may cut an answer short.
  p_.sender.send_sequence(text);
}

}  // namespace tw
