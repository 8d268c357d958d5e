// The command line: options, the home directory, the phone-book name and the
// scroll-back choice.
#include <array>

#include "console/sjis_text.h"
#include "core/banner.h"
#include "core/program.h"
#include "core/startup.h"
#include "platform/encoding.h"
#include "platform/home_place.h"

namespace tw {

namespace {

// The help lines of -h in the order of the options.
constexpr std::array<std::string_view, 15> kHelpLines{
    N_("-b[-][96] : スクロールバッファを指定キロバイト確保します"),
    N_("-bg[-][96]: G-VRAM bank 0 を使用します．- でグラフィック表示を消します"),
    N_("-bm[96]   : メインメモリを使用します"),
    N_("\t\t既定値は G-VRAM bank 1, 96kbytes"),
    N_("-eA:\\QX   : QXHOME ディレクトリを指定します"),
    N_("-dQX.DAT  : ＢＢＳリスト名を指定します"),
    N_("-s2400MNP : ボーレートを指定します（オプション MNP または ARQ）"),
    N_("\t\t75, 150, 300 ... 9600, 19200, 38400 / 57600, 115200, 230400 bps"),
    N_("-n        : マルチダイアルをノンストップで実行（オートパイロット）"),
    N_("-a        : オートパイロット完了後，ＭＳ−ＤＯＳに戻る"),
    N_("-a10      : 立ち上げ後 XX 分経過した時点で終了"),
    N_("-t04:00   : 指定時刻までスリープします（-a より前に記述して下さい）"),
    N_("-pmodem   : 通信回線を指定します（既定値は環境変数 QXLINE，なければ modem）"),
    N_("\t\tmodem, /dev/ttyS0, tcp:host:port, telnet:host[:port], exec:command"),
    N_("-r        : 前回の画面を復元しません（起動時に SHIFT を押すのと同じ）"),
};

constexpr std::string_view kInvalidOption = N_("'%s': 無効なオプションがあります. QX/h for help\n");
constexpr std::string_view kDirTooLong = N_("ホームディレクトリ名が長すぎます（63 文字まで）");
constexpr std::string_view kNameTooLong = N_("電話帳ファイル名が長すぎます（15 文字まで）");

bool is_separator(uint8_t b) { return b == ':' || b == '\\' || b == '/'; }

// Whether the last character (a double-byte one counting as one) is a separator.
bool ends_in_separator(std::string_view s) {
  // The scan has to run from the front, because the second byte of a Shift-JIS character may have
  // the value of a backslash. A name ending in the bytes 95 5C therefore does not end in a
  // separator. A lead byte with nothing after it counts as a single character.
  bool last_sep = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (sjis_lead(b) && i + 1 < s.size()) {
      ++i;
      last_sep = false;
    } else {
      last_sep = is_separator(b);
    }
  }
  return last_sep;
}

// At most n bytes of s, never half of a double-byte character.
std::string_view cut_sjis(std::string_view s, size_t n) {
  // With n = 15, fourteen single bytes followed by a double-byte character give 14, since 14 + 2
  // would pass the limit.
  size_t i = 0;
  while (i < s.size()) {
    const size_t len = (sjis_lead(static_cast<uint8_t>(s[i])) && i + 1 < s.size()) ? 2 : 1;
    if (i + len > n) break;
    i += len;
  }
  return s.substr(0, i);
}

// The decimal number at the start of s (a sign allowed), 0 when none; wraps as 32 bits.
int32_t leading_number(std::string_view s) {
  // The digits are summed unsigned, where overflow is defined, and the sign is applied last: "-5x"
  // gives -5, and "-" alone gives 0.
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + static_cast<uint32_t>(s[i] - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

}  // namespace

std::string Startup::help_text() const {
  std::string out;
  for (std::string_view line : kHelpLines) out += p_.texts.tr(line) + "\n";
  return out;
}

void Startup::print_plain(std::string_view sjis_text) { p_.m.host().print_plain(sjis_text); }

// Only records the code. Control comes back to the caller, which must return by itself;
// parse_command_line then sees a code of 0 or more and stops.
void Startup::end_program(int code) { p_.state.exit_code = code; }

void Startup::refuse(std::string_view utf8_message, std::string_view what) {
  print_plain("'" + std::string(what) + "': " + p_.texts.tr(utf8_message) + "\n");
  end_program(1);
}

int Startup::parse_command_line(std::vector<std::string>& args) {
  int n = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    // The long forms users of other programs type first.
    const std::string arg = args[i] == "--help" ? std::string("-h") : args[i] == "--version" ? std::string("-v") : args[i];
    if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
      apply_option(arg, n, args);
      if (p_.state.exit_code >= 0) break;
    } else {
      args[static_cast<size_t>(n++)] = arg;
    }
  }
  return n;
}

void Startup::apply_option(std::string_view arg, int nplain, const std::vector<std::string>& args) {
  std::string_view text = arg.substr(1);
  ProgramState& st = p_.state;
  while (!text.empty()) {
    const auto b = static_cast<uint8_t>(text[0]);
    const char letter = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b);
    const std::string_view rest = text.substr(1);
    switch (letter) {
      case 'n':  // the only option after which the next letter is read
        p_.settings.nostop = 1;
        text = rest;
        continue;
      case 'b':
        scroll_option(rest);
        return;
      case 'e':
        set_home_dir(rest);
        return;
      case 'd':
        phone_book_name_option(rest);
        return;
      case 's':
        p_.book.apply_speed_string(rest);
        return;
      case 'a':
        p_.settings.nostop = 1;
        st.autopilot_minutes = static_cast<int16_t>(leading_number(rest));
        return;
      case 't': {
        make_user_home();
        if (p_.state.exit_code >= 0) return;
        p_.con.con_clear_window();
        const std::vector<std::string> ids(args.begin(), args.begin() + nplain);
        if (steps.lookup_bbs_ids(ids, PhoneBook::LookupMode::CheckAndReport) != 0) {
          end_program(1);
          return;
        }
        sleep_until(rest);
        return;
      }
      case 'l':
        st.startup_entry = static_cast<int8_t>(leading_number(rest));
        return;
      case 'p':
        st.line_name = rest.empty() ? std::string("modem") : std::string(rest);
        return;
      case 'r':
        st.skip_resume = true;
        return;
      case 'h':
      case '?':
        print_plain(std::string(kBanner) + help_text());
        end_program(0);
        return;
      case 'v':
        print_plain(kBanner);
        end_program(0);
        return;
      default:
        print_plain(p_.texts.trf(kInvalidOption, {text}));
        steps.rs_close();
        end_program(0);
        return;
    }
  }
}

// A name that is too long is shortened, unlike in set_home_dir, which refuses it.
void Startup::phone_book_name_option(std::string_view name) {
  std::string_view cut = cut_sjis(name, ProgramState::kDosNameCut);
  // The dot is looked for after the first cut, so one beyond the limit does not count. A name
  // without a dot gets its own cut to leave room for the extension: HOST becomes HOST.DAT.
  if (cut.find('.') != std::string_view::npos) {
    p_.state.phone_book_name = std::string(cut);
    return;
  }
  p_.state.phone_book_name = std::string(cut_sjis(cut, ProgramState::kDosNameCutNoDot)) + ".DAT";
}

// Accepts a directory or an existing file. A path that is empty or ends in a separator is taken as
// it is; otherwise the disk decides. If the lookup finds a file, its name becomes the phone book
// and its directory the home; if not, A:\QX is taken as a directory and becomes A:\QX\.
void Startup::set_home_dir(std::string_view path) {
  std::string dir(path);
  std::string name;
  bool names_file = false;
  if (!dir.empty() && !ends_in_separator(dir)) {
    DosFind found;
    if (p_.m.files.find_first(dir, 0, found) == doserr::kOk) {
      const PathParts parts = dos_split_path(path);
      dir.assign(parts.dir);
      name.assign(parts.name);
      names_file = true;
    } else {
      dir += '\\';
    }
  }
  // A longer path would be cut into another directory: refuse it instead.
  if (dir.size() > ProgramState::kProgramDirMax) return refuse(kDirTooLong, path);
  // Only a name taken from the path is measured; in the directory case it is empty.
  if (names_file && name.size() > ProgramState::kPhoneBookNameMax) return refuse(kNameTooLong, path);
  // State changes only after both length checks, so a refused path leaves the former directory and
  // phone-book name in place.
  p_.state.program_dir = dir;
  if (names_file) p_.state.phone_book_name = name;
  // Stored as it is: a directory name may hold the "," and "+" that join_pieces would take out.
  p_.batch.vars.assign_variable("QxDir", dir);
}

void Startup::take_user_home() {
  const std::string place = user_home_place(p_.m.env);
  if (place.empty()) return;  // no HOME at all: the current directory, as MS-DOS had it
  user_home_ = place;
  set_home_dir(sjis(place));
}

void Startup::make_user_home() {
  if (user_home_.empty() || user_home_checked_ || p_.state.program_dir != sjis(user_home_)) return;
  user_home_checked_ = true;
  const InstalledFiles& from = p_.m.installed;
  std::string error;
  switch (make_home(user_home_, from, error)) {
    case HomeMade::Existed:
      return;
    case HomeMade::Made:
      home_note_ = from.samples.empty()
                       ? p_.texts.trf("ホームディレクトリ %s を作りました（見本のファイルが見つかりません）",
                                      {sjis(user_home_)})
                       : p_.texts.trf("ホームディレクトリ %s を作りました（見本: %s）",
                                      {sjis(user_home_), sjis(from.samples)});
      return;
    case HomeMade::Failed:
      print_plain("Tarnwick: " + p_.texts.trf("ホームディレクトリを作れません: %s", {sjis(error)}) + "\n");
      end_program(1);
      return;
  }
}

// The first -b wins and later ones have no effect at all. The parts are optional but their order
// is fixed: kind, sign, size. For "g-96" the kind becomes 0, graphics go off and the size is 96.
void Startup::scroll_option(std::string_view choice) {
  ProgramState& st = p_.state;
  if (st.scroll_option_taken) return;
  std::string s(choice);
  text_lower_sjis(s);
  size_t i = 0;
  if (i < s.size() && s[i] == 'g') st.scroll_kind = 0, ++i;
  else if (i < s.size() && s[i] == 'm') st.scroll_kind = 2, ++i;
  // The sign acts on the display at once, while kind and size are only stored.
  if (i < s.size() && s[i] == '+') p_.m.crt_graphics(true), ++i;
  else if (i < s.size() && s[i] == '-') p_.m.crt_graphics(false), ++i;
  // The digit test keeps the size already set when no number is given; leading_number would return
  // 0 for that.
  if (i < s.size() && s[i] >= '0' && s[i] <= '9') st.scroll_size = leading_number(std::string_view(s).substr(i));
  st.scroll_option_taken = true;
}

}  // namespace tw
