// The modem's command interpreter: AT command lines, S-registers, result
// words and the dial string.
#include <cctype>
#include <cstdio>

#include "platform/linux/lines/modem_directory.h"
#include "platform/linux/lines/modem_line.h"

namespace tw {

namespace {

struct ResultWord {
  ModemLine::Result result;
  int code;
  std::string_view word;
};
// Entry 0 must stay kOk, since result() starts from it. Code 5 is skipped because kConnectCodes
// uses it for 1200.
constexpr std::array<ResultWord, 8> kResultWords{{
    {ModemLine::Result::kOk, 0, "OK"},
    {ModemLine::Result::kConnect, 1, "CONNECT"},
    {ModemLine::Result::kRing, 2, "RING"},
    {ModemLine::Result::kNoCarrier, 3, "NO CARRIER"},
    {ModemLine::Result::kError, 4, "ERROR"},
    {ModemLine::Result::kNoDialtone, 6, "NO DIALTONE"},
    {ModemLine::Result::kBusy, 7, "BUSY"},
    {ModemLine::Result::kNoAnswer, 8, "NO ANSWER"},
}};

// Numeric codes of CONNECT with the speed.
struct ConnectCode {
  uint32_t speed;
  int code;
};
constexpr std::array<ConnectCode, 9> kConnectCodes{{
    {300, 1}, {1200, 5}, {2400, 10}, {4800, 11}, {9600, 12},
    {19200, 16}, {38400, 17}, {57600, 18}, {115200, 19},
}};

// Register defaults: S2 '+', S3 CR, S4 LF, S5 BS, S6 2 s, S7 50 s carrier
// wait, S8 2 s comma, S9, S10 1.4 s, S11 95 ms, S12 1 s escape guard (1/50 s).
constexpr std::array<std::pair<int, uint8_t>, 11> kRegisterDefaults{{
    {2, 43}, {3, 13}, {4, 10}, {5, 8}, {6, 2}, {7, 50}, {8, 2}, {9, 6}, {10, 14}, {11, 95}, {12, 50},
}};

// Commands taken with OK and nothing else to do here (speaker, line
// options, error correction and the like).
constexpr std::string_view kAcceptedLetters = "BCFKLMNPRTUWY";

// Reads digits from s[i] on and leaves i after the last one; without a digit i stays and fallback
// is returned, so E alone means E0. The cap of 1000 prevents overflow yet stays above a register's
// limit: "99999" gives 1000 and still fails v > 255.
int read_number(std::string_view s, size_t& i, int fallback) {
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return fallback;
  int v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    v = std::min(v * 10 + (s[i] - '0'), 1000);
    ++i;
  }
  return v;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == ';')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The no_at mode is part of the profile and is reset with it. Registers missing from the defaults
// table become 0.
void ModemLine::reset_profile() {
  p_ = Profile{};
  regs_.fill(0);
  for (auto [n, v] : kRegisterDefaults) regs_[n] = v;
}

void ModemLine::say(std::string_view text) {
  if (p_.verbose) to_dte_ += "\r\n";
  to_dte_ += text;
  to_dte_ += "\r\n";
}

// Q1 silences it entirely. Otherwise r is first lowered to what the X level can tell, which must
// come before the table search: BUSY at X2 goes out as NO CARRIER, code 3.
void ModemLine::result(Result r) {
  if (p_.quiet) return;
  // Lower result sets give NO CARRIER for what they cannot tell.
  if (p_.xlevel < 3 && (r == Result::kBusy || r == Result::kNoAnswer)) r = Result::kNoCarrier;
  if (p_.xlevel < 2 && r == Result::kNoDialtone) r = Result::kNoCarrier;
  const ResultWord* w = &kResultWords[0];
  for (const auto& rw : kResultWords)
    if (rw.result == r) w = &rw;
  // At speed 9600 this sends "CONNECT 9600", or 12 in numeric form; a speed not in the table keeps
  // code 1.
  if (r == Result::kConnect && p_.xlevel >= 1) {
    if (p_.verbose) {
      say(std::string(w->word) + " " + std::to_string(speed_));
      return;
    }
    int code = w->code;
    for (const auto& c : kConnectCodes)
      if (c.speed == speed_) code = c.code;
    to_dte_ += std::to_string(code) + "\r";
    return;
  }
  if (p_.verbose) say(r == Result::kOk && bare_ack_ ? std::string_view("VAL") : w->word);
  else to_dte_ += std::to_string(w->code) + "\r";
}

// Echoes the byte, then hunts for A and T and collects the command up to the S3 character. Line
// end, line feed and backspace are compared with S3, S4 and S5 as they stand, so changing a
// register takes effect from the next byte.
void ModemLine::command_byte(uint8_t b, int64_t now) {
  if (p_.echo) to_dte_.push_back(static_cast<char>(b));
  const char c = static_cast<char>(b);
  // Outside an AT command the line is kept too: it may be "SET", or, after
  // "SET", a command without "AT".
  if (hunt_ != Hunt::kCollect) {
    if (b == regs_[3]) {
      bare_line(now);
      return;
    }
    if (b == regs_[5]) {
      if (!bare_.empty()) bare_.pop_back();
    } else if (b != regs_[4] && bare_.size() <= kCommandMax) {
      bare_.push_back(c);
    }
    // With no_at set the whole line waits for bare_line(), so neither AT nor A/ is acted on here.
    if (p_.no_at) return;
  }
  switch (hunt_) {
    case Hunt::kA:
      if (c == 'A' || c == 'a') hunt_ = Hunt::kT;
      return;
    case Hunt::kT:
      if (c == 'T' || c == 't') {
        hunt_ = Hunt::kCollect;
        cmd_.clear();
        // The A and T were kept in bare_ too; they must not lead the next bare line.
        bare_.clear();
      } else if (c == '/') {  // A/ repeats the last command line at once
        hunt_ = Hunt::kA;
        execute(last_cmd_, now);
      } else if (c != 'A' && c != 'a') {
        hunt_ = Hunt::kA;
      }
      return;
    case Hunt::kCollect:
      if (b == regs_[3]) {
        hunt_ = Hunt::kA;
        // Collection stops one byte past kCommandMax, which is how an overlong line shows. It is
        // refused, not run cut short, and last_cmd_ keeps the line before it.
        if (cmd_.size() > kCommandMax) {
          result(Result::kError);
          return;
        }
        last_cmd_ = cmd_;
        execute(cmd_, now);
      } else if (b == regs_[5]) {
        if (!cmd_.empty()) cmd_.pop_back();
      } else if (b == regs_[4] && cmd_.empty()) {
        // a line feed right after AT is no command text
      } else if (cmd_.size() <= kCommandMax) {
        cmd_.push_back(c);
      }
      return;
  }
}

void ModemLine::bare_line(int64_t now) {
  const std::string line(trim(bare_));
  bare_.clear();
  // A lone A before the line end must not pair with a T on the next line.
  hunt_ = Hunt::kA;
  const bool is_set = line.size() == 3 && std::toupper(static_cast<unsigned char>(line[0])) == 'S' &&
                      std::toupper(static_cast<unsigned char>(line[1])) == 'E' &&
                      std::toupper(static_cast<unsigned char>(line[2])) == 'T';
  if (!is_set && !p_.no_at) return;  // text that was no command
  if (line.empty()) return;
  if (!is_set && line.size() >= 2 && std::toupper(static_cast<unsigned char>(line[0])) == 'A' &&
      std::toupper(static_cast<unsigned char>(line[1])) == 'T') {
    // A line with AT still works in this mode and is answered with OK, not VAL, since bare_ack_ is
    // not raised.
    last_cmd_ = line.substr(2);
    execute(last_cmd_, now);
    return;
  }
  p_.no_at = true;
  // Holds for this one command only, so that results given later use the usual words.
  bare_ack_ = true;
  if (is_set) result(Result::kOk);
  else execute(line, now);
  bare_ack_ = false;
}

// "S7=60" stores 60, "S7?" says "050" when the value is 50, and "S7" alone succeeds without
// effect. A register number from kRegisters on or a value above 255 fails.
bool ModemLine::register_command(std::string_view s, size_t& i) {
  const int n = read_number(s, i, 0);
  if (n >= kRegisters) return false;
  if (i < s.size() && s[i] == '=') {
    ++i;
    const int v = read_number(s, i, 0);
    if (v > 255) return false;
    regs_[n] = static_cast<uint8_t>(v);
  } else if (i < s.size() && s[i] == '?') {
    ++i;
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%03d", regs_[n]);
    say(text.data());
  }
  return true;
}

// Runs the commands from left to right with one result for the whole line; those before a bad one
// keep their effect. D, O and A end the line with results of their own. An empty line, from AT
// alone, gives OK.
void ModemLine::execute(std::string_view s, int64_t now) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i++])));
    if (c == ' ') continue;
    bool ok = true;
    switch (c) {
      case 'D': dial(s.substr(i), now); return;
      case 'E': { const int v = read_number(s, i, 0); ok = v <= 1; p_.echo = v == 1; break; }
      case 'V': { const int v = read_number(s, i, 0); ok = v <= 1; p_.verbose = v == 1; break; }
      case 'Q': { const int v = read_number(s, i, 0); ok = v <= 1; p_.quiet = v == 1; break; }
      case 'X': { const int v = read_number(s, i, 0); ok = v <= 4; if (ok) p_.xlevel = v; break; }
      case 'H': {
        const int v = read_number(s, i, 0);
        ok = v <= 1;
        if (v == 0) hang_up();
        break;
      }
      case 'O':
        read_number(s, i, 0);
        if (state_ == State::kOnlineCommand) {
          state_ = State::kOnline;
          last_tx_ms_ = now;
          result(Result::kConnect);
        } else {
          result(Result::kNoCarrier);
        }
        return;
      case 'A': result(Result::kNoCarrier); return;  // no call comes in on this line
      case 'Z':
        read_number(s, i, 0);
        hang_up();
        reset_profile();
        break;
      case 'I': read_number(s, i, 0); say("Tarnwick built-in modem"); break;
      case 'S': ok = register_command(s, i); break;
      case '&': {
        const char l = i < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i++]))) : 0;
        const int v = read_number(s, i, 0);
        if (l == 'F') {
          // &F keeps the echo setting, whereas Z resets it with the rest.
          const bool e = p_.echo;
          reset_profile();
          p_.echo = e;
        } else if (l == 'C') {
          ok = v <= 1;
          if (ok) p_.dcd_mode = v;
        } else if (l == 'D') {
          ok = v <= 3;
          if (ok) p_.dtr_mode = v;
        } else {
          // l is 0 when nothing follows the &, which gives ERROR; other letters are accepted
          // without effect.
          ok = std::isalpha(static_cast<unsigned char>(l));
        }
        break;
      }
      case '\\':
      case '%':
        // The letter after the sign is skipped so that it does not run as a command: in "\N3" both
        // N and 3 are consumed.
        if (i < s.size()) ++i;
        read_number(s, i, 0);
        break;
      case '+': i = s.size(); break;  // extended commands: taken as they are
      default:
        ok = kAcceptedLetters.find(c) != std::string_view::npos;
        // The number has to be consumed as well: in "L2" the 2 would otherwise be taken for a
        // command and give ERROR.
        read_number(s, i, 0);
        break;
    }
    if (!ok) {
      result(Result::kError);
      return;
    }
  }
  result(Result::kOk);
}

// Text that looks like a number is looked up in the directory; other text is the target itself. An
// unknown number gives NO CARRIER, a target that cannot be split gives ERROR.
void ModemLine::dial(std::string_view text, int64_t now) {
  std::string_view s = trim(text);
  // Tone or pulse: an upper-case T or P, or a lower-case one before a digit
  // (a host name may begin with the letter).
  if (s.size() > 1 && (s[0] == 'T' || s[0] == 'P' ||
                       ((s[0] == 't' || s[0] == 'p') && std::isdigit(static_cast<unsigned char>(s[1])))))
    s = trim(s.substr(1));
  if (s.empty()) {
    result(Result::kNoCarrier);
    return;
  }
  std::string target(s);
  if (looks_like_number(s)) {
    const auto found = ModemDirectory::load(dir_).find(s);
    if (!found) {
      if (p_.verbose) say(std::string(ModemDirectory::kFileName) + " has no host for " + std::string(s));
      result(Result::kNoCarrier);  // nobody at that number
      return;
    }
    target = *found;
    // The prefix is looked for only in a directory entry, not in text typed after D.
    if (target.starts_with(kExecPrefix)) {
      answer_by_program(target.substr(kExecPrefix.size()), now);
      return;
    }
  }
  std::string host;
  if (!split_modem_target(target, host, dial_port_, dial_telnet_)) {
    result(Result::kError);
    return;
  }
  // S7 is in seconds and the connect limit in milliseconds: the default 50 gives 50000.
  conn_.start(host, dial_port_, now, int64_t{regs_[7]} * 1000);
  state_ = State::kDialing;
  dial_progress(now);
}

}  // namespace tw
