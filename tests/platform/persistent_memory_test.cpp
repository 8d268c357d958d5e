#include "platform/persistent_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/temp_dir.h"

namespace tw {
namespace {

struct Home {
  test::TempDir t;
  TimeZone zone;
  DosFiles files{zone};
  Home() {
    files.set_root(t.path());
    files.set_current_dir(t.path());
  }
};

std::string read(std::span<const uint8_t> mem, size_t at, size_t n) {
  return std::string(reinterpret_cast<const char*>(mem.data() + at), n);
}
void write(std::span<uint8_t> mem, size_t at, std::string_view s) { std::memcpy(mem.data() + at, s.data(), s.size()); }

TEST(PersistentMemory, EachGraphicsBankOutlivesTheProgramInItsOwnFile) {
  Home h;
  {
    PersistentMemory pm(h.files);
    pm.set_directory("qx\\");
    std::filesystem::create_directory(h.t / "QX");
    pm.bank_port_out(1);
    auto g = pm.gvram();
    ASSERT_EQ(g.size(), PersistentMemory::kGvramBytes);
    EXPECT_TRUE(pm.gvram_persistent(1));
    write(g, g.size() - 4, "bank");
  }
  EXPECT_EQ(std::filesystem::file_size(h.t / "QX/TARNWICK.GV1"), PersistentMemory::kGvramBytes);
  PersistentMemory next(h.files);
  next.set_directory("QX\\");
  EXPECT_EQ(next.selected_bank(), 0);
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
  EXPECT_EQ(pm.ems_find("Tarnwick", handle), emserr::kNameNotFound);
  ASSERT_TRUE(PersistentMemory::create_ems_file(h.t / "TARNWICK.EMS", 5));
  ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
  int pages = 0;
  ASSERT_EQ(pm.ems_pages(handle, pages), emserr::kOk);
  EXPECT_EQ(pages, 5);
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
    ASSERT_EQ(pm.ems_map(handle, 3, 0), emserr::kOk);
    ASSERT_EQ(pm.ems_map(handle, 4, 1), emserr::kOk);
    auto frame = pm.ems_frame();
    ASSERT_EQ(frame.size(), 4 * kPage);
    write(frame, kPage - 2, "page");  // runs from logical page 3 into 4
    EXPECT_EQ(pm.ems_map(handle, 5, 0), emserr::kBadLogicalPage);
    EXPECT_EQ(pm.ems_map(handle, 0, 4), emserr::kBadPhysicalPage);
    EXPECT_EQ(pm.ems_map(handle + 1, 0, 0), emserr::kBadHandle);
  }
  PersistentMemory pm(h.files);
  int handle = 0;
  ASSERT_EQ(pm.ems_find("Tarnwick", handle), emserr::kOk);
  ASSERT_EQ(pm.ems_map(handle, 4, 2), emserr::kOk);
  ASSERT_EQ(pm.ems_map(handle, 3, 3), emserr::kOk);
  const auto frame = pm.ems_frame();
  EXPECT_EQ(read(frame, 2 * kPage, 2), "ge");
  EXPECT_EQ(read(frame, 4 * kPage - 2, 2), "pa");
  ASSERT_EQ(pm.ems_map(handle, -1, 3), emserr::kOk);  // unmapped: the frame page is empty
  EXPECT_EQ(read(frame, 4 * kPage - 2, 2), std::string(2, '\0'));
}

}  // namespace
}  // namespace tw
