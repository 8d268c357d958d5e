// The one way the program takes a file in: regular files only (a device, a
// FIFO or a directory could block, never end or read as nothing), at most a
// cap of bytes, read in pieces with a question between them so that ESC
// stays live, and one note naming the file and why it was not read.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tw {

// The largest file any reader takes: far above a phone book, batch, table,
// help or upload text of the machine's time, small enough to hold in memory.
inline constexpr size_t kInputFileMax = 16 * 1024 * 1024;
// Bytes read between two questions whether to go on.
inline constexpr size_t kInputFileChunk = 64 * 1024;

struct FileRead {
  enum Result { kRead, kMissing, kNotRegular, kTooLarge, kUnreadable, kStopped };
  Result result = kMissing;
  std::string text;  // the whole file when kRead
  std::string note;  // what went wrong, naming the file; empty for kRead and kMissing
};

// Reads the file at posix_path. shown_name names it in the note. go_on is
// asked between pieces; false stops the read (kStopped). A missing file is
// kMissing with no note (the caller knows what a missing file means).
FileRead read_input_file(const std::string& posix_path, std::string_view shown_name, size_t cap = kInputFileMax,
                         const std::function<bool()>& go_on = {});

// Opens posix_path for update only when it is a regular file: -1 otherwise
// (errno EINVAL for a special file), so that no FIFO or device is held open.
int open_regular_for_update(const std::string& posix_path);

}  // namespace tw
