// Appending as logs append: the final Ctrl-Z of a text file, CR LF, files
// that cannot be opened, and a write past the file-size limit in a child,
// where the kernel stops it.
#include "platform/append_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

std::string read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(AppendFile, WritesAtTheEndOrOverAFinalCtrlZ) {
  test::TempDir d;
  struct Case {
    std::string before;
    bool text;
    std::string after;
  } cases[] = {
      {"", true, "x\r\ny"},
      {"old\r\n\x1a", true, "old\r\nx\r\ny"},        // text mode reads the Ctrl-Z as the end
      {"old\r\n\x1a", false, "old\r\n\x1ax\ny"},     // binary mode keeps it
      {"a\x1a" "b", true, "a\x1a" "bx\r\ny"},        // only a final one
  };
  for (const Case& c : cases) {
    d.file("f.log", c.before);
    AppendFile f;
    ASSERT_TRUE(f.open(d / "f.log", c.text));
    size_t n = 0;
    EXPECT_EQ(f.write("x\ny", n), AppendFile::Result::kOk);
    f.close();
    EXPECT_EQ(read(d / "f.log"), c.after) << c.before;
  }
  // A new file is created; a directory, or a file in a missing directory, is not opened.
  AppendFile f;
  EXPECT_TRUE(f.open(d / "new.log", true));
  d.dir("dir.log");
  EXPECT_FALSE(f.open(d / "dir.log", true));
  EXPECT_FALSE(f.open(d / "no/such.log", true));
  EXPECT_FALSE(f.is_open());
}

// In a child held to 1000 bytes by RLIMIT_FSIZE: a write of 1500 bytes puts
// exactly 1000 into the file and reports no room; cut_to takes it back.
TEST(AppendFile, FileSizeLimitIsNoRoom) {
  test::TempDir d;
  const int status = test::status_with_file_size_limit(1000, [&] {
    AppendFile f;
    if (!f.open(d / "full.log", false)) return 10;
    size_t n = 0;
    if (f.write(std::string(1500, 'a'), n) != AppendFile::Result::kNoRoom) return 11;
    if (n != 1000 || f.position() != 1000) return 12;
    if (!f.cut_to(400) || f.write("b", n) != AppendFile::Result::kOk) return 13;
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read(d / "full.log"), std::string(400, 'a') + "b");
}

}  // namespace
}  // namespace tw
