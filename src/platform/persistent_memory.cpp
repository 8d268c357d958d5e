#include "platform/persistent_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace tw {

namespace {

// The area starts as zeros, which new graphics memory and the tail of a short read rely on.
// MAP_FAILED is not null, so it is turned into an empty Mapping that callers can test as false.
Mapping map_anonymous(size_t n) {
  void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? Mapping() : Mapping(p, n);
}

// Opens (creating) a file of at least n bytes for shared mapping.
Fd open_sized(const std::string& path, size_t n) {
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (fd.get() < 0) return Fd();
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fd();
  if (static_cast<size_t>(st.st_size) < n && ::ftruncate(fd.get(), static_cast<off_t>(n)) != 0) return Fd();
  return fd;
}

}  // namespace

Mapping& Mapping::operator=(Mapping&& o) noexcept {
  if (this != &o) {
    // The area held until now is unmapped before its pointer is overwritten; the self-assignment
    // test keeps that from destroying the source.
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
  if (dos_dir == dir_ && (gvram_[0] || gvram_[1] || !ems_.empty())) return;
  flush();
  for (auto& g : gvram_) g.reset();
  gvram_kept_ = {};
  frame_.reset();
  ems_.clear();
  dir_.assign(dos_dir);
}

std::string PersistentMemory::file_path(std::string_view name) const {
  return files_.posix_path(dir_ + std::string(name));
}

bool PersistentMemory::map_gvram(int bank) {
  Fd fd = open_sized(file_path(kGvramFiles[bank]), kGvramBytes);
  if (fd.get() >= 0) {
    void* p = ::mmap(nullptr, kGvramBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (p != MAP_FAILED) {
      gvram_[bank] = Mapping(p, kGvramBytes);
      gvram_kept_[bank] = true;
      return true;
    }
  }
  gvram_[bank] = map_anonymous(kGvramBytes);
  gvram_kept_[bank] = false;
  return static_cast<bool>(gvram_[bank]);
}

std::span<uint8_t> PersistentMemory::gvram() {
  if (!gvram_[bank_] && !map_gvram(bank_)) return {};
  return {gvram_[bank_].data(), gvram_[bank_].size()};
}

int PersistentMemory::ems_find(std::string_view name, int& handle) {
  handle = 0;
  if (name.empty() || name.size() > kEmsNameMax) return emserr::kNameNotFound;
  for (size_t i = 0; i < ems_.size(); ++i)
    if (ems_[i].name == name) {
      handle = static_cast<int>(i) + 1;
      return emserr::kOk;
    }
  const std::string path = file_path(std::string(name) + ".EMS");
  Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) return emserr::kNameNotFound;
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return emserr::kNameNotFound;
  EmsHandle h;
  h.name.assign(name);
  h.fd = std::move(fd);
  h.pages = static_cast<int>(st.st_size / static_cast<off_t>(kEmsPageBytes));
  ems_.push_back(std::move(h));
  handle = static_cast<int>(ems_.size());
  return emserr::kOk;
}

int PersistentMemory::ems_pages(int handle, int& pages) const {
  pages = 0;
  if (handle < 1 || handle > static_cast<int>(ems_.size())) return emserr::kBadHandle;
  pages = ems_[handle - 1].pages;
  return emserr::kOk;
}

std::span<uint8_t> PersistentMemory::ems_frame() {
  // Made at the first request, 4 pages of 16384 bytes, 65536 in all. After a failure the span is
  // empty and the next call tries again.
  if (!frame_) frame_ = map_anonymous(kEmsPageBytes * kEmsFramePages);
  return {frame_.data(), frame_.size()};
}

int PersistentMemory::ems_map(int handle, int logical, int physical) {
  if (handle < 1 || handle > static_cast<int>(ems_.size())) return emserr::kBadHandle;
  if (physical < 0 || physical >= kEmsFramePages) return emserr::kBadPhysicalPage;
  const EmsHandle& h = ems_[handle - 1];
  if (logical >= h.pages || logical < -1) return emserr::kBadLogicalPage;
  if (ems_frame().empty()) return emserr::kSoftware;
  if (static_cast<size_t>(::sysconf(_SC_PAGESIZE)) > kEmsPageBytes) return emserr::kSoftware;
  uint8_t* at = frame_.data() + static_cast<size_t>(physical) * kEmsPageBytes;
  void* p = logical < 0
                ? ::mmap(at, kEmsPageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
                : ::mmap(at, kEmsPageBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, h.fd.get(),
                         static_cast<off_t>(logical) * static_cast<off_t>(kEmsPageBytes));
  return p == MAP_FAILED ? emserr::kSoftware : emserr::kOk;
}

void PersistentMemory::flush() {
  for (int b = 0; b < 2; ++b)
    if (gvram_[b] && gvram_kept_[b]) ::msync(gvram_[b].data(), gvram_[b].size(), MS_SYNC);
  if (frame_) ::msync(frame_.data(), frame_.size(), MS_SYNC);
}

bool PersistentMemory::create_ems_file(const std::string& posix_path, int pages) {
  if (pages < 0) return false;
  return open_sized(posix_path, static_cast<size_t>(pages) * kEmsPageBytes).get() >= 0;
}

}  // namespace tw
