// A file that logs are appended to, as MS-DOS programs append: opened for
// update or else created, writing at the end or over a final Ctrl-Z that
// text mode reads as the end; text mode writes CR LF for LF. A write says how
// much reached the file and whether the device (or the file-size limit) is
// full; a write can be taken back to an earlier size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class AppendFile {
 public:
  enum class Result { kOk, kNoRoom, kError };

  AppendFile() = default;
  ~AppendFile() { close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // False when the file can be neither opened nor created (a directory, no
  // permission, a missing directory).
  bool open(const std::string& posix_path, bool text);
  bool is_open() const { return fd_ >= 0; }
  void close();

  // Writes bytes at the write position; written counts the file's bytes
  // that were written (after the CR LF of text mode).
  Result write(std::string_view bytes, size_t& written);
  // Position of the next byte in the file.
  uint64_t position() const { return pos_; }
  // Cuts the file back to size and writes from there; false on failure.
  bool cut_to(uint64_t size);
  // The byte a text-mode open wrote over (a Ctrl-Z), or -1.
  int overwritten() const { return overwritten_; }

 private:
  Result write_raw(std::string_view bytes, size_t& written);

  int fd_ = -1;
  bool text_ = false;
  uint64_t pos_ = 0;
  int overwritten_ = -1;
};

}  // namespace tw
