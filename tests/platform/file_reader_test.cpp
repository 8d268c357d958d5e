#include "platform/file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

struct Files {
  test::TempDir t;
  TimeZone zone = TimeZone::from_tz("GMT0");
  DosFiles files{zone};
  std::vector<std::string> notes;
  Files() {
    files.set_root(t.path());
    files.set_current_dir(t.path());
    files.hooks.note = [this](const std::string& n) { notes.push_back(n); };
  }
};

// What a file is made as in the test's directory.
enum class Kind { kText, kMissing, kZeroDevice, kFifo, kDirectory, kOverCap };

void make(const Files& f, const std::string& name, Kind kind) {
  const std::string path = f.t / name;
  switch (kind) {
    case Kind::kText: f.t.file(name, "one\r\ntwo\r\n"); break;
    case Kind::kMissing: break;
    case Kind::kZeroDevice: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
    case Kind::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Kind::kDirectory: f.t.dir(name); break;
    case Kind::kOverCap:
      f.t.file(name);
      std::filesystem::resize_file(path, kInputFileMax + 1);  // sparse: no disk used
      break;
  }
}

struct Case {
  const char* what;
  Kind kind;
  const char* note;  // the one note, empty: none
};
constexpr Case kCases[] = {
    {"a regular file is read whole", Kind::kText, ""},
    {"a missing file is the caller's to tell", Kind::kMissing, ""},
    {"an endless device", Kind::kZeroDevice, "QXV.DAT: not a regular file, not read"},
    {"a FIFO", Kind::kFifo, "QXV.DAT: not a regular file, not read"},
    {"a directory", Kind::kDirectory, "QXV.DAT: not a regular file, not read"},
    {"a file above the cap", Kind::kOverCap, "QXV.DAT: too large (at most 16777216 bytes), not read"},
};

TEST(InputFiles, OnlyRegularFilesBelowTheCapAreReadAndARefusalIsToldOnce) {
  for (const Case& c : kCases) {
    Files f;
    make(f, "QXV.DAT", c.kind);
    FilePtr in = f.files.open("A:\\qxv.dat", "rb");
    EXPECT_EQ(in != nullptr, c.kind == Kind::kText) << c.what;
    if (in) {
      std::array<char, 32> buf{};
      EXPECT_EQ(std::string(buf.data(), std::fread(buf.data(), 1, buf.size(), in.get())), "one\r\ntwo\r\n") << c.what;
    }
    const std::vector<std::string> want = *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{};
    EXPECT_EQ(f.notes, want) << c.what;
    // Asked for, the note comes back to the caller instead.
    std::string refusal;
    EXPECT_EQ(f.files.open("qxv.dat", "rb", &refusal) != nullptr, c.kind == Kind::kText) << c.what;
    EXPECT_EQ(refusal, c.note) << c.what;
    EXPECT_EQ(f.notes.size(), want.size()) << c.what;
    // For update too (the access stamp), but a big file is no reason not to.
    FilePtr upd = f.files.open("qxv.dat", "r+b", &refusal);
    EXPECT_EQ(upd != nullptr, c.kind == Kind::kText || c.kind == Kind::kOverCap) << c.what;
    const bool special = c.kind == Kind::kZeroDevice || c.kind == Kind::kFifo;
    EXPECT_EQ(refusal, special ? c.note : "") << c.what;
  }
}

TEST(InputFiles, TheReadIsAskedBetweenPiecesAndStopsWhenToldTo) {
  Files f;
  f.t.file("BIG.TXT", std::string(3 * kInputFileChunk + 10, 'x'));
  int asked = 0;
  f.files.hooks.go_on = [&] { return ++asked < 2; };
  EXPECT_EQ(f.files.open("big.txt", "rb"), nullptr);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(f.notes, std::vector<std::string>{"BIG.TXT: reading stopped"});
  // Going on, the whole file comes.
  asked = -100;
  FilePtr in = f.files.open("big.txt", "rb");
  ASSERT_NE(in, nullptr);
  std::fseek(in.get(), 0, SEEK_END);
  EXPECT_EQ(std::ftell(in.get()), static_cast<long>(3 * kInputFileChunk + 10));
}

TEST(InputFiles, AnEmptyFileAndOneThatSaysItIsEmptyAreReadAsTheyAre) {
  Files f;
  f.t.file("EMPTY.TXT");
  FilePtr e = f.files.open("empty.txt", "r");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::fgetc(e.get()), EOF);
  // The kernel's own files say 0 bytes and have more.
  const FileRead r = read_input_file("/proc/self/status", "STATUS");
  EXPECT_EQ(r.result, FileRead::kRead);
  EXPECT_NE(r.text.find("Name:"), std::string::npos);
  EXPECT_EQ(read_input_file("/proc/self/status", "STATUS", 8).note, "STATUS: too large (at most 8 bytes), not read");
}

}  // namespace
}  // namespace tw
