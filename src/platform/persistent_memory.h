// Memory of the virtual PC-9801 that outlives the process: the graphics
// planes (two banks of 96 KB, one of them selected for CPU access through
// port 0A6h) and LIM expanded memory, each a memory-mapped file in the
// program directory (TARNWICK.GV0, TARNWICK.GV1; a handle named N is N.EMS).
//
// Expanded-memory handles are made outside the program, as under MS-DOS: a
// handle exists when its file does (for example `truncate -s 96K TARNWICK.EMS`
// makes "Tarnwick" with 6 pages of 16 KB). The page frame is one 64 KB area;
// mapping a logical page puts that part of the file there, so the frame
// reads and writes the handle's pages in place.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace tw {

// LIM EMS status codes (AH after INT 67h).
namespace emserr {
inline constexpr int kOk = 0;
inline constexpr int kSoftware = 0x80;
inline constexpr int kBadHandle = 0x83;
inline constexpr int kBadLogicalPage = 0x8A;
inline constexpr int kBadPhysicalPage = 0x8B;
inline constexpr int kNameNotFound = 0xA0;
}  // namespace emserr

// One mmap'ed area; unmapped when it goes.
class Mapping {
 public:
  Mapping() = default;
  Mapping(void* p, size_t n) : p_(static_cast<uint8_t*>(p)), n_(n) {}
  Mapping(Mapping&& o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr, o.n_ = 0; }
  Mapping& operator=(Mapping&& o) noexcept;
  ~Mapping() { reset(); }
  void reset();
  uint8_t* data() const { return p_; }
  size_t size() const { return n_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  uint8_t* p_ = nullptr;
  size_t n_ = 0;
};

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept;
  ~Fd() { reset(); }
  void reset();
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

class PersistentMemory {
 public:
  static constexpr size_t kGvramBytes = 96 * 1024;  // three planes of 32 KB from A800:0000
  static constexpr size_t kEmsPageBytes = 16 * 1024;
  static constexpr int kEmsFramePages = 4;
  static constexpr int kEmsNameMax = 8;
  static constexpr std::array<std::string_view, 2> kGvramFiles{"TARNWICK.GV0", "TARNWICK.GV1"};

  explicit PersistentMemory(const DosFiles& files) : files_(files) {}
  PersistentMemory(const PersistentMemory&) = delete;
  PersistentMemory& operator=(const PersistentMemory&) = delete;
  ~PersistentMemory();

  // The directory of the files (a DOS name ending in a separator, or empty
  // for the current directory). What was mapped from elsewhere is let go.
  void set_directory(std::string_view dos_dir);

  // --- graphics memory ---
  // Port 0A6h: bit 0 chooses the bank that the CPU reads and writes.
  void bank_port_out(uint8_t value) { bank_ = value & 1; }
  int selected_bank() const { return bank_; }
  // The selected bank; anonymous memory (lost at exit) when its file cannot
  // be had, and empty only when not even that can.
  std::span<uint8_t> gvram();
  bool gvram_persistent(int bank) const { return gvram_kept_[bank]; }

  // --- expanded memory (INT 67h) ---
  int ems_status() const { return emserr::kOk; }                // 40h: the manager is there
  int ems_find(std::string_view name, int& handle);              // 5401h
  int ems_pages(int handle, int& pages) const;                   // 4Ch
  int ems_map(int handle, int logical, int physical);            // 44h (logical -1 unmaps)
  std::span<uint8_t> ems_frame();                                // 41h: the page frame

  // Writes everything mapped to its file now.
  void flush();

  // Makes a handle's file (the outside step that an EMS driver's tools do).
  static bool create_ems_file(const std::string& posix_path, int pages);

 private:
  struct EmsHandle {
    std::string name;
    Fd fd;
    int pages = 0;
  };
  std::string file_path(std::string_view name) const;
  bool map_gvram(int bank);

  const DosFiles& files_;
  std::string dir_;
  int bank_ = 0;
  std::array<Mapping, 2> gvram_{};
  std::array<bool, 2> gvram_kept_{};
  std::vector<EmsHandle> ems_;
  Mapping frame_;
};

}  // namespace tw
