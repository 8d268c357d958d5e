#include "platform/persistent_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tw {

namespace {

Mapping map_anonymous(size_t n) {
  void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? Mapping() : Mapping(p, n);
}

// Reads what the file holds into out; a short file leaves zeros behind.
void read_all(int fd, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

bool write_all(int fd, std::span<const uint8_t> in) {
  size_t done = 0;
  while (done < in.size()) {
    const ssize_t n = ::pwrite(fd, in.data() + done, in.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A file of our own for keeping memory in: a regular file reached without
// following a link, created private.
int open_private(const std::string& path, bool create, bool exclusive) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
  if (create) flags |= O_CREAT;
  if (exclusive) flags |= O_EXCL;
  return ::open(path.c_str(), flags, 0600);
}

// The file's blocks taken now (it grows to bytes when shorter): a sparse
// file would take them only at the keep, which a full disk then fails.
int reserve(int fd, size_t bytes) {
  int e;
  do e = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
  while (e == EINTR);
  return e;
}

// A handle's file, named as MS-DOS names files.
std::string ems_file_name(std::string_view handle) {
  std::string f(handle);
  for (char& c : f)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return f + ".EMS";
}

}  // namespace

Mapping& Mapping::operator=(Mapping&& o) noexcept {
  if (this != &o) {
    reset();
    p_ = o.p_;
    n_ = o.n_;
    o.p_ = nullptr;
    o.n_ = 0;
  }
  return *this;
}

void Mapping::reset() {
  if (p_) ::munmap(p_, n_);
  p_ = nullptr;
  n_ = 0;
}

Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

PersistentMemory::~PersistentMemory() { flush(); }

void PersistentMemory::set_directory(std::string_view dos_dir) {
  if (dos_dir == dir_ && (gvram_[0].mem || gvram_[1].mem || !ems_.empty())) return;
  flush();
  for (auto& g : gvram_) g = Bank{};
  frame_.reset();
  frame_handle_ = {};
  ems_.clear();
  refused_.clear();
  said_.clear();
  home_taken_ = false;
  dir_.assign(dos_dir);
}

std::string PersistentMemory::file_path(std::string_view name) const {
  return files_.posix_path(dir_ + std::string(name));
}

std::vector<std::string> PersistentMemory::take_notes() {
  std::vector<std::string> out;
  out.swap(notes_);
  return out;
}

// bytes: the size the file must have (0: any; it is then set to the size
// found); a file made here is made at that size.
Fd PersistentMemory::open_kept(const std::string& path, const std::string& name, bool create, size_t& bytes,
                               Found& how) {
  how = Found::kRefused;
  Fd fd(open_private(path, false, false));
  // Where another program holds a file, this run makes none of its own.
  bool created = false;
  const bool make = fd.get() < 0 && errno == ENOENT && create && !home_taken_;
  if (make) {
    fd = Fd(open_private(path, true, true));
    created = fd.get() >= 0;
  }
  if (fd.get() < 0) {
    if (errno == ENOENT && !make) {
      how = Found::kAbsent;
      return Fd();
    }
    if (errno == ELOOP)
      note(name + " is a symbolic link: not used");
    else
      note(name + ": " + std::strerror(errno) + ": not kept");
    return Fd();
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    note(name + " is not a regular file: not used");
    return Fd();
  }
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    home_taken_ = true;
    note(name + " is in use by another program: not kept in this run");
    return Fd();
  }
  // Received text is nobody else's business, also in a file an older run made.
  if (st.st_mode & 077) (void)::fchmod(fd.get(), st.st_mode & 0700);
  const auto size = static_cast<size_t>(st.st_size);
  if (bytes > 0 && size != bytes && !(created || size == 0)) {
    note(name + " is " + std::to_string(size) + " bytes, not " + std::to_string(bytes) +
         ": not used (remove it to start afresh)");
    return Fd();
  }
  if (bytes == 0) bytes = size;
  if (!reserved(fd, path, name, bytes, created)) return Fd();
  how = created ? Found::kMade : Found::kTaken;
  return fd;
}

bool PersistentMemory::reserved(Fd& fd, const std::string& path, const std::string& name, size_t bytes,
                                bool created) {
  if (bytes == 0) return true;
  const int e = reserve(fd.get(), bytes);
  if (e == 0) return true;
  note(name + ": no room for its " + std::to_string(bytes) + " bytes (" + std::strerror(e) + "): not kept");
  fd.reset();
  if (created) ::unlink(path.c_str());  // nothing left behind
  return false;
}

void PersistentMemory::note(std::string text) {
  // Each refusal is told once, however often the file is asked for.
  if (std::find(said_.begin(), said_.end(), text) != said_.end()) return;
  said_.push_back(text);
  notes_.push_back(std::move(text));
}

bool PersistentMemory::write_back(Kept& k, std::span<const uint8_t> bytes) {
  if (k.fd.get() < 0) return false;
  struct stat st{};
  const bool same = ::fstat(k.fd.get(), &st) == 0 && st.st_nlink > 0 && static_cast<size_t>(st.st_size) == bytes.size();
  if (same && write_all(k.fd.get(), bytes)) return true;
  note(k.name + (same ? " cannot be written" : " was changed or removed by another program") +
       ": what it held goes on in main memory, not kept");
  k.fd.reset();
  return false;
}

bool PersistentMemory::load_gvram(int bank) {
  Bank& b = gvram_[bank];
  b.mem = map_anonymous(kGvramBytes);
  if (!b.mem) return false;
  b.file.name.assign(kGvramFiles[bank]);
  size_t bytes = kGvramBytes;
  Found how;
  b.file.fd = open_kept(file_path(kGvramFiles[bank]), b.file.name, true, bytes, how);
  if (b.file.fd.get() >= 0) read_all(b.file.fd.get(), {b.mem.data(), b.mem.size()});
  return true;
}

std::span<uint8_t> PersistentMemory::gvram() {
  if (!gvram_[bank_].mem && !load_gvram(bank_)) return {};
  return {gvram_[bank_].mem.data(), gvram_[bank_].mem.size()};
}

namespace {
bool whole_pages(size_t bytes) {
  return bytes > 0 && bytes % PersistentMemory::kEmsPageBytes == 0 &&
         bytes / PersistentMemory::kEmsPageBytes <= static_cast<size_t>(PersistentMemory::kEmsPagesMax);
}
}  // namespace

int PersistentMemory::loaded_handle(std::string_view name) const {
  for (size_t i = 0; i < ems_.size(); ++i)
    if (ems_[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

bool PersistentMemory::refused(std::string_view name) const {
  return std::find(refused_.begin(), refused_.end(), name) != refused_.end();
}

int PersistentMemory::ems_find(std::string_view name, int& handle) {
  handle = 0;
  if (name.empty() || name.size() > kEmsNameMax) return emserr::kNameNotFound;
  if ((handle = loaded_handle(name)) != 0) return emserr::kOk;
  if (refused(name)) return emserr::kNameNotFound;
  const std::string file = ems_file_name(name);
  size_t bytes = 0;
  Found how;
  Fd fd = open_kept(file_path(file), file, false, bytes, how);
  if (how == Found::kAbsent) return emserr::kNameNotFound;
  if (fd.get() >= 0 && !whole_pages(bytes))
    note(file + " is " + std::to_string(bytes) + " bytes, not a whole number of 16 KB pages (1 to " +
         std::to_string(kEmsPagesMax) + "): not used");
  if (fd.get() < 0 || !whole_pages(bytes)) {
    refused_.emplace_back(name);
    return emserr::kNameNotFound;
  }
  return take_handle(name, file, std::move(fd), bytes, handle);
}

int PersistentMemory::take_handle(std::string_view name, const std::string& file, Fd fd, size_t bytes,
                                  int& handle) {
  EmsHandle h;
  h.name.assign(name);
  h.pages = static_cast<int>(bytes / kEmsPageBytes);
  h.file.name = file;
  h.mem = map_anonymous(bytes);
  if (!h.mem) return emserr::kSoftware;
  read_all(fd.get(), {h.mem.data(), h.mem.size()});
  h.file.fd = std::move(fd);
  ems_.push_back(std::move(h));
  handle = static_cast<int>(ems_.size());
  return emserr::kOk;
}

bool PersistentMemory::ems_install(std::string_view name, int pages) {
  if (name.empty() || name.size() > kEmsNameMax || pages < 1 || pages > kEmsPagesMax) return false;
  int handle = loaded_handle(name);
  if (handle != 0) return true;
  if (refused(name)) return false;
  const std::string file = ems_file_name(name);
  const std::string path = file_path(file);
  size_t bytes = 0;
  Found how;
  Fd fd = open_kept(path, file, true, bytes, how);
  if (fd.get() >= 0 && !whole_pages(bytes)) {
    // One that cannot be a handle (cut short, emptied) is made again.
    const size_t want = static_cast<size_t>(pages) * kEmsPageBytes;
    if (how == Found::kTaken)
      note(file + " was " + std::to_string(bytes) + " bytes, no handle: made again with " + std::to_string(pages) +
           " pages");
    if (::ftruncate(fd.get(), 0) != 0 || !reserved(fd, path, file, want, how == Found::kMade)) fd.reset();
    bytes = want;
  }
  if (fd.get() < 0) {
    refused_.emplace_back(name);
    return false;
  }
  return take_handle(name, file, std::move(fd), bytes, handle) == emserr::kOk;
}

int PersistentMemory::ems_pages(int handle, int& pages) const {
  pages = 0;
  if (handle < 1 || handle > static_cast<int>(ems_.size())) return emserr::kBadHandle;
  pages = ems_[handle - 1].pages;
  return emserr::kOk;
}

bool PersistentMemory::ems_persistent(int handle) const {
  return handle >= 1 && handle <= static_cast<int>(ems_.size()) && ems_[handle - 1].file.fd.get() >= 0;
}

std::span<uint8_t> PersistentMemory::ems_frame() {
  if (!frame_) frame_ = map_anonymous(kEmsPageBytes * kEmsFramePages);
  return {frame_.data(), frame_.size()};
}

// The frame page goes back into the handle's pages it came from.
void PersistentMemory::frame_page_out(int physical) {
  const int h = frame_handle_[physical];
  if (h < 1 || h > static_cast<int>(ems_.size())) return;
  const uint8_t* from = frame_.data() + static_cast<size_t>(physical) * kEmsPageBytes;
  std::memcpy(ems_[h - 1].mem.data() + static_cast<size_t>(frame_logical_[physical]) * kEmsPageBytes, from,
              kEmsPageBytes);
}

int PersistentMemory::frame_page_of(int handle, int logical) const {
  for (int i = 0; i < kEmsFramePages; ++i)
    if (frame_handle_[i] == handle && frame_logical_[i] == logical) return i;
  return -1;
}

int PersistentMemory::ems_map(int handle, int logical, int physical) {
  if (handle < 1 || handle > static_cast<int>(ems_.size())) return emserr::kBadHandle;
  if (physical < 0 || physical >= kEmsFramePages) return emserr::kBadPhysicalPage;
  const EmsHandle& h = ems_[handle - 1];
  if (logical >= h.pages || logical < -1) return emserr::kBadLogicalPage;
  if (ems_frame().empty()) return emserr::kSoftware;
  frame_page_out(physical);
  uint8_t* at = frame_.data() + static_cast<size_t>(physical) * kEmsPageBytes;
  frame_handle_[physical] = 0;
  if (logical < 0) {
    // An empty page: given back, it reads as zeros.
    ::madvise(at, kEmsPageBytes, MADV_DONTNEED);
    return emserr::kOk;
  }
  // From the frame page that has it already (both then show what it holds
  // now), else from the handle's pages, whose copy is then given back.
  uint8_t* page = h.mem.data() + static_cast<size_t>(logical) * kEmsPageBytes;
  const int other = frame_page_of(handle, logical);
  if (other >= 0) {
    std::memcpy(at, frame_.data() + static_cast<size_t>(other) * kEmsPageBytes, kEmsPageBytes);
  } else {
    std::memcpy(at, page, kEmsPageBytes);
    ::madvise(page, kEmsPageBytes, MADV_DONTNEED);
  }
  frame_handle_[physical] = handle;
  frame_logical_[physical] = logical;
  return emserr::kOk;
}

void PersistentMemory::flush() {
  for (Bank& b : gvram_)
    if (b.mem) write_back(b.file, {b.mem.data(), b.mem.size()});
  if (frame_)
    for (int i = 0; i < kEmsFramePages; ++i) frame_page_out(i);
  for (EmsHandle& h : ems_) write_back(h.file, {h.mem.data(), h.mem.size()});
  // Written: what is in the frame lives there alone again.
  for (int i = 0; i < kEmsFramePages; ++i) {
    const int h = frame_handle_[i];
    if (h >= 1 && h <= static_cast<int>(ems_.size()))
      ::madvise(ems_[h - 1].mem.data() + static_cast<size_t>(frame_logical_[i]) * kEmsPageBytes, kEmsPageBytes,
                MADV_DONTNEED);
  }
}

bool PersistentMemory::create_ems_file(const std::string& posix_path, int pages) {
  if (pages < 0) return false;
  Fd fd(open_private(posix_path, true, false));
  if (fd.get() < 0) return false;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t n = static_cast<off_t>(pages) * static_cast<off_t>(kEmsPageBytes);
  return st.st_size >= n || (n > 0 && reserve(fd.get(), static_cast<size_t>(n)) == 0);
}

}  // namespace tw
