// Runs the emulator scripts of tests/display/scripts: each file is one test,
// a list of lines such as
//   set rkanji JIS            a setting or switch (switches take on/off)
//   send "\e[2;3Hx"           bytes from the host (UTF-8 text arrives as Shift-JIS)
//   row 2 "  x"               screen row 2 as text, trailing blanks cut
//   sjisrow 2 "\x86\xA2"      screen row 2 as the console reads it back (Shift-JIS)
//   cursor 2 4                cursor at row 2, column 4
//   attr 2 3 E5               attribute byte of row 2, column 3
//   cell 2 3 0095             character word of row 2, column 3
//   reply "\e[0n"             what went to the host (the emulator's replies) since the last reply
//   listed "[?1;" 1           the unrecognised list holds the text with that count
//   margins 1 24              the scroll margins
//   sets ASCII KANA KANA KANJI   what G0..G3 hold;  gl 0 / gr 1: the sets in GL, GR
//   invoke GL LS1 UNUSE UNUSE    the send invocations of G0..G3
//   setting keypad on         a switch or number as the emulator left it
//   pen "bold fg=i5 bg=-"     the emulator's rendition (vt102): bold, reverse, colours
//                             (- default, iN indexed, r,g,b direct)
//   cellpen 2 3 "fg=i5 bg=-"  the same of the cell at row 2, column 3
//   reversescreen on          the picture is drawn in reverse video (DECSCNM)
//   each vt102                the script runs twice, with the switch off and on;
//   on: <line>, off: <line>   a line only for the run with it on (off)
// Lines starting with # are comments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/host_feed.h"
#include "platform/encoding.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> script_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(TW_SOURCE_DIR) / "tests/display/scripts"))
    if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A quoted argument: UTF-8 text becomes Shift-JIS unless raw; escapes \e \r
// \n \t \b \\ \" \xHH give single bytes.
bool parse_quoted(std::istream& in, std::string& out, bool to_sjis) {
  in >> std::ws;
  if (in.get() != '"') return false;
  std::string text;
  auto flush = [&] {
    out += to_sjis ? sjis(text) : text;
    text.clear();
  };
  for (int ch; (ch = in.get()) != EOF;) {
    if (ch == '"') {
      flush();
      return true;
    }
    if (ch != '\\') {
      text.push_back(static_cast<char>(ch));
      continue;
    }
    flush();
    const int e = in.get();
    switch (e) {
      case 'e': out.push_back('\x1B'); break;
      case 'r': out.push_back('\r'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'b': out.push_back('\b'); break;
      case 'x': {
        char hex[3] = {static_cast<char>(in.get()), static_cast<char>(in.get()), 0};
        out.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
        break;
      }
      default: out.push_back(static_cast<char>(e)); break;
    }
  }
  return false;
}

class ScriptRun {
 public:
  explicit ScriptRun(std::string name, std::string each = {}, bool on = false)
      : name_(std::move(name)), each_(std::move(each)), on_(on) {}

  // The switch an "each" line names, or "".
  static std::string each_switch(const std::string& name) {
    std::ifstream f(fs::path(TW_SOURCE_DIR) / "tests/display/scripts" / (name + ".txt"));
    for (std::string line; std::getline(f, line);) {
      std::istringstream in(line);
      std::string cmd, sw;
      if (in >> cmd >> sw && cmd == "each") return sw;
    }
    return {};
  }

  void run() {
    std::ifstream f(fs::path(TW_SOURCE_DIR) / "tests/display/scripts" / (name_ + ".txt"));
    ASSERT_TRUE(f) << name_;
    std::string line;
    for (int n = 1; std::getline(f, line); ++n) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string cmd;
      in >> cmd;
      if (cmd == "on:" || cmd == "off:") {
        if ((cmd == "on:") != on_) continue;
        in >> cmd;
      }
      if (cmd.empty()) continue;
      where_ = name_ + ".txt:" + std::to_string(n) + ": " + line;
      if (!each_.empty()) where_ += each_ + (on_ ? " on" : " off");
      if (cmd == "each") {
        set(each_, on_ ? "on" : "off");
        continue;
      }
      command(cmd, in);
    }
  }

 private:
  Program& p() { return r_.p; }

  void command(const std::string& cmd, std::istream& in) {
    SCOPED_TRACE(where_);
    std::string s;
    int a = 0, b = 0;
    if (cmd == "send") {
      ASSERT_TRUE(parse_quoted(in, s, true));
      feed_.send(s);
    } else if (cmd == "set") {
      std::string name, value;
      in >> name >> std::ws;
      if (in.peek() == '"')
        ASSERT_TRUE(parse_quoted(in, value, false));
      else
        in >> value;
      set(name, value);
    } else if (cmd == "row") {
      in >> a;
      ASSERT_TRUE(parse_quoted(in, s, false));
      EXPECT_EQ(screen_row(r_.m.vram, a - 1), s);
    } else if (cmd == "sjisrow") {
      in >> a;
      ASSERT_TRUE(parse_quoted(in, s, true));
      EXPECT_EQ(p().con.vram_read_row(a - 1), s);
    } else if (cmd == "cursor") {
      in >> a >> b;
      EXPECT_EQ(p().con.con_where_y(), a) << "row";
      EXPECT_EQ(p().con.con_where_x(), b) << "column";
    } else if (cmd == "attr" || cmd == "cell") {
      std::string hex;
      in >> a >> b >> hex;
      const int want = std::stoi(hex, nullptr, 16);
      const TextVram& v = r_.m.vram;
      // The attribute byte; the word's high byte is the cell's pen (cellpen).
      EXPECT_EQ(cmd == "attr" ? v.at(0, a - 1, b - 1) & 0xFF : v.ch(0, a - 1, b - 1), want) << cmd;
    } else if (cmd == "reply") {
      ASSERT_TRUE(parse_quoted(in, s, false));
      EXPECT_EQ(r_.line, s);
      r_.line.clear();
    } else if (cmd == "listed") {
      ASSERT_TRUE(parse_quoted(in, s, false));
      in >> a;
      EXPECT_EQ(listed_count(s), a) << "unrecognised list entry";
    } else if (cmd == "margins") {
      in >> a >> b;
      EXPECT_EQ(p().vt.top_margin, a);
      EXPECT_EQ(p().vt.bottom_margin, b);
    } else if (cmd == "sets" || cmd == "invoke") {
      std::string want, got;
      for (int g = 0; g < 4; ++g) {
        in >> s;
        want += s + " ";
        const CodeSet& cs = p().kanji.cs;
        got += std::string(cmd == "sets" ? kCharsetNames[static_cast<int>(cs.g[g])]
                                         : kInvokeNames[static_cast<int>(cs.send[g])]) + " ";
      }
      EXPECT_EQ(got, want);
    } else if (cmd == "gl" || cmd == "gr") {
      in >> a;
      EXPECT_EQ(cmd == "gl" ? p().kanji.cs.gl : p().kanji.cs.gr, a);
    } else if (cmd == "pen") {
      ASSERT_TRUE(parse_quoted(in, s, false));
      EXPECT_EQ(pen_text(p().vt.rendition), s);
    } else if (cmd == "reversescreen") {
      in >> s;
      EXPECT_EQ(p().m.crt.reverse_screen, s == "on");
    } else if (cmd == "cellpen") {
      in >> a >> b;
      ASSERT_TRUE(parse_quoted(in, s, false));
      const TextVram& v = r_.m.vram;
      EXPECT_EQ(pen_text(v.ext_of(v.at(0, a - 1, b - 1))), s);
    } else if (cmd == "setting") {
      std::string name, value;
      in >> name >> value;
      EXPECT_EQ(setting_text(name), value);
    } else {
      ADD_FAILURE() << "unknown script command";
    }
  }

  static std::string pen_text(const Vt100::Rendition& r) {
    const auto colour = [](const Vt100::Colour& c) {
      if (c.kind == Vt100::Colour::kDefault) return std::string("-");
      if (c.kind == Vt100::Colour::kIndexed) return "i" + std::to_string(c.index);
      return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    std::string t = r.bold ? "bold " : "";
    if (r.reverse) t += "reverse ";
    return t + "fg=" + colour(r.fg) + " bg=" + colour(r.bg);
  }

  int listed_count(const std::string& text) {
    const UnrecognisedList& l = p().vt.unrecognised();
    for (int i = 0; i < l.size(); ++i)
      if (l[i].text == text) return l[i].count;
    return 0;
  }

  void set(const std::string& name, const std::string& value) {
    Settings& s = p().settings;
    for (const SwitchRow& row : kSwitchTable) {
      if (row.name == name) {
        s.*row.word = value == "on" ? 1 : 0;
        return;
      }
    }
    if (name == "speed") {  // the one wider word, not in a row of its own
      s.speed = static_cast<uint32_t>(std::stoul(value));
      return;
    }
    for (const SettingRow& row : kSettingTable) {
      if (row.name != name) continue;
      if (row.text) {
        s.*row.text = value;
      } else if (row.kind == SettingKind::CodeName) {
        s.*row.number = static_cast<uint16_t>(kanji_code_number(value));
        if (name == "rkanji") p().kanji.kanji_reset();
      } else {
        s.*row.number = static_cast<uint16_t>(std::stoi(value, nullptr, 0));
      }
      return;
    }
    ADD_FAILURE() << "unknown setting " << name;
  }

  std::string setting_text(const std::string& name) {
    const Settings& s = p().settings;
    for (const SwitchRow& row : kSwitchTable)
      if (row.name == name) return s.*row.word ? "on" : "off";
    for (const SettingRow& row : kSettingTable)
      if (row.name == name && row.number) return std::to_string(s.*row.number);
    return "?";
  }

  std::string name_;
  std::string each_;
  bool on_ = false;
  std::string where_;
  DisplayRig r_;
  HostFeed feed_{r_.p};
};

class EmulatorScript : public testing::TestWithParam<std::string> {};

TEST_P(EmulatorScript, ShowsWhatItSays) {
  const std::string each = ScriptRun::each_switch(GetParam());
  if (each.empty()) {
    ScriptRun(GetParam()).run();
    return;
  }
  for (const bool on : {false, true}) ScriptRun(GetParam(), each, on).run();
}

INSTANTIATE_TEST_SUITE_P(Scripts, EmulatorScript, testing::ValuesIn(script_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tw
