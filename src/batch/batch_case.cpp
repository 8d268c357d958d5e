#include "batch/batch_case.h"

#include "batch/batch_number.h"
#include "batch/batch_runner.h"
#include "commands/argument_tools.h"
#include "core/program.h"
#include "platform/encoding.h"

namespace tw {
namespace {

bool is_end_word(const std::string& w) { return w == "end" || w == "endcase"; }

}  // namespace

void CaseConstruct::run(int& pos, std::string_view text) {
  const int timeout = batch_number(text);
  const int limit = std::min(b_.size(), BatchRunner::kLastPosition + 1);
  int e = pos + 1;
  while (e < limit && !is_end_word(first_word(b_.line(e)))) ++e;
  if (e >= limit) {
    r_.batch_error_report(p_.texts.tr("case 文に end 行がありません"));
    return;
  }
  const int s = pos + 1;
  for (;;) {
    const int k = r_.break_requested() ? kBreakEsc : wait_for_pattern(s, e, timeout);
    if (k == kBreakEsc) {
      p_.dialer.clear_quit_when_done();
      r_.batch_error_report(p_.texts.tr("User's break in CASE..END"));
      return;
    }
    if (k == kBreakAbort) {
      r_.batch_error_report(p_.texts.tr("回線切断"));
      return;
    }
    if (k == e) {
      pos = e;
      return;
    }
    if (run_commands(k, e, pos) || r_.batch_abort) return;
  }
}

bool CaseConstruct::run_commands(int k, int e, int& pos) {
  for (int n = k; n < e; ++n) {
    std::string command;
    const std::string line(b_.line(n));
    if (n == k) {
      take_field(line, nullptr, &command, ":");
    } else {
      // Continuation lines begin with ':', so the next pattern line or an empty line ends this
      // group; ":  shift" gives the command "shift".
      if (line.empty() || line[0] != ':') break;
      size_t i = 1;
      while (i < line.size() && is_field_blank(line[i])) ++i;
      command = line.substr(i);
    }
    std::string_view rest;
    const std::string word = first_word(command, &rest);
    if (word == "exit" || word == "exitcase") {
      pos = e;
      return true;
    }
    if (word == "return") {
      pos = BatchRunner::kLastPosition;
      return true;
    }
    if (word == "goto" || word == "exitloop") {
      // The jump starts from the command's own line, not from the case line.
      pos = n;
      if (word == "goto") {
        r_.do_goto(b_, pos, rest);
      } else {
        r_.do_exitloop(b_, pos);
      }
      return true;
    }
    if (word == "shift") {
      r_.shift_arguments(b_);
    } else if (!command.empty()) {
      r_.dispatch_line(b_, command);
    }
    if (r_.batch_abort) return true;
  }
  return false;
}

bool CaseConstruct::test(int n) {
  const std::string line(b_.line(n));
  if (line.empty() || line[0] == ':') return false;
  std::string pattern, command;
  take_field(line, &pattern, &command, ":");
  // With a command on its line, a pattern matches anywhere in buf_. Without one it must be the
  // last text received: "abc" fits "xyzabc" but not "abcd".
  if (!command.empty()) return buf_.find(pattern) != std::string::npos;
  if (buf_.size() < pattern.size() || buf_.compare(buf_.size() - pattern.size(), pattern.size(), pattern) != 0)
    return false;
  // A prompt: the host has stopped after it.
  p_.m.delay_ms(BatchRunner::kQuietMs);
  return !p_.waits.byte_waiting();
}

bool CaseConstruct::test_all(int s, int e, int& found) {
  for (int n = s; n < e; ++n) {
    if (test(n)) {
      found = n;
      return true;
    }
  }
  return false;
}

int CaseConstruct::wait_for_pattern(int s, int e, int timeout_s) {
  buf_.clear();
  int k = s;
  int found = e;
  auto next = [&] { k = k + 1 < e ? k + 1 : s; };
  const int r = p_.waits.receive_turns(
      timeout_s, false, LineWaits::AbortSeen::kAtOnce,
      [&](uint8_t, uint16_t shown) {
        const size_t before = buf_.size();
        LineWaits::append_shown(buf_, shown);
        if (shown == '\n' || buf_.size() > BatchRunner::kCaseBufferMax) {
          if (test_all(s, e, found)) return LineWaits::kFound;
          buf_.erase(0, before);  // the character just shown starts the new text
        } else {
          next();
          if (test(k)) {
            found = k;
            return LineWaits::kFound;
          }
        }
        return LineWaits::kGoOn;
      },
      [&] {
        // Nothing waits: the patterns take their turns until one matches. The
        // text cannot change before the next byte, so one round is enough
        // before the machine may idle.
        for (int n = s; n < e; ++n) {
          next();
          if (test(k)) {
            found = k;
            return LineWaits::kFound;
          }
        }
        return LineWaits::kGoOn;
      });
  switch (r) {
    case LineWaits::kFound: return found;
    case LineWaits::kAborted: return kBreakAbort;
    case LineWaits::kEscaped: return kBreakEsc;
    default: return e;  // the time-out
  }
}

}  // namespace tw
