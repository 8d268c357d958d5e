// With the vt102 switch on: the sequences a VT102 takes otherwise than the
// PC-9801 emulator or beyond it (device attributes, origin mode, tab stops,
// insert and newline modes, erasing and cursor moves with a pending wrap,
// the full cursor save, DECALN, SGR with bold, the ends of each rendition
// and extended colours). Everything else goes to the other handlers.
#include <algorithm>
#include <cstdio>

#include "core/program.h"
#include "display/vt100.h"

namespace tw {

namespace {

constexpr uint8_t kVLine = 0x10, kUnderline = 0x08, kBlink = 0x02, kReverse = 0x04;
constexpr uint8_t kVisible = 0x01, kColour = 0xE0;

int at_least_1(int n) { return n < 1 ? 1 : n; }

// The attribute byte's colour bits (blue 0x20, red 0x40, green 0x80) nearest
// to a colour: each of red, green and blue on or off.
uint8_t colour_bits(bool r, bool g, bool b) {
  return static_cast<uint8_t>((r ? 0x40 : 0) | (g ? 0x80 : 0) | (b ? 0x20 : 0));
}

uint8_t nearest_bits(const Vt100::Colour& c) {
  if (c.kind == Vt100::Colour::kRgb) return colour_bits(c.r >= 0x80, c.g >= 0x80, c.b >= 0x80);
  const int i = c.index;
  if (i < 16) return colour_bits(i & 1, i & 2, i & 4);  // 8-15: the bright forms
  if (i < 232) {                                        // the 6x6x6 cube
    const int n = i - 16;
    return colour_bits(n / 36 >= 3, n / 6 % 6 >= 3, n % 6 >= 3);
  }
  const bool light = i >= 244;  // the grey ramp
  return colour_bits(light, light, light);
}

// DECREQTPARM's code of a line speed.
int speed_code(uint32_t bps) {
  struct Step {
    uint32_t bps;
    int code;
  };
  static constexpr Step kSteps[] = {{50, 0},    {75, 8},    {110, 16},   {134, 24},  {150, 32},
                                    {200, 40},  {300, 48},  {600, 56},   {1200, 64}, {1800, 72},
                                    {2000, 80}, {2400, 88}, {3600, 96},  {4800, 104}, {9600, 112},
                                    {19200, 120}, {38400, 128}};
  int code = 0;
  for (const Step& s : kSteps)
    if (bps >= s.bps) code = s.code;
  return code;
}

}  // namespace

void Vt100::vt102_reset() {
  modes = Modes{};
  p_.m.crt.reverse_screen = false;
}

int Vt100::cursor_column() const { return std::min(p_.con.con_where_x(), kCols); }

bool Vt100::wrap_pending() const { return p_.con.con_where_x() > kCols; }

int Vt100::next_tab_stop(int x) const {
  for (int c = x + 1; c < kCols; ++c)
    if (modes.tab_stop[c - 1]) return c;
  return kCols;
}

Vt100::Vt102 Vt100::vt102_handler(esc::Kind kind, const Values& v) {
  const auto ch = [&](int i) { return static_cast<uint8_t>(v.v[i]); };
  switch (kind) {
    case esc::kEscChar: return vt102_esc_char(ch(0));
    case esc::kEscTwo: return vt102_esc_two(ch(0), ch(1));
    case esc::kCsiNumbers:
      if (ch(v.count - 1) != 'm') return Vt102::kNotMine;
      vt102_sgr_text();
      return Vt102::kAccepted;
    case esc::kCsiTwo: return vt102_csi_two(v.v[0], v.v[1], ch(2));
    case esc::kCsiOne: return vt102_csi_one(v.v[0], ch(1));
    case esc::kCsiBare:
      switch (ch(0)) {
        case 'H': vt102_home(); return Vt102::kAccepted;
        case 'r': return vt102_csi_two(0, 0, 'r');
        case 's': vt102_save_cursor(); return Vt102::kAccepted;
        case 'u': vt102_restore_cursor(); return Vt102::kAccepted;
        default: return Vt102::kNotMine;
      }
    case esc::kPrivate:
    case esc::kPrivateList: return vt102_private(v.v[0], ch(1));
    default: return Vt102::kNotMine;
  }
}

Vt100::Vt102 Vt100::vt102_esc_char(uint8_t c) {
  switch (c) {
    case 'Z': vt102_reply_attributes(); return Vt102::kAccepted;
    case 'H': modes.tab_stop[cursor_column() - 1] = true; return Vt102::kAccepted;
    case '7': vt102_save_cursor(); return Vt102::kAccepted;
    case '8': vt102_restore_cursor(); return Vt102::kAccepted;
    case 'c': vt102_full_reset(); return Vt102::kAccepted;
    // ESC * F and ESC + F designate G2 and G3 (ESC and two characters).
    case '*':
    case '+': return Vt102::kDeclined;
    default: return Vt102::kNotMine;
  }
}

Vt100::Vt102 Vt100::vt102_esc_two(uint8_t c1, uint8_t c2) {
  if (c1 != '#') return Vt102::kNotMine;
  if (c2 == '8') {
    vt102_alignment();
    return Vt102::kAccepted;
  }
  // Double-height and double-width rows are drawn single width.
  return c2 >= '3' && c2 <= '6' ? Vt102::kAccepted : Vt102::kNotMine;
}

Vt100::Vt102 Vt100::vt102_csi_one(int n, uint8_t final) {
  const int x = cursor_column(), y = p_.con.con_where_y();
  switch (final) {
    case 'm': vt102_sgr_text(); return Vt102::kAccepted;
    case 'c':
      if (n != 0) return Vt102::kNotMine;
      vt102_reply_attributes();
      return Vt102::kAccepted;
    case 'x':
      if (n > 1) return Vt102::kNotMine;
      vt102_reply_parameters(n);
      return Vt102::kAccepted;
    case 'X':
      vt_fill_cells(kBlankAttr, x, y, std::min(at_least_1(n), kCols + 1 - x));
      p_.con.con_goto(x, y);
      return Vt102::kAccepted;
    case 'g':
      // Other numbers are taken without effect, as the VT102 takes them.
      if (n == 0) modes.tab_stop[x - 1] = false;
      if (n == 3) modes.tab_stop.fill(false);
      return Vt102::kAccepted;
    case 'h':
    case 'l':
      if (n == 4)
        modes.insert = final == 'h';
      else if (n == 20)
        modes.newline = final == 'h';
      else
        return Vt102::kNotMine;
      return Vt102::kAccepted;
    default: return vt102_cursor(n, final);
  }
}

// Cursor moves, erasing, editing and the position report from the column a
// VT102 has the cursor in; each ends a pending wrap.
Vt100::Vt102 Vt100::vt102_cursor(int n, uint8_t final) {
  Console& con = p_.con;
  const int x = cursor_column(), y = con.con_where_y();
  const bool inside = y >= top_margin && y <= bottom_margin;
  switch (final) {
    case 'A': con.con_goto(x, std::max(y - at_least_1(n), y >= top_margin ? top_margin : 1)); break;
    case 'B': con.con_goto(x, std::min(y + at_least_1(n), y <= bottom_margin ? bottom_margin : lines() - 1)); break;
    case 'C': con.con_goto(std::min(x + at_least_1(n), kCols), y); break;
    case 'D': con.con_goto(std::max(x - at_least_1(n), 1), y); break;
    case 'H': vt102_goto(1, at_least_1(n)); break;
    case 'J':
      if (n > 2) return Vt102::kNotMine;
      vt102_erase_display(n);
      break;
    case 'K':
      if (n > 2) return Vt102::kNotMine;
      if (n == 0) vt_fill_cells(kBlankAttr, x, y, kCols + 1 - x);
      if (n == 1) vt_fill_cells(kBlankAttr, 1, y, x);
      if (n == 2) vt_fill_cells(kBlankAttr, 1, y, kCols);
      con.con_goto(x, y);
      break;
    case '@':
    case 'P':
      if (final == '@')
        vt_shift_cells(x, y, x + at_least_1(n));
      else
        vt_shift_cells(x + at_least_1(n), y, x);
      con.con_goto(x, y);
      break;
    // Outside the scroll region lines are neither inserted nor deleted.
    case 'L':
      if (inside) insert_lines(n);
      break;
    case 'M':
      if (inside) delete_lines(n);
      break;
    case 'n': {
      if (n != 6) return Vt102::kNotMine;
      char buf[24];
      std::snprintf(buf, sizeof buf, "\x1B[%d;%dR", modes.origin ? y - top_margin + 1 : y, x);
      reply(buf);
      break;
    }
    default: return Vt102::kNotMine;
  }
  return Vt102::kAccepted;
}

Vt100::Vt102 Vt100::vt102_csi_two(int p1, int p2, uint8_t final) {
  switch (final) {
    case 'H':
    case 'f': vt102_goto(p2, p1); return Vt102::kAccepted;
    case 'r': {
      const int top = p1 == 0 ? 1 : p1;
      const int bottom = (p2 == 0 || p2 > lines() - 1) ? lines() - 1 : p2;
      if (bottom > top) {
        top_margin = top, bottom_margin = bottom;
        vt102_home();
      }
      return Vt102::kAccepted;
    }
    default: return Vt102::kNotMine;
  }
}

Vt100::Vt102 Vt100::vt102_private(int n, uint8_t letter) {
  if (letter != 'h' && letter != 'l') return Vt102::kNotMine;
  const bool on = letter == 'h';
  switch (n) {
    case 3:  // DECCOLM: the width stays 80
      blank_rows(1, lines() - 1);
      top_margin = 1, bottom_margin = lines() - 1;
      vt102_home();
      return Vt102::kAccepted;
    case 6:
      p_.settings.origin = on;
      modes.origin = on;
      vt102_home();
      return Vt102::kAccepted;
    case 5:  // DECSCNM: the picture drawn in reverse video
      p_.settings.reverse = on;
      p_.m.crt.reverse_screen = on;
      return Vt102::kAccepted;
    case 2004: modes.bracketed_paste = on; return Vt102::kAccepted;
    default: return Vt102::kNotMine;
  }
}

// Column x, row y counted from the top margin in origin mode (and kept
// inside the region), else from the top of the screen.
void Vt100::vt102_goto(int x, int y) {
  const int row = modes.origin ? std::clamp(y + top_margin - 1, top_margin, bottom_margin)
                               : std::clamp(y, 1, lines() - 1);
  p_.con.con_goto(std::clamp(x, 1, kCols), row);
}

void Vt100::vt102_home() { vt102_goto(1, 1); }

// As the VT102 erases: the cursor stays where it is.
void Vt100::vt102_erase_display(int n) {
  const int x = cursor_column(), y = p_.con.con_where_y();
  if (n == 0) {
    vt_fill_cells(kBlankAttr, x, y, kCols + 1 - x);
    blank_rows(y + 1, lines() - 1);
  } else if (n == 1) {
    vt_fill_cells(kBlankAttr, 1, 1, (y - 1) * kCols + x);
  } else {
    blank_rows(1, lines() - 1);
  }
  p_.con.con_goto(x, y);
}

void Vt100::vt102_reply_attributes() { reply("\x1B[?6c"); }

// Solicited (2) or unsolicited (3) parameters: no parity, 8 bits, the line's
// speed both ways, clock multiplier 1, no flags.
void Vt100::vt102_reply_parameters(int n) {
  const int speed = speed_code(p_.settings.speed);
  char buf[48];
  std::snprintf(buf, sizeof buf, "\x1B[%d;1;1;%d;%d;1;0x", n + 2, speed, speed);
  reply(buf);
}

void Vt100::vt102_save_cursor() {
  const CodeSet& cs = p_.kanji.cs;
  saved = {cursor_column(), p_.con.con_where_y(), attr, wrap_pending(), modes.origin,
           rendition, cs.g, cs.gl, cs.gr};
}

void Vt100::vt102_restore_cursor() {
  Console& con = p_.con;
  con.con_goto(saved.x, saved.y);
  // The console's own column 81 is column 80 with the wrap pending.
  if (saved.pending_wrap && saved.x == kCols) p_.m.work.cursor_col = kCols;
  attr = saved.attr;
  rendition = saved.rendition;
  con.con_set_attr(attr);
  p_.m.work.display_ext = rendition_entry();
  CodeSet& cs = p_.kanji.cs;
  cs.g = saved.g;
  cs.gl = saved.gl;
  cs.gr = saved.gr;
  modes.origin = saved.origin;
  p_.settings.origin = saved.origin;
}

// DECALN: the screen filled with E, the margins reset, the cursor home.
void Vt100::vt102_alignment() {
  TextVram& v = p_.m.vram;
  for (int row = 0; row < lines() - 1; ++row) {
    for (int col = 0; col < kCols; ++col) {
      v.ch(0, row, col) = 'E';
      v.at(0, row, col) = TextVram::kPlainAttr;
    }
  }
  top_margin = 1, bottom_margin = lines() - 1;
  modes.origin = false;
  vt102_home();
}

// RIS: modes, tab stops, margins, rendition and character sets as at
// power-up, the screen cleared.
void Vt100::vt102_full_reset() {
  vt102_reset();
  top_margin = 1, bottom_margin = lines() - 1;
  attr = TextVram::kPlainAttr;
  rendition = {};
  saved = {};
  p_.kanji.cs.reset();
  Settings& s = p_.settings;
  s.keypad = s.cursor = 0;
  s.origin = 0;
  p_.con.con_set_attr(attr);
  p_.m.work.display_ext = 0;
  p_.m.crt.reverse_screen = false;
  p_.con.con_clear_window();
}

bool Vt100::plain_parameters() const {
  if (seq_.empty() || seq_[0] != '[') return false;
  size_t i = 1;
  if (i < seq_.size() && seq_[i] == '?') ++i;
  for (; i < seq_.size(); ++i) {
    const char c = seq_[i];
    if (!(c >= '0' && c <= '9') && c != ';' && c != ':') return false;
  }
  return true;
}

// An extended colour at v[i] (38 or 48): 5;n or 2;r;g;b after it, read no
// further than end. Returns the index of the last value it took; an
// incomplete one takes every value up to end.
size_t Vt100::vt102_colour(const std::array<int, kSgrValues>& v, size_t end, size_t i, Colour& out) {
  const auto byte = [](int x) { return static_cast<uint8_t>(std::clamp(x, 0, 255)); };
  if (i + 2 < end && v[i + 1] == 5) {
    out = {Colour::kIndexed, byte(v[i + 2])};
    return i + 2;
  }
  if (i + 4 < end && v[i + 1] == 2) {
    out = {Colour::kRgb, 0, byte(v[i + 2]), byte(v[i + 3]), byte(v[i + 4])};
    return i + 4;
  }
  return end - 1;
}

// The numbers between '[' (and a '?') and the final byte; sub[i]: v[i] came
// after a ':'.
size_t Vt100::parameter_values(std::array<int, kSgrValues>& v, std::array<bool, kSgrValues>& sub) const {
  size_t n = 0;
  int value = 0;
  bool after_colon = false;
  for (size_t i = seq_.size() > 1 && seq_[1] == '?' ? 2 : 1; i < seq_.size(); ++i) {
    const char c = seq_[i];
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 65535);
      continue;
    }
    if (n < v.size()) v[n] = value, sub[n] = after_colon, ++n;
    value = 0;
    after_colon = c == ':';
  }
  return n;
}

// A parameter list the patterns could not take, at its final byte: an SGR,
// or modes set or reset one by one.
void Vt100::vt102_params_final() {
  const uint8_t final = static_cast<uint8_t>(seq_.back());
  const bool priv = seq_.size() > 1 && seq_[1] == '?';
  if (!priv && final == 'm') {
    vt102_sgr_text();
  } else if (final == 'h' || final == 'l') {
    std::array<int, kSgrValues> v{};
    std::array<bool, kSgrValues> sub{};
    const size_t n = parameter_values(v, sub);
    for (size_t i = 0; i < n; ++i) {
      if (!priv)
        vt102_csi_one(v[i], final);
      else if (vt102_private(v[i], final) == Vt102::kNotMine)
        private_mode(v[i], final);
    }
  } else if (p_.settings.quietesc) {
    quiet_end();
    return;
  } else {
    show_unrecognised();
    return;
  }
  esc_reset();
  send_pending_reply();
}

void Vt100::vt102_sgr_text() {
  std::array<int, kSgrValues> v{};
  std::array<bool, kSgrValues> sub{};
  const size_t n = parameter_values(v, sub);
  if (!p_.settings.vt100) {
    attr = TextVram::kPlainAttr;
    rendition = {};
  }
  for (size_t i = 0; i < n; ++i) {
    const int k = v[i];
    if (k != 38 && k != 48) {
      vt102_sgr(k);
      continue;
    }
    Colour& target = k == 38 ? rendition.fg : rendition.bg;
    size_t end = i + 1;  // the colon form's group ends at the next ';'
    while (end < n && sub[end]) ++end;
    if (end == i + 1) {
      i = vt102_colour(v, n, i, target);
    } else {
      // 38:2:cs:r:g:b: the colour space is passed over.
      const bool space = end - i == 6 && v[i + 1] == 2;
      if (space) v[i + 2] = 2;
      vt102_colour(v, end, space ? i + 1 : i, target);
      i = end - 1;
    }
  }
  vt102_set_pen();
}

void Vt100::vt102_set_pen() {
  attr = vt102_attr_byte();
  p_.con.con_set_attr(attr);
  p_.m.work.display_ext = rendition_entry();
}

uint8_t Vt100::rendition_entry() {
  if (rendition == Rendition{}) return 0;
  std::array<ExtRendition, TextVram::kExtEntries>& table = p_.m.vram.ext;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 1; i < TextVram::kExtEntries; ++i)
      if (table[i] == rendition) return static_cast<uint8_t>(i);
    for (int i = 1; i < TextVram::kExtEntries; ++i) {
      if (table[i] == Rendition{}) {
        table[i] = rendition;
        return static_cast<uint8_t>(i);
      }
    }
    collect_renditions();
  }
  return 0;
}

// Entries no cell of the screen (both pages, the alternate screen) nor the
// saved cursor uses any more are free again.
void Vt100::collect_renditions() {
  std::array<bool, TextVram::kExtEntries> used{};
  for (const uint16_t w : p_.m.vram.atr) used[w >> 8] = true;
  if (alt_) {
    for (size_t i = kAltScreenWords / 2; i < alt_->size(); ++i) used[(*alt_)[i] >> 8] = true;
  }
  std::array<ExtRendition, TextVram::kExtEntries>& table = p_.m.vram.ext;
  for (int i = 1; i < TextVram::kExtEntries; ++i)
    if (!used[i] && !(table[i] == saved.rendition)) table[i] = Rendition{};
}

void Vt100::vt102_sgr(int n) {
  Rendition& r = rendition;
  const auto indexed = [](int i) { return Colour{Colour::kIndexed, static_cast<uint8_t>(i)}; };
  if (n == 0) {
    attr = TextVram::kPlainAttr;
    r = {};
  } else if (n == 1) {
    r.bold = true;
  } else if (n == 2) {
    attr |= kVLine;
  } else if (n == 4) {
    attr |= kUnderline;
  } else if (n == 5) {
    attr |= kBlink;
  } else if (n == 7) {
    r.reverse = true;
  } else if (n == 8) {
    attr &= ~kVisible;
  } else if (n == 22) {
    r.bold = false;
    attr &= ~kVLine;
  } else if (n == 24) {
    attr &= ~kUnderline;
  } else if (n == 25) {
    attr &= ~kBlink;
  } else if (n == 27) {
    r.reverse = false;
  } else if (n == 28) {
    attr |= kVisible;
  } else if ((n >= 17 && n <= 21) || n == 23) {
    static constexpr uint8_t kPc9801Colours[] = {1, 4, 5, 2, 3, 0, 7};  // red blue magenta green yellow - white
    r.fg = indexed(kPc9801Colours[n - 17]);
  } else if (n >= 30 && n <= 37) {
    r.fg = indexed(n - 30);
  } else if (n == 39) {
    r.fg = {};
  } else if (n >= 40 && n <= 47) {
    r.bg = indexed(n - 40);
  } else if (n == 49) {
    r.bg = {};
  } else if (n >= 90 && n <= 97) {
    r.fg = indexed(n - 90 + 8);
  } else if (n >= 100 && n <= 107) {
    r.bg = indexed(n - 100 + 8);
  } else {
    unrecognised_.count(seq_);
  }
}

// What the attribute byte can show of the rendition: one colour and
// reverse; a background colour is shown as reverse video in that colour.
uint8_t Vt100::vt102_attr_byte() const {
  const Rendition& r = rendition;
  uint8_t a = attr & ~(kColour | kReverse);
  if (r.bg.kind != Colour::kDefault) return a | nearest_bits(r.bg) | (r.reverse ? 0 : kReverse);
  const uint8_t colour = r.fg.kind == Colour::kDefault ? kColour : nearest_bits(r.fg);
  return a | colour | (r.reverse ? kReverse : 0);
}

}  // namespace tw
