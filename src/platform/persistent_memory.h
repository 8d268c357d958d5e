// Memory of the virtual PC-9801 that outlives the process: the graphics
// planes (two banks of 96 KB, one of them selected for CPU access through
// port 0A6h) and LIM expanded memory, each kept in a file of the program
// directory (TARNWICK.GV0, TARNWICK.GV1; a handle named N is N.EMS).
//
// Expanded-memory handles exist when their file does; `ems_install` makes
// one at the first start (as an EMS driver's tools would), or a user makes
// it (`truncate -s 96K TARNWICK.EMS` is "Tarnwick" with 6 pages of 16 KB).
// The page frame is one 64 KB area; mapping a logical page brings its
// contents there.
//
// The files are read once and written back by `flush` (nothing is mapped
// from them), so another program that cuts one short cannot fault this one:
// such a file is let go with a note and its memory goes on as main memory.
// Files are opened without following a link, kept private (0600), locked
// while in use and refused when their size is wrong; their space is taken
// when they are opened, so that no keep finds the disk full. Every refusal
// leaves one note for the program to show. A handle's file that cannot be a
// handle (cut short, emptied) is made again at install; where another
// program holds a file, a second run makes no files of its own.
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
  static constexpr int kEmsPagesMax = 512;  // 8 MB: a larger handle file is refused
  static constexpr int kEmsNameMax = 8;
  static constexpr std::array<std::string_view, 2> kGvramFiles{"TARNWICK.GV0", "TARNWICK.GV1"};

  explicit PersistentMemory(const DosFiles& files) : files_(files) {}
  PersistentMemory(const PersistentMemory&) = delete;
  PersistentMemory& operator=(const PersistentMemory&) = delete;
  ~PersistentMemory();

  // The directory of the files (a DOS name ending in a separator, or empty
  // for the current directory). What was taken from elsewhere is written
  // back and let go.
  void set_directory(std::string_view dos_dir);

  // --- graphics memory ---
  // Port 0A6h: bit 0 chooses the bank that the CPU reads and writes.
  void bank_port_out(uint8_t value) { bank_ = value & 1; }
  int selected_bank() const { return bank_; }
  // The selected bank; memory that is lost at exit when its file cannot be
  // had, and empty only when not even that can.
  std::span<uint8_t> gvram();
  bool gvram_persistent(int bank) const { return gvram_[bank].file.fd.get() >= 0; }

  // --- expanded memory (INT 67h) ---
  int ems_status() const { return emserr::kOk; }                // 40h: the manager is there
  int ems_find(std::string_view name, int& handle);              // 5401h
  int ems_pages(int handle, int& pages) const;                   // 4Ch
  int ems_map(int handle, int logical, int physical);            // 44h (logical -1 unmaps)
  std::span<uint8_t> ems_frame();                                // 41h: the page frame
  bool ems_persistent(int handle) const;
  // Makes the handle's file with `pages` pages when there is none yet, or
  // when the one there holds no whole pages. False (with a note) when it can
  // be neither found nor made.
  bool ems_install(std::string_view name, int pages);

  // Writes everything taken to its file now. A file that has changed size
  // or gone meanwhile is let go with a note.
  void flush();

  // What went wrong with the files since the last call, one line each.
  std::vector<std::string> take_notes();

  // Makes a handle's file (the outside step that an EMS driver's tools do).
  static bool create_ems_file(const std::string& posix_path, int pages);

 private:
  struct Kept {
    std::string name;  // as the notes call it
    Fd fd;
  };
  struct Bank {
    Kept file;
    Mapping mem;
  };
  struct EmsHandle {
    std::string name;
    Kept file;
    int pages = 0;
    // The handle's pages. A page while it is in the frame lives there alone:
    // its place here is given back to the system until it is paged out.
    Mapping mem;
  };
  std::string file_path(std::string_view name) const;
  bool load_gvram(int bank);
  enum class Found { kAbsent, kRefused, kTaken, kMade };
  Fd open_kept(const std::string& path, const std::string& name, bool create, size_t& bytes, Found& how);
  // The file's space taken now (false with a note, the descriptor closed
  // and a file made here removed, when there is no room).
  bool reserved(Fd& fd, const std::string& path, const std::string& name, size_t bytes, bool created);
  bool write_back(Kept& k, std::span<const uint8_t> bytes);
  // A note for the program to show, each text once in a directory.
  void note(std::string text);
  int loaded_handle(std::string_view name) const;  // 0 when not taken yet
  bool refused(std::string_view name) const;
  int take_handle(std::string_view name, const std::string& file, Fd fd, size_t bytes, int& handle);
  void frame_page_out(int physical);
  // The frame page that holds the handle's logical page, or -1.
  int frame_page_of(int handle, int logical) const;

  const DosFiles& files_;
  std::string dir_;
  int bank_ = 0;
  std::array<Bank, 2> gvram_{};
  std::vector<EmsHandle> ems_;
  Mapping frame_;
  // Which handle (1-based, 0 none) and logical page each frame page holds.
  std::array<int, kEmsFramePages> frame_handle_{};
  std::array<int, kEmsFramePages> frame_logical_{};
  std::vector<std::string> notes_;
  std::vector<std::string> said_;     // every note given in this directory
  std::vector<std::string> refused_;  // handles whose file was refused, not looked at again
  // Another program holds a file here: this run makes none of its own.
  bool home_taken_ = false;
};

}  // namespace tw
