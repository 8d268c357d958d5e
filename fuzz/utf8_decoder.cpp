// Arbitrary received bytes through the UTF8 line code's decoder, checked
// against a plain reading of the Unicode standard's well-formed sequences:
// as many characters come out as the standard's decoder gives characters and
// U+FFFD (one per maximal bad subsequence), each a single byte or a
// Shift-JIS pair (a user-defined one among them), zero-width characters
// none; the pairs sent back through the encoder are well-formed UTF-8. (The display engine's target runs the whole pump under UTF8.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/program.h"
#include "fuzz_machine.h"
#include "platform/char_width.h"
#include "platform/charset.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

namespace {

// Table 3-7 of the standard: the second byte's range after each lead byte,
// every later byte 80-BF. 0 length: not a lead byte.
struct Lead {
  int length;
  uint8_t lo, hi;
};
Lead lead_of(uint8_t b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Characters plus U+FFFD the standard's practice gives for bytes, but for
// the zero-width characters and combining marks, which take no cell.
size_t reference_count(const uint8_t* d, size_t n) {
  size_t units = 0;
  for (size_t i = 0; i < n;) {
    const Lead l = lead_of(d[i]);
    size_t len = 1;  // a bad lead is one subsequence
    constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = d[i] & kLeadBits[l.length];
    if (l.length > 1) {
      while (len < static_cast<size_t>(l.length) && i + len < n) {
        const uint8_t b = d[i + len];
        const bool ok = len == 1 ? b >= l.lo && b <= l.hi : b >= 0x80 && b <= 0xBF;
        if (!ok) break;
        cp = cp << 6 | (b & 0x3F);
        ++len;
      }
    }
    const bool whole = l.length >= 1 && len == static_cast<size_t>(l.length);
    if (!whole || tw::char_width::columns(cp) != 0) ++units;
    i += len;
  }
  return units;
}

bool well_formed(const std::string& s) {
  const auto* d = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    const Lead l = lead_of(d[i]);
    if (l.length == 0 || i + l.length > s.size()) return false;
    for (int k = 1; k < l.length; ++k) {
      const uint8_t b = d[i + k];
      if (k == 1 ? (b < l.lo || b > l.hi) : (b < 0x80 || b > 0xBF)) return false;
    }
    i += l.length;
  }
  return true;
}

[[noreturn]] void fail() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // One program for the whole run (making one costs more than the input):
  // the decoder's state is all in the kanji converter, reset for each input.
  static tw::fuzz::FuzzMachine<tw::SimHost> fm;
  static tw::Program p{fm.m};
  p.kanji.kanji_reset();
  tw::Settings& s = p.settings;
  s.rkanji = tw::kCodeUtf8;
  s.skanji = tw::kCodeUtf8;
  s.rkeiconv = data[0] & 1;
  s.skeiconv = (data[0] >> 1) & 1;
  ++data;
  --size;

  // The decoder alone, on what the pump hands it: no control codes (a
  // control byte ends a character through kanji_utf8_break instead).
  std::string graphic;
  for (size_t i = 0; i < size; ++i)
    if (data[i] >= 0x20 && data[i] != 0x7F) graphic.push_back(static_cast<char>(data[i]));
  std::string line;
  p.kanji.hooks.rs_put = [&](uint8_t b) { line.push_back(static_cast<char>(b)); };
  size_t units = 0;
  for (char ch : graphic) {
    const uint8_t c = static_cast<uint8_t>(ch);
    tw::DecodedChar d = p.kanji.kanji_decode_byte(c);
    if (d.kind == tw::DecodedChar::kRetry) {
      ++units;
      d = p.kanji.kanji_decode_byte(c);
      if (d.kind == tw::DecodedChar::kRetry) fail();  // a byte on its own is never retried
    }
    if (d.kind == tw::DecodedChar::kByte) {
      if (d.first < 0x20 || d.first == 0x7F) fail();  // only controls make controls
      ++units;
    } else if (d.kind == tw::DecodedChar::kPair) {
      if (!tw::charset::is_lead(d.first) || !tw::charset::is_trail(d.second)) fail();
      ++units;
      line.clear();
      p.kanji.kanji_send_byte(d.first);
      p.kanji.kanji_send_byte(d.second);
      if (line.size() < 2 || line.size() > 4 || !well_formed(line)) fail();
    } else if (d.kind != tw::DecodedChar::kNothing) {
      fail();  // no graph codes, no escapes: C1 bytes are UTF-8 here
    }
  }
  if (p.kanji.utf8_partial()) ++units;  // a cut-off character at the end
  if (units != reference_count(reinterpret_cast<const uint8_t*>(graphic.data()), graphic.size())) fail();

  p.kanji.hooks.rs_put = nullptr;
  return 0;
}
