#include "platform/home_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An installed tree is found beside the program, a build tree only from
// the build directory itself; a program anywhere else has no samples.
TEST(InstalledFiles, FoundFromTheProgramsOwnPlace) {
  const test::TempDir t;
  t.file("usr/share/tarnwick/QXV.DAT");
  t.dir("usr/bin");
  t.file("src/share/QXV.DAT");
  t.dir("src/build");
  t.dir("elsewhere/bin");
  t.file("odd/share/tarnwick/QXV.DAT/x");  // a directory where the phone book should be
  t.dir("odd/bin");
  const std::string src_share = t / "src/share";
  const struct {
    std::string own, build;
    std::string samples, programs;
  } cases[] = {
      {t / "usr/bin", t / "src/build", t / "usr/share/tarnwick/", t / "usr/libexec/tarnwick/"},
      {t / "src/build", t / "src/build", src_share + "/", t / "src/build/"},
      {t / "src/build/", t / "src/build", src_share + "/", t / "src/build/"},
      {t / "elsewhere/bin", t / "src/build", "", ""},
      {t / "odd/bin", t / "src/build", "", ""},
      {"", t / "src/build", "", ""},
  };
  for (const auto& c : cases) {
    const InstalledFiles f = InstalledFiles::find(c.own, c.build, src_share);
    EXPECT_EQ(f.samples, c.samples) << c.own;
    EXPECT_EQ(f.programs, c.programs) << c.own;
  }
}

TEST(UserHomePlace, XdgDataHomeElseTheDefaultUnderHome) {
  const struct {
    const char* xdg;
    const char* home;
    std::string want;
  } cases[] = {
      {"/data", "/home/u", "/data/tarnwick/"},
      {"/data/", "/home/u", "/data/tarnwick/"},
      {"relative/data", "/home/u", "/home/u/.local/share/tarnwick/"},  // not absolute: ignored
      {"", "/home/u", "/home/u/.local/share/tarnwick/"},
      {nullptr, "/home/u/", "/home/u/.local/share/tarnwick/"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const auto& c : cases) {
    Environment env;
    if (c.xdg) env.set("XDG_DATA_HOME", c.xdg);
    if (c.home) env.set("HOME", c.home);
    EXPECT_EQ(user_home_place(env), c.want) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(ModemDirectoryFor, TheDemoLineNamesTheGivenDemoHostQuotedForTheShell) {
  const std::string sample = "# c\n0120-0000 exec:\"${TW_DEMO_HOST:-build/tw_demo_host}\"\n0120-2323 localhost:2323\n";
  const struct {
    std::string host, want_line;
  } cases[] = {
      {"/usr/libexec/tarnwick/tw_demo_host", "0120-0000 exec:\"${TW_DEMO_HOST:-/usr/libexec/tarnwick/tw_demo_host}\""},
      {"/o$d/a\"b`c\\/tw_demo_host", "0120-0000 exec:\"${TW_DEMO_HOST:-/o\\$d/a\\\"b\\`c\\\\/tw_demo_host}\""},
  };
  for (const auto& c : cases) {
    const std::string out = modem_directory_for(sample, c.host);
    EXPECT_NE(out.find(c.want_line + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("0120-2323 localhost:2323\n"), std::string::npos);
  }
  EXPECT_EQ(modem_directory_for("0120-1 host:1\n", "/x"), "0120-1 host:1\n");
}

TEST(MakeHome, MadeOnceFromTheSamplesForTheUserAlone) {
  const test::TempDir t;
  for (std::string_view name : kSampleFiles) t.file("share/" + std::string(name), "sample " + std::string(name));
  t.file("share/QXMODEM.DIR", "0120-0000 exec:\"${TW_DEMO_HOST:-build/tw_demo_host}\"\n");
  t.file("share/TARNWICK.EMS", "a demo run's memory");  // not a sample
  t.file("data/tarnwick.making/half", "what a start cut short left");
  const InstalledFiles from{t / "share/", t / "libexec/"};
  const std::string home = t / "data/tarnwick/";
  std::string error;
  ASSERT_EQ(make_home(home, from, error), HomeMade::Made) << error;
  EXPECT_EQ(fs::status(home).permissions() & fs::perms::all, fs::perms::owner_all);
  for (std::string_view name : kSampleFiles) {
    if (name == "QXMODEM.DIR") continue;
    EXPECT_EQ(slurp(home + std::string(name)), "sample " + std::string(name)) << name;
  }
  EXPECT_EQ(slurp(home + "QXMODEM.DIR"), "0120-0000 exec:\"${TW_DEMO_HOST:-" + t / "libexec/tw_demo_host" + "}\"\n");
  EXPECT_FALSE(fs::exists(home + "TARNWICK.EMS"));
  EXPECT_FALSE(fs::exists(t / "data/tarnwick.making"));

  // A second start finds it and leaves what the user changed.
  t.file("data/tarnwick/QXV.DAT", "the user's own");
  EXPECT_EQ(make_home(home, from, error), HomeMade::Existed);
  EXPECT_EQ(slurp(home + "QXV.DAT"), "the user's own");

  // Without samples the home is made empty; where it cannot be, it says why.
  EXPECT_EQ(make_home(t / "other/tarnwick/", InstalledFiles{}, error), HomeMade::Made);
  EXPECT_TRUE(fs::is_empty(t / "other/tarnwick"));
  t.file("blocked", "a file where a directory should be");
  EXPECT_EQ(make_home(t / "blocked/tarnwick/", from, error), HomeMade::Failed);
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

}  // namespace
}  // namespace tw
