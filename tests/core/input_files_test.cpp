// Every reader of a file the user can put anything in place of: a FIFO or a
// directory is refused with one note naming the file, and ESC stops a long read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "batch/batch_rig.h"
#include "platform/file_reader.h"

namespace tw {
namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct Reader {
  const char* what;
  const char* file;  // what is put in place of it
  std::function<void(BatchRig&)> read;
};

const Reader kReaders[] = {
    {"the phone book at start-up", "QXV.DAT", [](BatchRig& r) { r.p.book.read_at_startup(); }},
    {"the help file", "QXV.HLP", [](BatchRig& r) { r.p.help.help_show('A'); }},
    {"the batch list", "QX.BCH", [](BatchRig& r) { r.p.menu.batch_list(); }},
    {"a batch called", "QX.BCH", [](BatchRig& r) { r.call("login"); }},
    {"a batch's own file", "LOGIN.BCH",
     [](BatchRig& r) {
       r.section("other", "nop");
       r.call("login");
     }},
    {"fopen", "DATA.TXT",
     [](BatchRig& r) {
       r.section("t", "fopen data.txt\nsetusr after=1");
       r.call("t");
       EXPECT_EQ(r.var("after"), "<none>");  // the batch stops at the refusal
     }},
    {"an upload", "DATA.TXT", [](BatchRig& r) { r.p.upload.upload_text("DATA.TXT", 0); }},
};

TEST(InputFiles, EveryReaderRefusesAFifoOrADirectoryWithOneNote) {
  for (const bool fifo : {true, false}) {
    for (const Reader& c : kReaders) {
      BatchRig r;
      const std::string path = r.dir / c.file;
      if (fifo) ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      else r.dir.dir(c.file);
      c.read(r);
      const std::string screen = r.screen();
      EXPECT_EQ(count(screen, std::string(c.file) + ": not a regular file, not read"), 1u)
          << c.what << (fifo ? " (FIFO)" : " (directory)") << "\n" << screen;
      EXPECT_EQ(count(screen, "見つかりません") + count(screen, "がありません"), 0u) << c.what << "\n" << screen;
    }
  }
}

TEST(InputFiles, EscStopsALongReadWithItsNote) {
  BatchRig r;
  std::string big = "#t\nsetusr ran=1\n";
  while (big.size() < 4 * kInputFileChunk) big += "; a comment line that fills the file to several pieces\n";
  r.dir.file("QX.BCH", big);
  r.host.type("\x1b");
  r.call("t");
  EXPECT_EQ(r.var("ran"), "<none>");
  EXPECT_NE(r.screen().find("QX.BCH: reading stopped"), std::string::npos) << r.screen();
  // Without the key the same file is read and run.
  r.p.batch.batch_abort = false;
  r.call("t");
  EXPECT_EQ(r.var("ran"), "1");
}

}  // namespace
}  // namespace tw
