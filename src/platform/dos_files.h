// MS-DOS file services on a POSIX file system: DOS names (drive prefix,
// backslashes, any case) turned into real paths, DOS wildcards, find
// first/next with attributes, file date and time, free space, canonical names.
//
// Drives: every drive letter names the same tree, whose "\" is the root set
// here ("/" in the program, a temporary directory in tests); "A:QX" and "QX"
// are relative to the current directory. Each existing component of a name
// is found without regard to ASCII case ("qxv.dat" opens QXV.DAT); a component
// that does not exist keeps the spelling given, so new files are created as
// named. Program text is Shift-JIS; names on disk are UTF-8.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time_zone.h"

namespace tw {

namespace dosattr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;  // names beginning with '.' (but "." and "..")
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolume = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;  // every regular file
}  // namespace dosattr

// MS-DOS error codes as the file functions return them.
namespace doserr {
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNoMoreFiles = 18;
}  // namespace doserr

// One directory entry as find first/next reports it (the DTA's fields).
struct FindData {
  uint8_t attrib = 0;
  DosDateTime stamp;   // local date and time of the last change
  int64_t mtime = 0;   // the same as seconds since 1970
  uint32_t size = 0;   // bytes (files above 4 GB report 0FFFFFFFFh)
  std::string name;    // Shift-JIS, as long as the real name
};

// The state of one search, kept by the caller between find first and next.
class DosFind {
 public:
  const FindData& data() const { return entries_[pos_]; }

 private:
  friend class DosFiles;
  std::vector<FindData> entries_;
  size_t pos_ = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A DOS wildcard match of one name (no directory part): the name and the
// extension (after the last '.') are matched apart; '*' matches the rest of
// its part, '?' one byte or nothing at the end of its part; a pattern without
// '.' matches only names without an extension. ASCII letters match in either
// case; double-byte characters are compared as they are.
bool dos_match(std::string_view pattern, std::string_view name);

// Splits a path at its last ':', '\' or '/' that is not the second byte of a
// double-byte character: the directory keeps that separator.
struct PathParts {
  std::string_view dir;
  std::string_view name;
};
PathParts dos_split_path(std::string_view path);

class DosFiles {
 public:
  explicit DosFiles(const TimeZone& zone);

  // Where "\" of every drive is (a POSIX directory).
  void set_root(std::string posix_dir);
  const std::string& root() const { return root_; }
  // The current directory (a POSIX directory below the root).
  void set_current_dir(std::string posix_dir);
  const std::string& current_posix_dir() const { return cwd_; }
  // The current directory as MS-DOS names it ("A:\QX", "A:\").
  std::string current_dir() const;

  // The real path for a DOS name.
  std::string posix_path(std::string_view dos) const;
  // INT 21h 60h: the full name, "." and ".." resolved ("A:\QX\QXV.DAT"),
  // existing components spelt as on disk. 0 or an error code.
  int canonical(std::string_view dos, std::string& out) const;

  // INT 21h 4Eh / 4Fh. attrs: hidden, system and directory entries are
  // returned only when asked for; normal files always.
  int find_first(std::string_view pattern, uint8_t attrs, DosFind& find) const;
  int find_next(DosFind& find) const;

  // INT 21h 57h: the date and time of a file's last change.
  int file_time(std::string_view dos, FindData& out) const;
  int set_file_time(std::string_view dos, DosDateTime stamp) const;

  // INT 21h 36h: free bytes on a drive (0 = the current one); 0 on failure.
  uint64_t free_space(int drive) const;
  // Free bytes on the file system that holds a file (or, when the file is
  // not there, its directory): a drive letter names no disk of its own
  // here, the file's own file system is the drive it is written to.
  uint64_t free_space_of(std::string_view dos) const;

  // fopen of a DOS name (modes as fopen's). A file opened to read is taken
  // in whole by read_input_file (regular files only, a size cap, ESC live
  // through hooks.go_on) and read from memory; one opened for update must be
  // a regular file. A file refused for either fails the open with one note
  // that names it: into *refusal when given (the caller says it in place
  // of its "not found"), else through hooks.note.
  FilePtr open(std::string_view dos, const char* mode, std::string* refusal = nullptr) const;
  // A file read byte by byte as it comes, by a reader whose every wait
  // keeps ESC and its time-out live (a file fed as line input): any kind
  // of file, opened without waiting for a FIFO's writer.
  FilePtr open_stream(std::string_view dos) const;

  struct Hooks {
    std::function<bool()> go_on;                    // asked while a file is read: false stops
    std::function<void(const std::string&)> note;   // a file not read, and why
  } hooks;
  int remove(std::string_view dos) const;
  int rename(std::string_view from, std::string_view to) const;
  bool is_directory(std::string_view dos) const;

 private:
  struct Resolved {
    std::string path;  // real path
    std::vector<std::string> parts;  // components below the root, UTF-8
    bool inside_root = true;
  };
  Resolved resolve(std::string_view dos) const;
  FilePtr open_update(const std::string& path, const char* mode, std::string* refusal) const;
  void refused(const std::string& note, std::string* refusal) const;
  static std::string shown_name(const std::string& path);
  bool make_entry(const std::string& dir, const std::string& name, FindData& out) const;

  const TimeZone& zone_;
  std::string root_ = "/";
  std::string cwd_;
};

}  // namespace tw
