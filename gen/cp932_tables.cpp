// Writes the Shift-JIS (CP932) <-> Unicode tables that src/platform/encoding.cpp
// converts with, from the system's iconv at build time: CP932, and for the
// characters it lacks from UTF-8, SHIFT_JIS (the JIS forms of the wave dash,
// minus, double bar, cent, pound, not, yen and overline). Every code is tried
// one character at a time, as a converter working through text would meet it.
// glibc's converters drop the language tags (U+E0000 to U+E007F): they are
// written as the one range of code points that become nothing.
// Usage: tw_gen_cp932 OUTPUT-FILE
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The bytes iconv makes of exactly the n bytes at in, or nothing when they
// are not one whole convertible text.
bool convert(iconv_t cd, const std::string& in, std::string& out) {
  std::array<char, 16> buf{};
  char* ip = const_cast<char*>(in.data());
  size_t il = in.size();
  char* op = buf.data();
  size_t ol = buf.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0) return false;
  out.assign(buf.data(), buf.size() - ol);
  return true;
}

std::string utf8_of(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The one code point of UTF-8 text, or 0.
char32_t code_point(const std::string& s) {
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(s[i])); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return 0;
}

bool is_lead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
int lead_index(int b) { return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FILE\n", argv[0]);
    return 2;
  }
  const iconv_t to_unicode = iconv_open("UTF-8", "CP932");
  const iconv_t from_cp932 = iconv_open("CP932", "UTF-8");
  const iconv_t from_jis = iconv_open("SHIFT_JIS", "UTF-8");
  const iconv_t none = reinterpret_cast<iconv_t>(-1);
  if (to_unicode == none || from_cp932 == none || from_jis == none) {
    std::fprintf(stderr, "%s: no CP932 or SHIFT_JIS converter in iconv\n", argv[0]);
    return 1;
  }
  bool ok = true;
  std::string out;
  // Shift-JIS to Unicode: single bytes from 80h, and lead-trail pairs.
  std::array<char32_t, 128> single{};
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (!convert(to_unicode, std::string(1, static_cast<char>(b)), out)) continue;
    single[b - 0x80] = code_point(out);
    ok &= single[b - 0x80] != 0;
  }
  constexpr int kLeads = 60, kTrails = 0xFD - 0x40;
  std::vector<char32_t> pair(kLeads * kTrails);
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_lead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
      if (!convert(to_unicode, two, out)) continue;
      char32_t& cp = pair[lead_index(lead) * kTrails + trail - 0x40];
      cp = code_point(out);
      ok &= cp != 0;
    }
  }
  for (char32_t cp : single) ok &= cp < 0x10000 && cp != 0xFFFF;
  for (char32_t cp : pair) ok &= cp < 0x10000;
  // Unicode to Shift-JIS, from 80h: a byte, or lead << 8 | trail; 0 for none.
  std::vector<uint16_t> code(0x10000);
  for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    const std::string u = utf8_of(cp);
    if (!convert(from_cp932, u, out) && !convert(from_jis, u, out)) continue;
    if (out.empty()) ok = false;
    else if (out.size() == 1) code[cp] = static_cast<uint8_t>(out[0]);
    else if (out.size() == 2) code[cp] = static_cast<uint16_t>(static_cast<uint8_t>(out[0]) << 8 | static_cast<uint8_t>(out[1]));
    else ok = false;
  }
  // Beyond the first plane neither converter has a code; what they take
  // there they drop.
  char32_t dropped_first = 0, dropped_last = 0;
  for (char32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
    const std::string u = utf8_of(cp);
    if (!convert(from_cp932, u, out) && !convert(from_jis, u, out)) continue;
    if (!out.empty() || (dropped_last != 0 && cp != dropped_last + 1)) ok = false;
    if (dropped_first == 0) dropped_first = cp;
    dropped_last = cp;
  }
  for (iconv_t cd : {to_unicode, from_cp932, from_jis}) iconv_close(cd);
  if (!ok) {
    std::fprintf(stderr, "%s: the converters map beyond what the tables hold\n", argv[0]);
    return 1;
  }
  // Blocks of 256 code points; only those with a code are written (block 0
  // of the list is the empty one).
  std::array<int, 256> block_of{};
  std::vector<int> blocks{-1};
  for (int hi = 0; hi < 256; ++hi) {
    bool any = false;
    for (int lo = 0; lo < 256; ++lo) any |= code[hi << 8 | lo] != 0;
    if (any) {
      block_of[hi] = static_cast<int>(blocks.size());
      blocks.push_back(hi);
    }
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Made by gen/cp932_tables.cpp from the system's iconv at build time.\n");
  std::fprintf(f, "constexpr std::array<char16_t, 128> kSingleToUnicode{{");
  for (size_t i = 0; i < single.size(); ++i) std::fprintf(f, "%s0x%X,", i % 12 ? "" : "\n", static_cast<unsigned>(single[i]));
  std::fprintf(f, "\n}};\nconstexpr int kTrails = %d;\n", kTrails);
  std::fprintf(f, "constexpr std::array<char16_t, %d> kPairToUnicode{{", kLeads * kTrails);
  for (size_t i = 0; i < pair.size(); ++i) std::fprintf(f, "%s0x%X,", i % 12 ? "" : "\n", static_cast<unsigned>(pair[i]));
  std::fprintf(f, "\n}};\nconstexpr std::array<uint8_t, 256> kCodeBlock{{");
  for (int hi = 0; hi < 256; ++hi) std::fprintf(f, "%s%d,", hi % 16 ? "" : "\n", block_of[hi]);
  std::fprintf(f, "\n}};\nconstexpr std::array<std::array<uint16_t, 256>, %zu> kCodeBlocks{{\n", blocks.size());
  for (int hi : blocks) {
    std::fprintf(f, "{{");
    for (int lo = 0; lo < 256; ++lo)
      std::fprintf(f, "%s0x%X,", lo % 12 ? "" : "\n", hi < 0 ? 0u : static_cast<unsigned>(code[hi << 8 | lo]));
    std::fprintf(f, "\n}},\n");
  }
  std::fprintf(f, "}};\n");
  std::fprintf(f, "constexpr char32_t kDroppedFirst = 0x%X, kDroppedLast = 0x%X;\n",
               static_cast<unsigned>(dropped_first), static_cast<unsigned>(dropped_last));
  return std::fclose(f) == 0 ? 0 : 1;
}
