#include "commands/set_commands.h"

#include <cstdarg>
#include <cstdio>

#include "commands/argument_tools.h"
#include "commands/settings.h"
#include "commands/variable_commands.h"
#include "core/program.h"

namespace tw {
namespace {

// Action codes of the setting table whose action is more than storing.
enum Action : int {
  // The numbers must equal the code column of kSettingTable, since apply switches on that column.
  // A row whose code is absent here gets the plain store at the end of apply.
  kSpeed = 1, kRsmode = 2, kTxterm = 3, kRxterm = 4, kBusywait = 10, kSpcchr = 19, kEscKey = 20,
  kLogdir = 24, kLogname = 25, kRecname = 26, kDowndir = 27, kBchf = 28, kHeight = 32,
  kLowvideo = 35, kHighvideo = 36, kScrlvideo = 37, kErrono = 39, kTemp = 40, kLines = 42,
  kKanji = 43, kSkanji = 44, kRkanji = 45,
};

constexpr size_t kDirLen = 63;        // logdir, downdir before the '\' is appended
constexpr uint8_t kColourBits = 0xE0;  // bits 5-7 of a text attribute
// print_switch writes 20 columns, so 40 switches fill ten rows of an 80-column screen.
constexpr int kSwitchesPerPage = 40;

// The usual decimal conversion: leading blanks, an optional sign, digits; an
// empty or non-numeric text gives 0. The result wraps at 32 bits.
int32_t number32(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_field_blank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // Unsigned arithmetic keeps the wrap well defined: 4294967297 gives 1. Parsing ends at the first
  // character that is no digit, so 1200mnp gives 1200.
  uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + static_cast<uint32_t>(s[i] - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

uint16_t number16(std::string_view s) { return static_cast<uint16_t>(number32(s)); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string upper(std::string s) { return text_upper_sjis(s); }

std::string lower(std::string s) { return text_lower_sjis(s); }

std::string cut(std::string_view s, size_t n) { return std::string(s.substr(0, n)); }

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  va_list ap;
  va_start(ap, f);
  char buf[640];
  const int n = std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  // vsnprintf returns the length the full text needs, so a longer text is cut at 639 bytes.
  return std::string(buf, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

const char* line_end_name(uint16_t v) {
  switch (v) {
    case kEndCr: return "CR   ";
    case kEndLf: return "LF   ";
    default: return "CR+LF";
  }
}

std::string dir_value(std::string_view value) {
  std::string d = cut(value, kDirLen);
  // Lets a file name be appended directly: C:\LOG becomes C:\LOG\, while A: keeps meaning the
  // drive's current directory. Added after the cut, the separator can make 64 bytes.
  if (!d.empty() && d.back() != ':' && d.back() != '\\' && d.back() != '/') d += '\\';
  return d;
}

const char* on_off(uint16_t v) { return v ? "ON" : "OFF"; }

}  // namespace

void SetCommands::assign_user_variable(std::string_view assignment) {
  user_variable_assign(p_, assignment, p_.batch.current_line >= 0 ? 1 : 0);
}

void SetCommands::set(std::string_view args, int from_batch) {
  Settings& s = p_.settings;
  if (args.empty()) {
    list_settings();
    return;
  }
  std::string name, value_text, value;
  take_field(args, &name, &value_text, "=");
  name = lower(name);
  join_pieces(value, value_text);
  const int row = find_setting(name);
  if (row < 0) {
    // ssw splits the untouched line again and does its own listing and user variable, hence the
    // return.
    ssw(args, from_batch);
    return;
  }
  apply(row, value_text, value);
  if (!from_batch && s.novice) list_settings();
  if (s.usrset) assign_user_variable(args);
}

// value_text is the text after the equals sign, value what join_pieces built from it. An empty
// value sets plain number rows to 0 and empties text rows.
void SetCommands::apply(int row, std::string_view value_text, const std::string& value) {
  Settings& s = p_.settings;
  const SettingRow& r = kSettingTable[static_cast<size_t>(row)];
  const uint16_t n = number16(value);
  // The signed view makes 32768 to 65535 negative for busywait and height: busywait=40000 gives 2,
  // and height=40000 changes nothing.
  const int16_t sn = static_cast<int16_t>(n);
  switch (r.code) {
    case kSpeed: set_speed(value_text, value); return;
    case kRsmode: set_rsmode(value); return;
    case kTxterm:
    case kRxterm: {
      const std::string v = upper(value);
      uint16_t t = 0;
      // CR adds 1 and LF adds 2, matching the LineEnd values, so both words together give kEndCrLf
      // in either order.
      if (v.find("CR") != std::string::npos) t += 1;
      if (v.find("LF") != std::string::npos) t += 2;
      if (t == 0) t = r.code == kTxterm ? kEndCr : kEndCrLf;
      s.*r.number = t;
      return;
    }
    case kBusywait: s.busywait = sn < 2 ? 2 : n; return;
    case kHeight:
      if (sn > 0) s.height = n;
      return;
    case kLowvideo:
    case kHighvideo:
    case kScrlvideo:
      // Larger values do not fit three bits and are ignored, as is -1, which wraps to 65535.
      // Colour 3 turns 0xA1 into 0x01 | 0x60 = 0x61.
      if (n <= 7) {
        uint16_t& a = s.*r.number;
        a = static_cast<uint16_t>((a & ~kColourBits) | (n << 5));
      }
      return;
    case kSpcchr:
      s.spcchr = value.empty() ? 0
                               : static_cast<uint16_t>(static_cast<uint8_t>(value[0]) |
                                                       (value.size() > 1 ? static_cast<uint8_t>(value[1]) << 8 : 0));
      return;
    case kEscKey:
      // The mask turns A or a into 1, as the CTRL key does. A character whose low five bits are 0,
      // such as @, clears both esc and esc_flag.
      s.esc = value.empty() ? 0 : static_cast<uint16_t>(static_cast<uint8_t>(value[0]) & 0x1F);
      s.esc_flag = s.esc != 0;
      return;
    case kLogdir: s.logdir = dir_value(value); return;
    case kDowndir: s.downdir = dir_value(value); return;
    case kLogname: p_.log.set_log_name(value); return;
    case kBchf: p_.batch.batch_path("", value); return;
    case kRecname: {
      // A.REC(B.FEE) gives the record name A.REC and the fee name B.FEE. Without a closing bracket
      // fee takes the rest; without an opening one it stays empty.
      const size_t open = value.find_first_of("([");
      const std::string record = value.substr(0, open);
      std::string fee;
      if (open != std::string::npos) {
        const size_t close = value.find_first_of(")]", open + 1);
        fee = value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
      }
      p_.access.set_record_names(record, fee);
      return;
    }
    case kLines:
      if (n == 20 || n == 25) s.lines = n;
      // The value 1 toggles between 20 and 25. Other numbers leave lines alone, yet apply_lines
      // runs in every case.
      if (n == 1) s.lines = s.lines == 25 ? 20 : 25;
      p_.menu.apply_lines();
      return;
    case kKanji:
    case kSkanji:
    case kRkanji: set_kanji(r.code, value); return;
    case kErrono: set_errono(value); return;
    case kTemp: set_temp(value); return;
    default: break;
  }
  if (r.number) {
    s.*r.number = n;
  } else if (r.text) {
    s.*r.text = cut(value, r.capacity);
  }
}

void SetCommands::set_speed(std::string_view value_text, const std::string& value) {
  p_.settings.speed = static_cast<uint32_t>(number32(value));
  p_.serial.rs_set_speed(p_.settings.speed);
  bool reliable = false;
  // The words are matched in lower case only. 9600mnp sets 9600 and marks the link reliable; a
  // later speed without such a word clears the mark.
  for (std::string_view word : {"mnp", "rel", "arq", "hst"}) {
    if (value_text.find(word) != std::string_view::npos) reliable = true;
  }
  p_.book.reliable_link = reliable ? 1 : 0;
}

void SetCommands::set_rsmode(const std::string& value) {
  std::string& mode = p_.settings.rsmode;
  const std::string v = cut(upper(value), Settings::kRsmodeLen);
  // Overlays the value position by position: E7 over N81RN gives E71RN. The length of mode never
  // changes here, which the fixed indexes below depend on.
  for (size_t i = 0; i < v.size() && i < mode.size(); ++i) mode[i] = v[i];
  // The fifth letter survives only while the second is 7: N8 over E71XS gives N81XS and then
  // N81XN.
  if (mode.size() == Settings::kRsmodeLen && mode[1] != '7') mode[4] = 'N';
  p_.serial.rs_setup();
}

void SetCommands::set_kanji(int code, const std::string& value) {
  Settings& s = p_.settings;
  const int k = kanji_code_number(upper(value));
  if (k < 0) return;
  if (code != kRkanji) s.skanji = static_cast<uint16_t>(k);
  if (code != kSkanji) {
    s.rkanji = static_cast<uint16_t>(k);
    p_.kanji.kanji_reset();
  }
}

void SetCommands::set_errono(const std::string& value) {
  Settings& s = p_.settings;
  const std::string_view v = value;
  if ((!v.empty() && is_digit(v[0])) || (v.size() > 1 && v[0] == '-' && is_digit(v[1]))) {
    s.ERRORLEVEL = number32(v);
  } else if (v.substr(0, 3) == "tem") {
    s.ERRORLEVEL = s.temp_register;
  } else if (v.substr(0, 3) == "spe") {
    s.ERRORLEVEL = s.speed;
  } else if (v.substr(0, 3) == "sec") {
    s.ERRORLEVEL = p_.access.seconds_connected();
  } else if (v.empty()) {
    s.ERRORLEVEL = 0;
  } else {
    // Other text gives its byte codes, the first one high: A is 65 and AB is 65 * 256 + 66 =
    // 16706. Bytes after the second are ignored.
    const int32_t first = static_cast<uint8_t>(v[0]);
    s.ERRORLEVEL = v.size() > 1 ? first * 256 + static_cast<uint8_t>(v[1]) : first;
  }
}

void SetCommands::set_temp(const std::string& value) {
  Settings& s = p_.settings;
  if (!value.empty() && (is_digit(value[0]) || value[0] == '-')) {
    // A typed number is narrowed to 16 bits and sign-extended, so 40000 becomes -25536, while err
    // copies all 32 bits.
    s.temp_register = static_cast<int16_t>(number16(value));
  } else if (value.substr(0, 3) == "err") {
    s.temp_register = s.ERRORLEVEL;
  }
}

void SetCommands::ssw(std::string_view args, int from_batch) {
  Settings& s = p_.settings;
  if (args.empty()) {
    list_switches();
    return;
  }
  if (args[0] == '?') {
    p_.help.help_show('B');
    return;
  }
  std::string typed, value_text, piece;
  take_field(args, &typed, &value_text, "=");
  // Only the first comma field counts, and everything except ON, in either case, means OFF, so 1
  // also switches off.
  take_field(value_text, &piece, nullptr, ",");
  const uint16_t on = upper(piece) == "ON" ? 1 : 0;
  const SwitchLookup found = find_switch(lower(typed));
  if (found.match == SwitchMatch::Unknown) return report_unknown("unknown variable : %s", typed);
  if (found.match == SwitchMatch::Ambiguous) return report_unknown("unidentical variable : %s", typed);
  const SwitchRow& row = kSwitchTable[static_cast<size_t>(found.index)];
  if (value_text.empty()) {
    if (!from_batch) {
      print_switch(found.index);
      p_.con.con_puts("\n");
    }
    return;
  }
  s.*row.word = on;
  if (row.word == &Settings::sw1) show_labels_of_sw1();
  // Sent after every change, whichever switch it was. The literals are split because \x1B0 would
  // be read as one longer hex escape.
  p_.con.con_puts(s.bsstop ? "\x1B" "0" : "\x1B" "1");
  // Both tests see the new value: switching novice off suppresses this very listing, and switching
  // usrset on already records itself as a user variable.
  if (!from_batch && s.novice) list_switches();
  if (s.usrset) assign_user_variable(format("%s=%s", typed.c_str(), on_off(on)));
}

// The label line changes hands at once: the program's labels are drawn, or
// MS-DOS draws its own (not while the menu window covers the screen).
void SetCommands::show_labels_of_sw1() {
  if (p_.settings.sw1) {
    p_.m.work.fkey_line = 0;
    p_.fkeys.fkey_draw_labels();
  } else if (!p_.menu.window_shown()) {
    p_.m.work.fkey_line = 1;
  }
}

void SetCommands::report_unknown(const char* f, std::string_view name) {
  p_.con.con_puts(format(f, std::string(name).c_str()));
  if (p_.batch.batch_running) {
    p_.batch.batch_error_report(p_.texts.tr("ERROR in"));
  } else {
    p_.con.con_puts("\n");
  }
}

void SetCommands::xset(std::string_view args) {
  if (!args.empty() && args[0] == '#') {
    // The first field, the # itself, is dropped and the rest kept for later calls: #,lag,tab
    // stores lag,tab.
    take_field(args, nullptr, &xset_names_, ",");
    return;
  }
  // Works on copies, so the stored list survives. With lag,tab stored, 5,8 sets lag=5 and tab=8,
  // while ,8 leaves lag alone.
  std::string names = xset_names_, values(args), name, value;
  while (!names.empty()) {
    take_field(names, &name, &names, ",");
    take_field_raw(values, &value, &values, ",");
    // The 1 marks a batch call and keeps novice from listing all settings after each assignment.
    if (!value.empty()) set(format("%s=%s", name.c_str(), value.c_str()), 1);
  }
}

bool SetCommands::more_prompt() {
  p_.con.con_puts(p_.texts.tr("More ? "));
  const int key = p_.con.con_getkey();
  p_.con.con_puts("\r");
  // ESC at the pause of a listing that a batch asked for stops the batch too,
  // as ESC does in every other wait of a batch (a loop could not be left).
  if (key == 0x1B && p_.batch.current_line >= 0) p_.batch.batch_abort = true;
  switch (key) {
    case 'n': case 'N': case 0xD0: case 'q': case 'Q': case 0xC0: case 0x1B: return false;
    default: return true;
  }
}

void SetCommands::list_settings() {
  print_settings_first_page();
  if (more_prompt()) print_settings_second_page();
}

void SetCommands::print_settings_first_page() {
  const Settings& s = p_.settings;
  std::string wc, cc;
  show_codes(wc, s.waitchar);
  show_codes(cc, s.clrchar);
  const std::string bchfile = p_.batch.batch_path("");
  // Fields are 20 or 40 columns wide, so the rows fill 80 columns and need no newline before the
  // last. The precisions .6 and .26 cut long values to keep this.
  p_.con.con_puts(format("speed     = %-8ursmode    = %-8.6srxterm    = %-8.6stxterm    = %-8.6s",
                           s.speed, s.rsmode.c_str(), line_end_name(s.rxterm), line_end_name(s.txterm)));
  p_.con.con_puts(format("initcmd   = %-28.26smodemcmd  = %-28.26srelcmd    = %-28.26s"
                           "unrelcmd  = %-28.26sdialcmd   = %-28.26s",
                           s.initcmd.c_str(), s.modemcmd.c_str(), s.relccmd.c_str(), s.unrelcmd.c_str(),
                           s.dialcmd.c_str()));
  p_.con.con_puts(format("editor    = %-28.26sqxdir     = %-28.26sdowndir   = %-28.26s",
                           s.editot.c_str(), p_.state.program_dir.c_str(), s.downdir.c_str()));
  p_.con.con_puts(format("logdir    = %-28.26slogname   = %-28.26sbchfile   = %-28.26srecname   = %-28.26s",
                           s.logdir.c_str(), s.logname.c_str(), bchfile.c_str(), s.recname.c_str()));
  p_.con.con_puts(format("flying    = %-8utab       = %-8ulndelay   = %-8uwaitchar  = %-8.6s", s.flying,
                           s.tab, s.lndelay, wc.c_str()));
  p_.con.con_puts(format("busywait  = %-8umaxdial   = %-8unocarrier = %-8uresend    = %-8u", s.busywait,
                           s.maxdial, s.nocarrier, s.resend));
  // Adding 0x40 reverses the mask of the esc setting: 1 shows as CTRL-A.
  p_.con.con_puts(format("lag       = %-8uclrchar   = %-8.6sesc       = CTRL-%c  jump      = '%s'\n", s.lag,
                           cc.c_str(), s.esc_flag ? s.esc + 0x40 : ' ', s.jump.c_str()));
}

void SetCommands::print_settings_second_page() {
  const Settings& s = p_.settings;
  std::string ks, ko, kn;
  show_codes(ks, s.kinsoku);
  show_codes(ko, s.kout);
  show_codes(kn, s.kin);
  const auto colour = [](uint16_t a) { return (a & kColourBits) >> 5; };
  const Vt100& vt = p_.vt;
  const CodeSet& g = p_.kanji.cs;
  p_.con.con_puts(format("xfl       = %-8ucdlost    = %-8uxscript   = %-8uheight    = %-8u\n", s.xfl, s.cdlost,
                           s.xscript, s.height));
  p_.con.con_puts(format("lowvideo  = %-8dhighvideo = %-8dscrlvideo = %-8dlines     = %d\n", colour(s.lowvideo),
                           colour(s.highvideo), colour(s.scrlvideo), s.lines));
  p_.con.con_puts(format("atwait    = %-8ukinsoku   = %s\n", s.atwait, ks.c_str()));
  p_.con.con_puts(format("bksla     = %-8dboxtype   = %-8dscr range = %2d - %2d fep_type  = %d\nkin       = %-8s",
                           s.bksla, s.boxtype, vt.top_margin, vt.bottom_margin, p_.fep.type(), kn.c_str()));
  p_.con.con_puts(format("kout      = %-8sskanji    = %-8srkanji    = %s\n", ko.c_str(),
                           std::string(kanji_code_name(s.skanji)).c_str(),
                           std::string(kanji_code_name(s.rkanji)).c_str()));
  std::string gline;
  for (int i = 0; i < 4; ++i) {
    const std::string set(kCharsetNames[static_cast<size_t>(g.g[i])]);
    const std::string invoke(kInvokeNames[static_cast<size_t>(g.send[i])]);
    gline += format("G%d   = %5s %-7s", i, set.c_str(), invoke.c_str());
  }
  p_.con.con_puts(gline + "\n");
  p_.con.con_puts(format("GL,GR     = G%d,G%d    \n", g.gl, g.gr));
}

void SetCommands::print_switch(int row) {
  const SwitchRow& r = kSwitchTable[static_cast<size_t>(row)];
  p_.con.con_puts(format("%-10s= %-8s", std::string(r.name).c_str(), on_off(p_.settings.*r.word)));
}

void SetCommands::list_switches() {
  for (size_t i = 0; i < kSwitchTable.size(); ++i) {
    print_switch(static_cast<int>(i));
    // With 47 switches the prompt comes once, after the fortieth.
    if ((i + 1) % kSwitchesPerPage == 0 && !more_prompt()) return;
  }
  p_.con.con_puts("\n");
}

void cmd_set(Program& p, std::string& args, int from_batch) { p.set_commands.set(args, from_batch); }
void cmd_ssw(Program& p, std::string& args, int from_batch) { p.set_commands.ssw(args, from_batch); }
void cmd_xset(Program& p, std::string& args, int) { p.set_commands.xset(args); }

}  // namespace tw
