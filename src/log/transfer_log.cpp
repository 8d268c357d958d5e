#include "log/transfer_log.h"

#include <array>
#include <cstdio>

#include "console/sjis_text.h"
#include "core/program.h"
#include "platform/append_file.h"
#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw {

namespace {

// The part after the last ':', '\' or '/', a kanji's second byte never taken for one.
std::string_view name_part(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<uint8_t>(path[i]);
    if (charset::is_lead(b) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    // With no separator start stays 0 and the whole path is the name.
    if (b == ':' || b == '\\' || b == '/') start = i + 1;
  }
  return path.substr(start);
}

}  // namespace

std::string transfer_line(std::string_view path, char direction, uint16_t seconds, uint32_t size,
                          const LocalTime& when, uint32_t max_rate, std::string_view entry) {
  std::string name(name_part(path));
  text_upper_sjis(name);
  // Ten times the bytes per second: 48000 bytes in 50 seconds give 9600. Zero seconds must be
  // caught before the division.
  uint32_t rate = seconds == 0 ? 0 : static_cast<uint32_t>(size * 10u) / seconds;
  if (rate > max_rate) rate = 0;
  std::array<char, 64> stamp{};
  std::snprintf(stamp.data(), stamp.size(), "%04d/%02d/%02d %02d:%02d", when.year, when.month, when.day,
                when.hour, when.minute);
  const std::string ent(entry);
  std::array<char, 512> line{};
  // The name is both padded and cut to 12 so that the columns line up; 3725 seconds print as
  // [1:02:05].
  std::snprintf(line.data(), line.size(), "%-12.12s%9ld %c %s [%1d:%02d:%02d]%6u  %s\n", name.c_str(),
                static_cast<long>(static_cast<int32_t>(size)), direction, stamp.data(), seconds / 3600,
                (seconds / 60) % 60, seconds % 60, rate, ent.c_str());
  return line.data();
}

void TransferLog::log_transfer(std::string_view path, char direction, uint16_t seconds, uint32_t size) {
  const Settings& s = p_.settings;
  if (static_cast<int16_t>(s.xfl) < 0) return;
  AppendFile file;
  if (!file.open(p_.m.files.posix_path(p_.state.program_dir + std::string(kTransferLogName)), !s.binlog)) return;
  size_t written = 0;
  file.write(text_to_file(transfer_line(path, direction, seconds, size, p_.m.local_now(), s.speed, p_.book.entry_name),
                          p_.state.utf8_files),
             written);
  file.close();
}

}  // namespace tw
