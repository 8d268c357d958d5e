// libFuzzer target: bytes from the user's terminal through the input decoder
// and into the keyboard model. The first byte picks whether the decoder has
// probed the terminal (kitty protocol replies are read then) and how the
// rest is cut into reads. The same bytes given in one read and in pieces,
// without a time-out between them, must give the same keys: a sequence split
// across reads is read whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/linux/input_decoder.h"
#include "platform/machine.h"
#include "platform/sim/sim_host.h"

namespace {

bool same_keys(const tw::DecodedInput& a, const tw::DecodedInput& b) {
  if (a.keys.size() != b.keys.size() || a.bells != b.bells || a.to_terminal != b.to_terminal)
    return false;
  for (size_t i = 0; i < a.keys.size(); ++i) {
    const tw::KeyEvent &x = a.keys[i], &y = b.keys[i];
    if (x.scan != y.scan || x.shift != y.shift || x.nfer != y.nfer || x.release != y.release ||
        x.bytes != y.bytes)
      return false;
  }
  return true;
}

void decode(std::string_view bytes, bool probe, size_t piece, tw::DecodedInput& out) {
  tw::InputDecoder d;
  if (probe) d.probe_sequence();
  for (size_t i = 0; i < bytes.size(); i += piece) d.feed(bytes.substr(i, piece), 0, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool probe = data[0] & 1;
  const size_t piece = 1 + (data[0] >> 1) % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  tw::DecodedInput whole, pieces;
  decode(bytes, probe, bytes.size() + 1, whole);
  decode(bytes, probe, piece, pieces);
  if (!same_keys(whole, pieces)) {
    std::fprintf(stderr, "keys differ when the bytes come in reads of %zu\n", piece);
    std::abort();
  }

  // Now as the frontend runs it: reads at moving times, the lone-ESC time-out
  // between them, every key into the keyboard model.
  tw::SimHost host;
  tw::Machine m{host};
  tw::InputDecoder d;
  if (probe) d.probe_sequence();
  int64_t now = 0;
  for (size_t i = 0; i < bytes.size(); i += piece) {
    tw::DecodedInput in;
    d.feed(bytes.substr(i, piece), now, in);
    now += static_cast<int64_t>(bytes[i] & 0x3F);
    d.expire(now, in);
    if (in.releases) m.keyboard.set_reports_releases(*in.releases);
    for (const tw::KeyEvent& ev : in.keys) m.keyboard.key(ev);
  }
  tw::DecodedInput last;
  d.expire(tw::kNever, last);
  for (const tw::KeyEvent& ev : last.keys) m.keyboard.key(ev);
  while (m.keyboard.read_nowait() >= 0) {
  }
  return 0;
}
