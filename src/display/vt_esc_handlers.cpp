// Handlers of the sequences ESC c and ESC c1 c2: cursor save and restore,
// keypad modes, index and reverse index, and the ISO 2022 shifts,
// announcers and designations that change the code-set state.
#include "core/program.h"
#include "display/vt100.h"

namespace tw {

namespace {

// The length is tested first, so an rsmode of fewer than two characters counts as not eight bit.
constexpr bool eight_bit_line(const Settings& s) { return s.rsmode.size() > 1 && s.rsmode[1] == '8'; }

}  // namespace

void Vt100::save_cursor() {
  saved = Saved{};
  saved.x = p_.con.con_where_x();
  saved.y = p_.con.con_where_y();
  saved.attr = attr;
}

// The attribute goes to both attr and the console, as in sgr(); set in one only, the next SGR
// would build on bits that are not the ones in use.
void Vt100::restore_cursor() {
  p_.con.con_goto(saved.x, saved.y);
  attr = saved.attr;
  p_.con.con_set_attr(attr);
}

// ESC D: on the bottom margin the region scrolls up, inside it the cursor
// goes one row down (LF without CR); elsewhere nothing.
void Vt100::index_down() {
  const int y = p_.con.con_where_y();
  if (y == bottom_margin) {
    // With margins 5 and 10, rows 6-10 go to 5-9 and row 10 is blanked. The cursor stays where it
    // is.
    vt_move_rows(top_margin + 1, bottom_margin, top_margin);
    blank_rows(bottom_margin, bottom_margin);
  } else if (y >= top_margin && y < bottom_margin) {
    p_.m.int29('\n');
  }
}

// ESC M: on the top margin the region scrolls down, inside it the cursor
// goes one row up; elsewhere nothing.
void Vt100::reverse_index() {
  const int x = p_.con.con_where_x(), y = p_.con.con_where_y();
  if (y == top_margin) {
    // With margins 5 and 10, rows 5-9 go to 6-10 and row 5 is blanked.
    vt_move_rows(top_margin, bottom_margin - 1, top_margin + 1);
    blank_rows(top_margin, top_margin);
  } else if (y > top_margin && y <= bottom_margin) {
    p_.con.con_goto(x, y - 1);
  }
}

bool Vt100::esc_char(uint8_t c) {
  Settings& s = p_.settings;
  CodeSet& cs = p_.kanji.cs;
  switch (c) {
    case '7': save_cursor(); return true;
    case '8': restore_cursor(); return true;
    case '=':
    case '>':
      s.keypad = c == '=';
      // With autobs on, the keypad mode also drives bsstop, and the console is sent a matching
      // sequence.
      if (s.autobs) {
        s.bsstop = s.keypad;
        // The literals are split because a hex escape takes in every hex digit that follows:
        // written as one, the 0 or 1 would become part of the escape.
        p_.con.con_puts(c == '=' ? "\x1B" "0" : "\x1B" "1");
      }
      return true;
    case 'D': index_down(); return true;
    case 'E': {
      const int y = p_.con.con_where_y();
      if (y == bottom_margin) {
        // On the bottom margin index_down() takes its scrolling branch and leaves the cursor
        // alone, so the goto only has to bring it to column 1. Outside the region ESC E does
        // nothing.
        index_down();
        p_.con.con_goto(1, bottom_margin);
      } else if (y >= top_margin && y < bottom_margin) {
        p_.con.con_goto(1, y + 1);
      }
      return true;
    }
    case 'M': reverse_index(); return true;
    case '*': p_.con.con_clear_window(); return true;
    case 'H': cs.g[0] = Charset::Ascii; return true;
    case 'K': cs.g[0] = Charset::Kanji; return true;
    // The single shifts note G2 or G3 in a field of their own and leave gl alone, whereas n and o
    // below change gl itself, until something sets it again.
    case 'N': cs.single_shift = 2; return true;
    case 'O': cs.single_shift = 3; return true;
    case 'n': cs.gl = 2; return true;
    case 'o': cs.gl = 3; return true;
    case '~': cs.gr = 1; return true;
    case '}': cs.gr = 2; return true;
    case '|': cs.gr = 3; return true;
    default: return false;
  }
}

bool Vt100::esc_two(uint8_t c1, uint8_t c2) {
  switch (c1) {
    case ' ': return announcer(c2);
    // These are taken as handled whatever c2 is, without any effect.
    case '!':
    case '"': return true;
    // The short form names no G set and means G0; esc_dollar() handles the longer form, where a
    // character from ( to + selects G0 to G3.
    case '$': return designate_multibyte(0, c2);
    case '&': unrecognised_.count(seq_); return true;
    case '(': return designate(0, c2);
    case ')': return designate(1, c2);
    case '*': return designate(2, c2);
    case '+': return designate(3, c2);
    default: return false;
  }
}

bool Vt100::esc_dollar(uint8_t c1, uint8_t c2) {
  switch (c1) {
    case '(': return designate_multibyte(0, c2);
    case ')': return designate_multibyte(1, c2);
    case '*': return designate_multibyte(2, c2);
    case '+': return designate_multibyte(3, c2);
    default: return false;
  }
}

// g must be 0 to 3, as it indexes the G sets directly. An unknown c2 returns false with the set
// unchanged.
bool Vt100::designate(int g, uint8_t c2) {
  Charset& set = p_.kanji.cs.g[g];
  switch (c2) {
    case '0': set = Charset::Dec; return true;
    case 'A': set = Charset::Uk; return true;
    case 'B': set = Charset::Ascii; return true;
    case 'J': set = Charset::Roman; return true;
    case 'I': set = Charset::Kana; return true;
    case 'H':
      // H stands for Roman in G0 only; for G1 to G3 it is refused.
      if (g != 0) return false;
      set = Charset::Roman;
      return true;
    default: return false;
  }
}

bool Vt100::designate_multibyte(int g, uint8_t c2) {
  if (c2 == '@' || c2 == 'B')
    p_.kanji.cs.g[g] = Charset::Kanji;
  else if (c2 == 'D')
    p_.kanji.cs.g[g] = Charset::Hojo;
  else
    return false;
  // Reached only when a set was designated; a refused c2 leaves the pair state alone too.
  p_.kanji.kanji_reset_pair();
  return true;
}

// ESC SP c: which G sets are in GL and GR and how each is invoked when sending.
bool Vt100::announcer(uint8_t c2) {
  CodeSet& cs = p_.kanji.cs;
  const bool eight = eight_bit_line(p_.settings);
  using I = Invoke;
  switch (c2) {
    case 'A':
      cs.gl = 0;
      // Assigns all four entries, so ways of sending set up by earlier announcers are dropped; B
      // below changes only the first two.
      cs.send = {I::Gl, I::Unuse, I::Unuse, I::Unuse};
      return true;
    case 'B':
      cs.gl = 0, cs.send[0] = I::Ls0;
      cs.gr = 1, cs.send[1] = I::Ls1;
      return true;
    case 'C':
      // On a line that is not eight bit the announcer is accepted but changes nothing, since GR
      // needs the eighth bit.
      if (eight) {
        cs.gl = 0, cs.gr = 1;
        cs.send = {I::Gl, I::Gr, I::Unuse, I::Unuse};
      }
      return true;
    case 'D':
      cs.gl = 0, cs.gr = 1;
      // Sends G0 and G1 directly on an eight-bit line and through the locking shifts otherwise, so
      // unlike C it takes effect on both.
      cs.send = {eight ? I::Gl : I::Ls0, eight ? I::Gr : I::Ls1, I::Unuse, I::Unuse};
      return true;
    case 'E':
    case 'F':
    case 'G': return true;
    // From here on each case changes the sending of one G set and keeps the rest, so several
    // announcers add up: P and then T sets entries 0 and 2.
    case 'P': cs.gl = 0, cs.send[0] = I::Ls0; return true;
    case 'R': cs.gr = 1, cs.send[1] = I::Ls1; return true;
    case 'S': cs.gr = 1, cs.send[1] = I::Ls1r; return true;
    case 'T': cs.gr = 2, cs.send[2] = I::Ls2; return true;
    case 'U': cs.gr = 2, cs.send[2] = I::Ls2r; return true;
    case 'V': cs.gr = 3, cs.send[3] = I::Ls3; return true;
    case 'W': cs.gr = 3, cs.send[3] = I::Ls3r; return true;
    // Single shifts change only how G2 and G3 are sent; gl and gr stay as they are.
    case 'Z': cs.send[2] = I::Ss2; return true;
    case '[': cs.send[3] = I::Ss3; return true;
    default: return false;
  }
}

}  // namespace tw
