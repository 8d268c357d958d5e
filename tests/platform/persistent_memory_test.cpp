#include "platform/persistent_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>
#include <unistd.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/resource.h>

#include "support/temp_dir.h"

namespace tw {
namespace {

// Members are built in the order declared, so zone exists before files takes it. A
// PersistentMemory declared after a Home is destroyed first, while the directory and files objects
// still exist.
struct Home {
  test::TempDir t;
  TimeZone zone;
  DosFiles files{zone};
  Home() {
    files.set_root(t.path());
    files.set_current_dir(t.path());
  }
};

// Neither helper checks bounds: at plus the length must stay within mem. Zero bytes are kept in
// the result, so it can be compared with a string of NULs.
std::string read(std::span<const uint8_t> mem, size_t at, size_t n) {
  return std::string(reinterpret_cast<const char*>(mem.data() + at), n);
}
void write(std::span<uint8_t> mem, size_t at, std::string_view s) { std::memcpy(mem.data() + at, s.data(), s.size()); }

TEST(PersistentMemory, EachGraphicsBankOutlivesTheProgramInItsOwnFile) {
  Home h;
  {
    PersistentMemory pm(h.files);
    // The directory does not exist yet and is named in lower case, while the file must turn up in
    // QX. The path is therefore resolved after this call, and case does not matter.
    pm.set_directory("qx\\");
    std::filesystem::create_directory(h.t / "QX");
    pm.bank_port_out(1);
    auto g = pm.gvram();
    ASSERT_EQ(g.size(), PersistentMemory::kGvramBytes);
    EXPECT_TRUE(pm.gvram_persistent(1));
    // The last four bytes are used so that the bank must reach the file up to its very end.
    write(g, g.size() - 4, "bank");
  }
  EXPECT_EQ(std::filesystem::file_size(h.t / "QX/TARNWICK.GV1"), PersistentMemory::kGvramBytes);
  PersistentMemory next(h.files);
  next.set_directory("QX\\");
  EXPECT_EQ(next.selected_bank(), 0);
  // A new object starts on bank 0, which has a file of its own, so nothing written to bank 1 may
  // show here.
  EXPECT_EQ(read(next.gvram(), PersistentMemory::kGvramBytes - 4, 4), std::string(4, '\0'));
  next.bank_port_out(0xFF);  // only bit 0 selects
  EXPECT_EQ(read(next.gvram(), PersistentMemory::kGvramBytes - 4, 4), "bank");
}

TEST(PersistentMemory, WithoutAUsableDirectoryGraphicsMemoryIsStillThereButNotKept) {
  Home h;
  PersistentMemory pm(h.files);
  pm.set_directory("NODIR\\");
  EXPECT_EQ(pm.gvram().size(), PersistentMemory::kGvramBytes);
  EXPECT_FALSE(pm.gvram_persistent(0));
}

TEST(PersistentMemory, ExpandedMemoryHandleExistsOnlyWhenItsFileWasMade) {
  Home h;
  PersistentMemory pm(h.files);
  pm.set_directory("");
  int handle = -1;
  EXPECT_EQ(pm.ems_status(), emserr::kOk);
  // The status is good even with no file; only the handle is missing. The same object finds it
  // once the file is made, so a failed search must not be remembered.
  EXPECT_EQ(pm.ems_find("Tarnwick", handle), emserr::kNameNotFound);
  ASSERT_TRUE(PersistentMemory::create_ems_file(h.t / "TARNWICK.EMS", 5));
  ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
  int pages = 0;
  ASSERT_EQ(pm.ems_pages(handle, pages), emserr::kOk);
  EXPECT_EQ(pages, 5);
  // An EMS handle name has eight characters, which "Tarnwick" fills exactly; this one has eleven.
  EXPECT_EQ(pm.ems_find("TooLongName", handle), emserr::kNameNotFound);
}

TEST(PersistentMemory, MappedPagesAppearInTheFrameAndOutliveTheProgram) {
  Home h;
  ASSERT_TRUE(PersistentMemory::create_ems_file(h.t / "TARNWICK.EMS", 5));
  constexpr size_t kPage = PersistentMemory::kEmsPageBytes;
  {
    PersistentMemory pm(h.files);
    int handle = 0;
    ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
    // The arguments are handle, logical page and frame page. Logical pages 3 and 4 come to lie
    // side by side in the frame.
    ASSERT_EQ(pm.ems_map(handle, 3, 0), emserr::kOk);
    ASSERT_EQ(pm.ems_map(handle, 4, 1), emserr::kOk);
    auto frame = pm.ems_frame();
    ASSERT_EQ(frame.size(), 4 * kPage);
    write(frame, kPage - 2, "page");  // runs from logical page 3 into 4
    // Five pages are numbered 0 to 4 and the four frame pages 0 to 3, so 5 and 4 are the first
    // numbers out of range.
    EXPECT_EQ(pm.ems_map(handle, 5, 0), emserr::kBadLogicalPage);
    EXPECT_EQ(pm.ems_map(handle, 0, 4), emserr::kBadPhysicalPage);
    EXPECT_EQ(pm.ems_map(handle + 1, 0, 0), emserr::kBadHandle);
  }
  PersistentMemory pm(h.files);
  int handle = 0;
  ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
  // The two pages come back in the opposite order. "ge", the start of page 4, is now at the start
  // of frame page 2, and "pa", the end of page 3, at the very end of frame page 3.
  ASSERT_EQ(pm.ems_map(handle, 4, 2), emserr::kOk);
  ASSERT_EQ(pm.ems_map(handle, 3, 3), emserr::kOk);
  const auto frame = pm.ems_frame();
  EXPECT_EQ(read(frame, 2 * kPage, 2), "ge");
  EXPECT_EQ(read(frame, 4 * kPage - 2, 2), "pa");
  ASSERT_EQ(pm.ems_map(handle, -1, 3), emserr::kOk);  // unmapped: the frame page is empty
  EXPECT_EQ(read(frame, 4 * kPage - 2, 2), std::string(2, '\0'));
}

TEST(PersistentMemory, APageKeepsWhatWasWrittenWhereverItIsMapped) {
  // A page in the frame is held there alone; it goes back to the handle's
  // pages when it leaves, and a second frame page shows it as it is now.
  Home h;
  ASSERT_TRUE(PersistentMemory::create_ems_file(h.t / "TARNWICK.EMS", 3));
  constexpr size_t kPage = PersistentMemory::kEmsPageBytes;
  {
    PersistentMemory pm(h.files);
    int handle = 0;
    ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
    // Taken before anything is mapped and used to the end of the block, so the frame has to stay
    // at one address while pages come and go in it.
    auto frame = pm.ems_frame();
    ASSERT_EQ(pm.ems_map(handle, 1, 0), emserr::kOk);
    write(frame, 10, "one");
    ASSERT_EQ(pm.ems_map(handle, 1, 1), emserr::kOk);  // the same page twice
    EXPECT_EQ(read(frame, kPage + 10, 3), "one");
    ASSERT_EQ(pm.ems_map(handle, 2, 0), emserr::kOk);  // page 1 goes out of frame page 0
    ASSERT_EQ(pm.ems_map(handle, -1, 1), emserr::kOk);  // and out of frame page 1
    // Frame page 0 now shows logical page 2, which was never written; zeros here mean that "one"
    // left with page 1.
    EXPECT_EQ(read(frame, 10, 3), std::string(3, '\0'));
    ASSERT_EQ(pm.ems_map(handle, 1, 3), emserr::kOk);
    EXPECT_EQ(read(frame, 3 * kPage + 10, 3), "one");
    write(frame, 3 * kPage + 20, "two");
    pm.flush();
    // Only the destructor runs after this write, so it has to save mapped pages as flush() does.
    write(frame, 3 * kPage + 30, "three");  // still in the frame after the flush
  }
  PersistentMemory pm(h.files);
  int handle = 0;
  ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
  ASSERT_EQ(pm.ems_map(handle, 1, 2), emserr::kOk);
  const auto frame = pm.ems_frame();
  EXPECT_EQ(read(frame, 2 * kPage + 10, 3), "one");
  EXPECT_EQ(read(frame, 2 * kPage + 20, 3), "two");
  EXPECT_EQ(read(frame, 2 * kPage + 30, 5), "three");
}

// Matches any part of a note, so callers give only the words that matter. The whole batch taken is
// dropped after the search.
bool noted(PersistentMemory& pm, std::string_view text) {
  for (const std::string& n : pm.take_notes())
    if (n.find(text) != std::string::npos) return true;
  return false;
}

TEST(PersistentMemory, FilesOfTheWrongSizeOrALinkAreRefusedWithANote) {
  // Each case puts one unusable file where bank 1 expects its own. 200 * 1024 is the 204800 of the
  // note; the link case ignores bytes, as its target is written separately.
  const struct {
    const char* what;
    size_t bytes;
    bool link;
    const char* note;
  } cases[] = {
      {"truncated", 10, false, "is 10 bytes, not 98304"},
      {"oversized", 200 * 1024, false, "is 204800 bytes, not 98304"},
      {"a link", 0, true, "is a symbolic link"},
  };
  for (const auto& c : cases) {
    Home h;
    const std::string file = h.t / "TARNWICK.GV1";
    const std::string target = h.t / "elsewhere";
    if (c.link) {
      std::ofstream(target) << "not yours";
      std::filesystem::create_symlink(target, file);
    } else {
      std::ofstream(file, std::ios::binary) << std::string(c.bytes, 'x');
    }
    {
      PersistentMemory pm(h.files);
      pm.set_directory("");
      pm.bank_port_out(1);
      auto g = pm.gvram();
      ASSERT_EQ(g.size(), PersistentMemory::kGvramBytes) << c.what;
      EXPECT_FALSE(pm.gvram_persistent(1)) << c.what;
      EXPECT_TRUE(noted(pm, c.note)) << c.what;
      write(g, 0, "run");
    }
    if (c.link) {
      // "not yours" is nine characters, so a target stretched to the size of a bank would show at
      // once.
      EXPECT_EQ(std::filesystem::file_size(target), 9u);  // the link's target untouched
    } else {
      EXPECT_EQ(std::filesystem::file_size(file), c.bytes) << c.what;
    }
  }
}

// A handle's file that holds no whole pages (emptied or cut short by another
// program, or too large) is no handle; installing the handle makes it again.
TEST(PersistentMemory, AHandleFileOfNoWholePagesIsMadeAgainAtInstall) {
  for (const size_t bytes : {size_t{0}, size_t{1000}, size_t{16 * 1024 * 513}}) {
    Home h;
    const std::string file = h.t / "TARNWICK.EMS";
    std::filesystem::resize_file((std::ofstream(file), file), bytes);
    {
      PersistentMemory pm(h.files);
      int handle = 0;
      EXPECT_EQ(pm.ems_find("Tarnwick", handle), emserr::kNameNotFound) << bytes;
      EXPECT_TRUE(noted(pm, "not a whole number of 16 KB pages")) << bytes;
      EXPECT_EQ(pm.ems_find("Tarnwick", handle), emserr::kNameNotFound) << bytes;
      EXPECT_TRUE(pm.take_notes().empty()) << bytes;  // said once
    }
    EXPECT_EQ(std::filesystem::file_size(file), bytes);  // finding alone changes nothing
    PersistentMemory pm(h.files);
    ASSERT_TRUE(pm.ems_install("Tarnwick", 6)) << bytes;
    const auto notes = pm.take_notes();
    ASSERT_EQ(notes.size(), 1u) << bytes;
    EXPECT_EQ(notes[0], "TARNWICK.EMS was " + std::to_string(bytes) + " bytes, no handle: made again with 6 pages");
    int handle = 0, pages = 0;
    ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
    pm.ems_pages(handle, pages);
    EXPECT_EQ(pages, 6);
    EXPECT_TRUE(pm.ems_persistent(handle));
    EXPECT_EQ(std::filesystem::file_size(file), 6 * PersistentMemory::kEmsPageBytes) << bytes;
  }
}

// Made or found, a file's space is taken at once: a keep at the end cannot
// find the disk full.
TEST(PersistentMemory, TheFilesSpaceIsTakenWhenTheyAreMadeOrFound) {
  Home h;
  std::filesystem::resize_file((std::ofstream(h.t / "TARNWICK.GV0"), h.t / "TARNWICK.GV0"),
                               PersistentMemory::kGvramBytes);  // sparse, as an older run made it
  PersistentMemory pm(h.files);
  ASSERT_TRUE(pm.ems_install("Tarnwick", 6));
  pm.bank_port_out(1);
  ASSERT_EQ(pm.gvram().size(), PersistentMemory::kGvramBytes);
  pm.bank_port_out(0);
  ASSERT_EQ(pm.gvram().size(), PersistentMemory::kGvramBytes);
  for (const char* name : {"TARNWICK.EMS", "TARNWICK.GV1", "TARNWICK.GV0"}) {
    struct stat st{};
    ASSERT_EQ(::stat((h.t / name).c_str(), &st), 0) << name;
    EXPECT_GE(static_cast<off_t>(st.st_blocks) * 512, st.st_size) << name << " is sparse";
  }
}

// With no room for a file, the program is told once and nothing is left
// behind; the memory is there all the same.
int no_room_checks(const std::string& dir) {
  int failed = 0;
  const rlimit small{64 * 1024, 64 * 1024};  // a disk that holds less than either file
  ::setrlimit(RLIMIT_FSIZE, &small);
  ::signal(SIGXFSZ, SIG_IGN);
  TimeZone zone;
  DosFiles files(zone);
  files.set_root(dir);
  files.set_current_dir(dir);
  PersistentMemory pm(files);
  if (pm.ems_install("Tarnwick", 6)) failed |= 1;
  if (pm.gvram().size() != PersistentMemory::kGvramBytes || pm.gvram_persistent(0)) failed |= 2;
  const auto notes = pm.take_notes();
  if (notes.size() != 2 || notes[0].find("TARNWICK.EMS: no room for its 98304 bytes") != 0 ||
      notes[1].find("TARNWICK.GV0: no room for its 98304 bytes") != 0)
    failed |= 4;
  int handle = 0;
  if (pm.ems_find("Tarnwick", handle) == emserr::kOk || !pm.take_notes().empty()) failed |= 8;
  if (std::filesystem::exists(dir + "/TARNWICK.EMS") || std::filesystem::exists(dir + "/TARNWICK.GV0")) failed |= 16;
  return failed;
}

TEST(PersistentMemory, NoRoomForAFileIsSaidOnceAndLeavesNoFile) {
  Home h;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(no_room_checks(h.t.path()));
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits)";
}

TEST(PersistentMemory, AHandleIsMadePrivateOnceAndFoundAfterwards) {
  Home h;
  {
    PersistentMemory pm(h.files);
    ASSERT_TRUE(pm.ems_install("Tarnwick", 6));
    int handle = 0, pages = 0;
    ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
    pm.ems_pages(handle, pages);
    EXPECT_EQ(pages, 6);
    ASSERT_EQ(pm.ems_map(handle, 5, 0), emserr::kOk);
    write(pm.ems_frame(), 0, "kept");
  }
  struct stat st{};
  ASSERT_EQ(::stat((h.t / "TARNWICK.EMS").c_str(), &st), 0);
  // The mask strips the file type and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  PersistentMemory pm(h.files);
  ASSERT_TRUE(pm.ems_install("Tarnwick", 3));  // the one there is used, whatever is asked
  int handle = 0, pages = 0;
  pm.ems_find("Tarnwick", handle);
  pm.ems_pages(handle, pages);
  EXPECT_EQ(pages, 6);
  ASSERT_EQ(pm.ems_map(handle, 5, 3), emserr::kOk);
  EXPECT_EQ(read(pm.ems_frame(), 3 * PersistentMemory::kEmsPageBytes, 4), "kept");
}

TEST(PersistentMemory, ASecondProgramOnTheSameFilesKeepsNothingInThem) {
  Home h;
  // Two objects in one process stand for two programs. No set_directory() is called, so the files
  // land in the current directory that Home set. first reaches bank 1 ahead of second and so holds
  // the file.
  PersistentMemory first(h.files), second(h.files);
  first.bank_port_out(1);
  second.bank_port_out(1);
  write(first.gvram(), 0, "first");
  write(second.gvram(), 0, "second");
  EXPECT_TRUE(first.gvram_persistent(1));
  EXPECT_FALSE(second.gvram_persistent(1));
  EXPECT_TRUE(noted(second, "in use by another program"));
  second.flush();
  first.flush();
  std::ifstream f(h.t / "TARNWICK.GV1", std::ios::binary);
  std::string head(6, '\0');
  f.read(head.data(), 6);
  EXPECT_EQ(head.substr(0, 5), "first");
}

// A second program in a home whose handle another one holds makes no file of
// its own there (no graphics bank left behind) and says so once.
TEST(PersistentMemory, ASecondProgramInAHomeInUseMakesNoFilesOfItsOwn) {
  Home h;
  PersistentMemory first(h.files), second(h.files);
  ASSERT_TRUE(first.ems_install("Tarnwick", 6));
  EXPECT_FALSE(second.ems_install("Tarnwick", 6));
  int handle = 0;
  EXPECT_EQ(second.ems_find("Tarnwick", handle), emserr::kNameNotFound);
  second.bank_port_out(1);
  EXPECT_EQ(second.gvram().size(), PersistentMemory::kGvramBytes);
  EXPECT_FALSE(second.gvram_persistent(1));
  const auto notes = second.take_notes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "TARNWICK.EMS is in use by another program: not kept in this run");
  second.flush();
  EXPECT_FALSE(std::filesystem::exists(h.t / "TARNWICK.GV1"));
}

TEST(PersistentMemory, AFileCutShortMeanwhileIsLetGoWithoutAFault) {
  Home h;
  PersistentMemory pm(h.files);
  ASSERT_TRUE(pm.ems_install("Tarnwick", 6));
  int handle = 0;
  pm.ems_find("Tarnwick", handle);
  pm.ems_map(handle, 0, 0);
  auto g = pm.gvram();
  // Both files shrink while their memory is in use, so the writes that follow must not depend on
  // the length of the file.
  std::filesystem::resize_file(h.t / "TARNWICK.GV0", 100);
  std::filesystem::resize_file(h.t / "TARNWICK.EMS", 0);
  write(g, g.size() - 4, "more");  // memory that stays usable
  write(pm.ems_frame(), 0, "more");
  pm.flush();
  // The flush finds the files changed and gives up persistence, but the contents stay in memory,
  // as the last check shows.
  EXPECT_FALSE(pm.gvram_persistent(0));
  EXPECT_FALSE(pm.ems_persistent(handle));
  EXPECT_TRUE(noted(pm, "was changed or removed by another program"));
  EXPECT_EQ(std::filesystem::file_size(h.t / "TARNWICK.GV0"), 100u);  // not grown back
  EXPECT_EQ(read(pm.ems_frame(), 0, 4), "more");
}

TEST(PersistentMemory, ZeroFilledAndRandomFilesAreMemoryLikeAnyOther) {
  // Of the right size they are taken: what they hold is for the store's
  // header check to judge.
  for (const bool random : {false, true}) {
    Home h;
    std::string bytes(PersistentMemory::kGvramBytes, '\0');
    // The seed is fixed and the generator's output is set by the standard, so each run tests the
    // same bytes.
    std::mt19937 gen(7);
    if (random)
      for (char& b : bytes) b = static_cast<char>(gen());
    std::ofstream(h.t / "TARNWICK.GV0", std::ios::binary) << bytes;
    PersistentMemory pm(h.files);
    EXPECT_EQ(read(pm.gvram(), 100, 8), bytes.substr(100, 8));
    EXPECT_TRUE(pm.gvram_persistent(0));
  }
}

}  // namespace
}  // namespace tw
