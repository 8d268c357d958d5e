// A fixed test screen on the real terminal frontend, for the end-to-end
// tests and for trying a terminal by hand: kanji, katakana, box drawing,
// colours, the label row and the cursor; every key read is logged on rows
// 16-17 (printable bytes as they are, others as <hex>; k = a keypad key was
// down, S = SHIFT, C = CTRL and A = NFER held while the byte was handled).
// CTRL-T switches 20/25 rows, CTRL-Q ends.
#include <cstdio>
#include <string>

#include "platform/charset.h"
#include "platform/encoding.h"
#include "platform/key_definitions.h"
#include "platform/linux/linux_host.h"
#include "platform/machine.h"

namespace {

using tw::Machine;

void put(Machine& m, int row, int col, std::string_view sj, uint8_t a = 0xE1) {
  for (size_t i = 0; i < sj.size() && col < 80; ++i) {
    const auto b = static_cast<uint8_t>(sj[i]);
    if (tw::charset::is_lead(b) && i + 1 < sj.size()) {
      const auto j = tw::charset::to_jis(b, static_cast<uint8_t>(sj[++i]));
      m.vram.ch(0, row, col) = tw::charset::vram_left(j.first, j.second);
      m.vram.ch(0, row, col + 1) = tw::charset::vram_right(j.first, j.second);
      m.vram.at(0, row, col) = m.vram.at(0, row, col + 1) = a;
      col += 2;
    } else {
      m.vram.ch(0, row, col) = b;
      m.vram.at(0, row, col++) = a;
    }
  }
}

void put_codes(Machine& m, int row, int col, std::string_view codes) {
  for (unsigned char b : codes) {
    m.vram.ch(0, row, col) = b;
    m.vram.at(0, row, col++) = 0xE1;
  }
}

void draw_pattern(Machine& m) {
  put(m, 0, 0, "Tarnwick frontend check");
  put(m, 1, 0, tw::sjis("漢字かなｶﾀｶﾅ"));
  put(m, 1, 40, "|40");
  put(m, 2, 0, tw::sjis("┌──┐"));
  put_codes(m, 2, 10, "\x9C\x95\x95\x9D");
  put(m, 2, 40, "|40");
  put(m, 3, 0, "RED", 0x41);
  put(m, 3, 4, "GRN", 0x81);
  put(m, 3, 8, "BLU", 0x21);
  put(m, 3, 12, "CYN", 0xA1);
  put(m, 3, 16, "REV", 0xE5);
  put(m, 3, 20, "UND", 0xE9);
  put_codes(m, 4, 0, "\x5C\xFC");
  put(m, 16, 0, "keys:");
  const char* labels[] = {"電話 ", "自動 ", "送信 ", "編集 ", "ログ "};
  for (int i = 0; i < 5; ++i) put(m, 24, 4 + i * 7, "\xFE" + tw::sjis(labels[i]), 0xE5);
}

// Every definable key types its own name in brackets.
void define_keys(tw::KeyDefinitions& defs) {
  for (int i = 0; i < 10; ++i) {
    defs.set(1 + i, "[f" + std::to_string(i + 1) + "]");
    defs.set(11 + i, "[sf" + std::to_string(i + 1) + "]");
    defs.set(42 + i, "[cf" + std::to_string(i + 1) + "]");
  }
  for (int i = 0; i < 5; ++i) {
    defs.set(32 + i, "[vf" + std::to_string(i + 1) + "]");
    defs.set(37 + i, "[svf" + std::to_string(i + 1) + "]");
    defs.set(52 + i, "[cvf" + std::to_string(i + 1) + "]");
  }
  const char* edit[] = {"[rup]", "[rdn]", "[ins]", "[del]", "[up]", "[lt]",
                        "[rt]",  "[dn]",  "[hom]", "[hlp]", "[shm]"};
  for (int i = 0; i < 11; ++i) defs.set(21 + i, edit[i]);
}

std::string log_entry(Machine& m, int k) {
  std::string s;
  const bool keypad = (m.bios.key_group(8) | m.bios.key_group(9) | (m.bios.key_group(10) & 1)) != 0;
  if (keypad) s += "k";
  if (m.bios.shift & tw::shiftbit::kShift) s += "S";
  if (m.bios.shift & tw::shiftbit::kCtrl) s += "C";
  if (m.bios.key_group(10) & 2) s += "A";  // NFER
  if (k >= 0x20 && k < 0x7F) {
    s.push_back(static_cast<char>(k));
  } else {
    char buf[8];
    std::snprintf(buf, sizeof buf, "<%02X>", k);
    s += buf;
  }
  return s;
}

void show_log(Machine& m, const std::string& log) {
  for (int row = 16; row <= 17; ++row)
    for (int c = row == 16 ? 6 : 0; c < 80; ++c) m.vram.ch(0, row, c) = ' ';
  const size_t room = 74 + 80;
  const std::string tail = log.size() > room ? log.substr(log.size() - room) : log;
  put(m, 16, 6, tail.substr(0, 74));
  if (tail.size() > 74) put(m, 17, 0, tail.substr(74));
}

}  // namespace

int main() {
  tw::LinuxHost host;
  Machine m(host);
  define_keys(m.keydefs);
  m.work.fkey_line = 0;  // our own label row, not MS-DOS's
  draw_pattern(m);
  m.console.locate(10, 20);
  std::string log;
  for (;;) {
    const int k = m.dos_key_wait();
    if (k == 0x11) break;
    if (k == 0x14) {
      m.crt_set_mode(m.crt.rows20 ? 0 : 1);
      continue;
    }
    log += log_entry(m, k);
    show_log(m, log);
  }
  return 0;
}
