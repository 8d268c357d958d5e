// libFuzzer target: the lines of QXDIAL.DAT that the hand-over to the
// external dialer writes, from records whose fields are arbitrary bytes
// (the phone book's numbers, the modem and dial commands a batch set).
// Input: the index and speed (two bytes each), then the fields split at
// NUL: modem command, dial command, four numbers. Each record must stay
// one line of the file, in the dialer's parameter form.
#include <cstdint>
#include <string>
#include <string_view>

#include "dial/external_dialer.h"
#include "dial/multi_dial_list.h"
#include "fuzz_check.h"

using tw::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  tw::DialRecord r;
  r.index = static_cast<int16_t>(data[0] | data[1] << 8);
  r.speed = static_cast<uint16_t>(data[2] | data[3] << 8);
  std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  const auto next = [&rest] {
    const size_t end = rest.find('\0');
    const std::string field(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
  };
  r.modem_command = next();
  r.dial_command = next();
  for (std::string& n : r.numbers) n = next();
  const std::string line = tw::ExternalDialer::list_line(r);
  check(line.starts_with("b" + std::to_string(r.speed) + " i"), "the speed first");
  check(line.ends_with(" eQX.EXE -l" + std::to_string(r.index) + "\r\n"), "the restart command last");
  check(line.find_first_of("\r\n") == line.size() - 2, "one record, one line");
  return 0;
}
