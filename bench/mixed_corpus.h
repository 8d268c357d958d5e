// The mixed corpus of the display benchmarks: ASCII lines, the Japanese
// reference text in the line's code (JIS or EUC) and a host's full-screen
// VT100 output, repeated to 1 MB.
#pragma once
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "commands/settings.h"

namespace {

constexpr size_t kCorpusBytes = 1 << 20;

// A corpus without its Japanese part would measure something else: no
// figure is given then.
inline std::string read_text() {
  const auto path = std::filesystem::path(TW_SOURCE_DIR) / "tests/display/data/japanese.txt";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in || s.str().empty()) {
    std::fprintf(stderr, "mixed corpus: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  return s.str();
}

inline std::string convert(const std::string& in, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv(cd, nullptr, nullptr, &dst, &dst_left);
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

inline std::string with_crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// What a host's full-screen program sends: cursor addressing, erasing,
// colours and reverse video, a scroll region, text in between.
inline std::string vt100_block() {
  std::string s = "\x1B[2J\x1B[H";
  char buf[64];
  for (int row = 1; row <= 24; ++row) {
    std::snprintf(buf, sizeof buf, "\x1B[%d;%dH\x1B[K\x1B[%d;%dm", row, 1 + row % 7, 31 + row % 7,
                  row % 2 ? 1 : 7);
    s += buf;
    s += "Item ";
    s += std::to_string(row);
    s += "\x1B[0m  status \x1B[7m ON \x1B[m\x1B[";
    s += std::to_string(row % 5 + 1);
    s += "C| value\x1B[A\x1B[B\x1B[3D.";
  }
  s += "\x1B[5;20r\x1B[20;1H";
  for (int i = 0; i < 10; ++i) s += "\x1B[32mscrolling line " + std::to_string(i) + "\x1B[m\r\n";
  s += "\x1B[r\x1B[24;1H";
  return s;
}

inline std::string ascii_block() {
  std::string s;
  for (int i = 0; i < 48; ++i) {
    std::string line = "Line " + std::to_string(i) + ": ";
    while (line.size() < 79) line += "the quick brown fox jumps over the lazy dog ";
    line.resize(79);
    s += line + "\r\n";
  }
  return s;
}

// ASCII, Japanese text in the line's code and VT100 sequences, repeated.
inline std::string corpus(uint16_t code) {
  const std::string text = read_text();
  const std::string kanji = with_crlf(convert(text, code == tw::kCodeJis ? "ISO-2022-JP-3" : "EUC-JP"));
  const std::string ascii = ascii_block(), vt = vt100_block();
  std::string c;
  while (c.size() < kCorpusBytes) c += ascii + kanji + vt;
  return c;
}

inline const std::string& corpus_for(uint16_t code) {
  static std::map<uint16_t, std::string> cache;
  auto it = cache.find(code);
  if (it == cache.end()) it = cache.emplace(code, corpus(code)).first;
  return it->second;
}

}  // namespace
