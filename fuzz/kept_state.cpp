// libFuzzer target: what a run keeps for the next one, as the next run finds
// it: the scroll-back header and ring and the resume record in the
// expanded-memory file (or the header and ring in graphics memory).
// Input: flags (bit 0: make the header's check value hold, bit 1: the
// resume record's, bit 2: graphics memory instead), eleven header numbers
// of four bytes, the viewer's keys (count in the next byte, low nibble),
// then the resume record's bytes and the ring's text. The next run opens
// the store, takes the record, receives a line, walks the ring in the
// viewer (ESC every 20 virtual ms) and keeps both again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "core/resume_record.h"
#include "fuzz_machine.h"
#include "scrollback/scroll_header.h"
#include "scrollback/scroll_store.h"
#include "work_clock.h"

namespace {

constexpr int kEmsPages = 6;  // four of ring, the two pager pages last
constexpr size_t kPage = tw::PersistentMemory::kEmsPageBytes;
constexpr size_t kNumbers = 11;

uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A header from the input's numbers, near the ring's size so that both
// positions inside and just outside it come.
std::array<uint8_t, tw::ScrollHeader::kBytes> header(const uint8_t* n, uint32_t ring, bool check_holds) {
  tw::ScrollHeader h;
  const auto near = [&](int i) { return u32(n + 4 * i) % (ring + 64); };
  h.size = check_holds ? ring : u32(n);
  h.write_pos = near(1);
  h.oldest_pos = near(2);
  h.saved_view_pos = near(3);
  h.auto_mark = near(4) % 12;
  h.wrapped = n[20] & 1;
  for (int i = 0; i < tw::ScrollHeader::kMarks; ++i) h.marks[i] = i < 6 ? near(5 + i) : 0;
  std::array<uint8_t, tw::ScrollHeader::kBytes> out{};
  h.write(out);
  if (!check_holds) out[n[21] % out.size()] ^= n[22];
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 + 4 * kNumbers) return 0;
  const uint8_t flags = data[0];
  const uint8_t* numbers = data + 1;
  size_t at = 1 + 4 * kNumbers;
  const size_t nkeys = std::min<size_t>(data[at] & 0x0F, size - at - 1);
  const std::string_view keys(reinterpret_cast<const char*>(data + at + 1), nkeys);
  at += 1 + nkeys;
  const std::string_view rest(reinterpret_cast<const char*>(data + at), size - at);
  const std::string_view rec_bytes = rest.substr(0, std::min(rest.size(), tw::ResumeRecord::kBytes));
  const std::string_view ring_text = rest.substr(rec_bytes.size());

  const bool gvram = flags & 4;
  const size_t file_bytes = gvram ? tw::PersistentMemory::kGvramBytes : kEmsPages * kPage;
  const size_t area = gvram ? file_bytes : 4 * kPage;
  std::vector<uint8_t> file(file_bytes, 0);
  const auto h = header(numbers, static_cast<uint32_t>(area - tw::ScrollHeader::kBytes), flags & 1);
  std::copy(h.begin(), h.end(), file.begin());
  for (size_t i = 0; i < ring_text.size() && tw::ScrollHeader::kBytes + i < area; ++i)
    file[tw::ScrollHeader::kBytes + i] = static_cast<uint8_t>(ring_text[i]);
  if (!gvram) {
    uint8_t* rec = file.data() + 4 * kPage;
    std::memcpy(rec, rec_bytes.data(), rec_bytes.size());
    if (flags & 2) {
      const uint16_t sum = tw::ResumeRecord::check_value(std::span<const uint8_t>(rec, tw::ResumeRecord::kBytes));
      rec[0] = static_cast<uint8_t>(sum & 0xFF);
      rec[1] = static_cast<uint8_t>(sum >> 8);
    }
  }
  const std::string& dir = tw::fuzz::scratch_dir("kept");
  std::remove((dir + "/TARNWICK.EMS").c_str());
  std::remove((dir + "/TARNWICK.GV0").c_str());
  tw::fuzz::write_file(dir + (gvram ? "/TARNWICK.GV0" : "/TARNWICK.EMS"),
                       std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));

  tw::fuzz::FuzzMachine<tw::fuzz::WorkClock> fm(keys, 20);
  fm.m.files.set_root(dir);
  fm.m.files.set_current_dir(dir);
  fm.m.pmem.set_directory("");
  tw::Program p(fm.m);
  p.con.con_set_mode(0);
  p.con.con_set_window(1, 24);
  p.scroll.scroll_open(tw::ScrollStore::Kind::Persistent, 96);
  p.resume.resume_load();
  for (char c : std::string_view("a line after the start\r\n")) p.pump.rx_line_byte(static_cast<uint8_t>(c));
  p.viewer.viewer_open_key(0x7F);
  p.resume.resume_save();
  p.scroll.scroll_keep();
  return 0;
}
