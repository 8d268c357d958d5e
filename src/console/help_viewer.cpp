#include "console/help_viewer.h"

#include <algorithm>
#include <array>

#include "console/key_codes.h"
#include "core/program.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {
namespace {

constexpr uint8_t kReverse = 0x04;
constexpr int kCtrlC = 0x03;
using keycode::kPrefix, keycode::kRollDown;
constexpr int kFirstRollCode = 0xFD;


// One read of at most 127 bytes up to and with the line end, as fgets gives
// it (a longer line comes in pieces). Every byte is kept, a NUL too, so that
// a piece read is never empty and its end tells whether the line is done.
bool read_piece(std::FILE* f, std::string& out) {
  out.clear();
  // The size is tested before the read, so the byte after a full piece stays in the file for the
  // next call.
  for (int c; out.size() < HelpViewer::kLineMax && (c = std::getc(f)) != EOF;) {
    out.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !out.empty();
}

// What of a piece is shown: its bytes without NULs.
std::string shown_text(std::string piece) {
  std::erase(piece, '\0');
  return piece;
}

}  // namespace

HelpViewer::HelpViewer(Program& p) : p_(p) {}

void HelpViewer::help_show(char topic) {
  Console& con = p_.con;
  const std::string home = links.home_dir ? links.home_dir() : std::string();
  // The English help where the interface is English and the home has it.
  std::string refusal;
  FilePtr f = p_.texts.english() ? p_.m.files.open(home + "QXVEN.HLP", "rb", &refusal) : FilePtr();
  if (!f) f = p_.m.files.open(home + "QXV.HLP", "rb", &refusal);
  if (!f) {
    p_.ui.ui_message(!refusal.empty() ? refusal : p_.texts.tr("ヘルプファイル 'qxv.hlp' がありません"));
    return;
  }
  const int column = con.con_where_x();
  const int row = con.con_where_y() + con.con_window_top();
  con.con_snapshot(0);
  const ConsoleInfo info = con.con_get_info();
  con.con_switch_lines(0, 25);
  con.con_set_window(1, 25);
  con.con_set_cursor_form(0);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));

  int t = static_cast<uint8_t>(topic);
  if (topic == 'I') t = choose_topic(column, row);
  if (t >= 0 && find_section(f.get(), static_cast<char>(t))) browse(f.get());

  f.reset();
  con.con_switch_lines(1, 0);
  con.con_set_cursor_form(con.cursor_form);
  con.con_snapshot(1);
  con.con_set_window(info.top, info.bottom);
  con.con_goto(info.cursor_x, info.cursor_y);
  con.con_set_attr(info.attr);
}

int HelpViewer::choose_topic(int column, int row) {
  Console& con = p_.con;
  column = std::min(column, kChooserMaxColumn);
  if (row > 19) row -= 5;
  con.con_normal_attr();
  p_.prompts.ui_draw_box(column, row, 25, 4, p_.settings.boxtype);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
  con.con_goto(column + 1, row + 1);
  con.con_puts(p_.texts.tr(" 機能説明 Push any key "));
  con.con_goto(column + 1, row + 2);
  con.con_puts(p_.texts.tr(" キー操作  SHIFT + any "));
  int k;
  do {
    k = con.con_getkey();
  } while (k >= kFirstRollCode);
  if (k == kEsc) return -1;
  if (p_.m.bios.shift & shiftbit::kShift) return 'I';
  return ascii_upper(links.last_command_key ? links.last_command_key() : 0);
}

bool HelpViewer::find_section(std::FILE* f, char topic) {
  std::string line;
  while (read_piece(f, line)) {
    if (line.size() >= 2 && line[0] == ';' && line[1] == topic) {
      // The header may be longer than one read; its rest is not shown.
      while (line.back() != '\n' && read_piece(f, line)) {
      }
      return true;
    }
  }
  return false;
}

HelpViewer::PageEnd HelpViewer::show_page(std::FILE* f) {
  Console& con = p_.con;
  con.con_clear_window();
  std::string line;
  while (read_piece(f, line)) {
    // A piece is never empty, so its first byte can be tested directly. The rest of a long mark
    // line is read away, or it would appear as text on the next page.
    if (line[0] == ';') {
      const bool brk = line.size() >= 2 && line[1] == ';';
      while (line.back() != '\n' && read_piece(f, line)) {
      }
      return brk ? PageEnd::Break : PageEnd::Section;
    }
    con.con_puts(shown_text(line));
  }
  return PageEnd::EndOfFile;
}

void HelpViewer::page_prompt(bool one_page) {
  const uint8_t attr = static_cast<uint8_t>(p_.settings.lowvideo | kReverse);
  // Column 62 counts from 1 and is cell 61; the longer prompt has 19 characters and ends exactly
  // at the right edge.
  p_.con.vram_write_string((24 * 80 + kPromptColumn - 1) * 2,
                           one_page ? " Push any key " : "ROLL UP/DOWN or ESC", attr);
}

void HelpViewer::browse(std::FILE* f) {
  Console& con = p_.con;
  std::vector<long> starts{std::ftell(f)};  // start of each page of the section
  int counter = 0;
  while (true) {
    const PageEnd end = show_page(f);
    if (end == PageEnd::EndOfFile) return;
    if (counter > 0 || end == PageEnd::Break) ++counter;
    page_prompt(counter == 0);
    const long next = std::ftell(f);
    while (true) {
      int k = ascii_lower(con.con_getkey());
      if (k == kPrefix) k = ascii_lower(con.con_getkey());
      if (counter == 0 || k == kCtrlC || k == kEsc || k == 'q') return;
      if (k == keycode::kUp || k == kBs || k == 'd' || k == kRollDown) {
        if (counter <= 1) continue;
        counter -= 2;
        std::fseek(f, starts[static_cast<size_t>(counter)], SEEK_SET);
        break;
      }
      if (end != PageEnd::Break) continue;
      if (starts.size() <= static_cast<size_t>(counter)) starts.resize(counter + 1);
      starts[static_cast<size_t>(counter)] = next;
      std::fseek(f, next, SEEK_SET);
      break;
    }
  }
}

}  // namespace tw
