// The built program on the real platform: the texts it prints before it
// takes the screen over, and its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include <filesystem>

#include "core/banner.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

// A status of -1 means that the command could not be started or did not exit normally, so it never
// equals an expected exit code.
struct BinaryRun {
  std::string out;
  int status = -1;
};

// Runs cmd through the shell and collects its standard output only; a caller that wants the error
// output redirects it within cmd. The pipe is read to its end before pclose waits, so long output
// cannot block the child.
BinaryRun run_command(const std::string& cmd) {
  BinaryRun r;
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) r.out.append(buf.data(), n);
  const int ws = ::pclose(f);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return r;
}

// Unsets the two variables and fixes the locale so that the caller's environment does not change
// the output. Input comes from /dev/null, and errors are merged into out. The shell parses args,
// so special characters in it need quoting.
BinaryRun run_binary(const std::string& args) {
  return run_command(std::string("env -u QXHOME -u QXLINE LC_ALL=C.UTF-8 ") + TW_BINARY + " " + args +
                     " </dev/null 2>&1");
}

TEST(Binary, HelpPrintsTheBannerAndEveryHelpLineInUtf8) {
  const BinaryRun r = run_binary("-h");
  EXPECT_EQ(r.status, 0);
  // rfind from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(r.out.rfind(kBanner, 0), 0u);
  for (const char* line :
       {"-b[-][96] : スクロールバッファを指定キロバイト確保します\n",
        "-bg[-][96]: G-VRAM bank 0 を使用します．- でグラフィック表示を消します\n",
        "-bm[96]   : メインメモリを使用します\n", "\t\t既定値は G-VRAM bank 1, 96kbytes\n",
        "-eA:\\QX   : QXHOME ディレクトリを指定します\n", "-dQX.DAT  : ＢＢＳリスト名を指定します\n",
        "-s2400MNP : ボーレートを指定します（オプション MNP または ARQ）\n",
        "\t\t75, 150, 300 ... 9600, 19200, 38400 / 57600, 115200, 230400 bps\n",
        "-n        : マルチダイアルをノンストップで実行（オートパイロット）\n",
        "-a10      : 立ち上げ後 XX 分経過した時点で終了\n",
        "-t04:00   : 指定時刻までスリープします（-a より前に記述して下さい）\n", "-pmodem   : "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_NE(r.out.find("-a        : オートパイロット完了後，ＭＳ"), std::string::npos);
}

TEST(Binary, LongHelpIsTheHelp) {
  const BinaryRun help = run_binary("-h");
  const BinaryRun r = run_binary("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, help.out);
}

// The whole output is compared, so a banner printed before the message would fail here. The exit
// code is the same as for the help; only the text tells them apart.
TEST(Binary, InvalidOptionPrintsItsMessageAndExitsWithZero) {
  const BinaryRun r = run_binary("-x");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "'x': 無効なオプションがあります. QX/h for help\n");
}

TEST(Binary, InstallPutsTheProgramTheManualPageAndTheSampleHome) {
  const test::TempDir prefix;
  const std::string build = std::filesystem::path(TW_BINARY).parent_path().string();
  const BinaryRun install = run_command("cmake --install '" + build + "' --prefix '" + prefix.path() + "' 2>&1");
  ASSERT_EQ(install.status, 0) << install.out;
  for (const char* file : {"bin/tarnwick", "bin/qxdial", "libexec/tarnwick/tw_demo_host", "libexec/tarnwick/tw_modem",
                           "share/man/man1/tarnwick.1", "share/tarnwick/QXV.DAT", "share/tarnwick/QXV.HLP", "share/tarnwick/QXVEN.HLP",
                           "share/tarnwick/QX.BCH", "share/tarnwick/QXMODEM.DIR", "share/tarnwick/QX.FEE",
                           "share/tarnwick/qx.cal"})
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
  // The page reads without a warning from the formatter.
  const BinaryRun page = run_command("LC_ALL=C.UTF-8 man --warnings -l '" + (prefix / "share/man/man1/tarnwick.1") +
                                     "' 2>&1 >/dev/null");
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out, "");
}

}  // namespace
}  // namespace tw
