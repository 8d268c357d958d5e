// The sender serviced every few bytes against byte-by-byte sending: the
// input picks the settings, the host's and the user's moments on virtual
// time and the text; two programs send it, one looking at the machine
// between every two bytes, one every `stride` calls. Any difference in what
// reached the line or in what they are left with (screen, indicators, flags,
// ring, virtual time) aborts.
//   byte 0: send code (low 3 bits, modulo 6), local echo, sw2, selfloop,
//           txterm (2 bits; 0 is CR LF)
//   byte 1: flow control (2 bits: N, R, X, R), a line that takes nothing,
//           entries of the send table (2 bits), the stride (3 bits)
//   byte 2: events (3 bits), typed keys at the end of the text (3 bits)
//   each event: its kind (2 bits: host sends, CTS down, CTS up, keys) and
//           the length of its text (3 bits), its time in 5 ms, its text
//   the send table: pairs of bytes (from, to); the rest: the text (its
//   first 24 bytes under sw2)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/key_codes.h"
#include "session/keyboard_poll.h"
#include "work_clock.h"
#include "session/send_paths.h"

namespace {

constexpr size_t kHeader = 3;
constexpr int kStrides[] = {2, 3, 5, 7, 16, 31, 64, 128};
constexpr const char* kFlow[] = {"N81NN", "N81RN", "N81XN", "N81RN"};
// ESC at a steady beat ends every hold the events leave open.
constexpr int64_t kEscEveryMs = 250;
constexpr int kEscBeats = 80;
constexpr size_t kSw2Text = 24;

struct Reader {
  const uint8_t* p;
  size_t left;
  bool take(uint8_t& b) {
    if (left == 0) return false;
    b = *p++;
    --left;
    return true;
  }
  std::string text(size_t n) {
    n = std::min(n, left);
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
};

bool read_events(Reader& in, int count, tw::SendCase& c) {
  using Kind = tw::SendEvent::Kind;
  for (int i = 0; i < count; ++i) {
    uint8_t head = 0, when = 0;
    if (!in.take(head) || !in.take(when)) return false;
    const int kind = head & 3;
    tw::SendEvent e{Kind::kHostSends, when * int64_t{5}, in.text((head >> 2) & 7), false};
    if (kind == 1 || kind == 2) {
      e.kind = Kind::kCts;
      e.on = kind == 2;
    } else if (kind == 3) {
      // The log key opens a file and tells the disk's free space, which is
      // no part of sending.
      for (char& k : e.text)
        if (static_cast<uint8_t>(k) == tw::keycode::kLog) k = 'L';
      e.kind = Kind::kKeys;
    }
    c.events.push_back(e);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const uint8_t a = data[0], b = data[1], e = data[2];
  tw::SendCase c;
  c.skanji = static_cast<uint16_t>((a & 7) % 6);
  c.localecho = (a >> 3) & 1;
  c.sw2 = (a >> 4) & 1;
  c.selfloop = (a >> 5) & 1;
  const uint16_t ends = (a >> 6) & 3;
  c.txterm = ends == 0 ? tw::kEndCrLf : ends;
  c.rsmode = kFlow[b & 3];
  c.tx_stuck = (b >> 2) & 1;
  Reader in{data + kHeader, size - kHeader};
  if (!read_events(in, e & 7, c)) return 0;
  for (int i = 0; i < ((b >> 3) & 3); ++i) {
    uint8_t from = 0, to = 0;
    if (!in.take(from) || !in.take(to)) return 0;
    c.strans.emplace_back(from, to);
  }
  for (int i = 1; i <= kEscBeats; ++i) c.events.push_back({tw::SendEvent::Kind::kEsc, i * kEscEveryMs, "", false});
  // Under sw2 every byte takes 10 virtual milliseconds of polls: a short
  // text shows as much and keeps the runs quick.
  c.text = in.text(c.sw2 ? std::min(in.left, kSw2Text) : in.left);
  const size_t keys = std::min<size_t>((e >> 3) & 7, c.text.size());
  c.keys = c.text.substr(c.text.size() - keys);
  c.text.resize(c.text.size() - keys);
  const std::string diff = tw::send_paths_differ(c, kStrides[(b >> 5) & 7], tw::fuzz::scratch_dir("send_paths"));
  if (!diff.empty()) {
    std::fprintf(stderr, "the strided sender differs: %s\n", diff.c_str());
    std::abort();
  }
  return 0;
}
