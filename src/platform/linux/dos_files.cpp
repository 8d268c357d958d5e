#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/charset.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"
#include "platform/file_reader.h"

namespace tw {

namespace {

struct DirCloser {
  void operator()(DIR* d) const {
    if (d) closedir(d);
  }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;


bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(static_cast<uint8_t>(a[i])) != ascii_upper(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

std::vector<std::string> split_posix(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    const size_t start = i;
    while (i < path.size() && path[i] != '/') ++i;
    if (i > start) out.emplace_back(path.substr(start, i - start));
  }
  return out;
}

std::string join_posix(const std::vector<std::string>& parts, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += "/" + parts[i];
  return out.empty() ? "/" : out;
}

std::string normalised(std::string dir) {
  if (dir.empty()) return "/";
  return join_posix(split_posix(dir), split_posix(dir).size());
}

bool is_dir_path(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of dir that is called name, found without regard to case; the
// smallest such name when several differ only in case. Empty when none.
std::string lookup_entry(const std::string& dir, const std::string& name) {
  const std::string exact = (dir == "/" ? "" : dir) + "/" + name;
  struct stat st{};
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DirPtr d(opendir(dir.c_str()));
  if (!d) return {};
  std::string best;
  while (const dirent* e = readdir(d.get())) {
    const std::string_view n = e->d_name;
    if (ascii_iequal(n, name) && (best.empty() || n < best)) best.assign(n);
  }
  return best;
}

char drive_letter(std::string_view dos) {
  if (dos.size() >= 2 && dos[1] == ':' && std::isalpha(static_cast<unsigned char>(dos[0])))
    return static_cast<char>(ascii_upper(static_cast<uint8_t>(dos[0])));
  return 0;
}

}  // namespace

DosFiles::DosFiles(const TimeZone& zone) : zone_(zone) {
  std::array<char, 4096> buf{};
  cwd_ = ::getcwd(buf.data(), buf.size()) ? normalised(buf.data()) : "/";
}

void DosFiles::set_root(std::string posix_dir) { root_ = normalised(std::move(posix_dir)); }

void DosFiles::set_current_dir(std::string posix_dir) { cwd_ = normalised(std::move(posix_dir)); }

DosFiles::Resolved DosFiles::resolve(std::string_view dos) const {
  if (drive_letter(dos)) dos.remove_prefix(2);
  // Backslashes become slashes; the second byte of a kanji stays what it is.
  std::string s;
  for (size_t i = 0; i < dos.size(); ++i) {
    const auto b = static_cast<uint8_t>(dos[i]);
    if (charset::is_lead(b) && i + 1 < dos.size()) {
      s += dos.substr(i, 2);
      ++i;
    } else {
      s += b == '\\' ? '/' : static_cast<char>(b);
    }
  }
  const std::string u = utf8(s);
  const bool absolute = !u.empty() && u[0] == '/';
  const std::vector<std::string> root = split_posix(root_);
  std::vector<std::string> stack = split_posix(absolute ? root_ : cwd_);
  Resolved r;
  r.inside_root = stack.size() >= root.size() && std::equal(root.begin(), root.end(), stack.begin());
  const size_t floor = r.inside_root ? root.size() : 0;
  bool dir_exists = true;
  for (const std::string& part : split_posix(u)) {
    if (part == ".") continue;
    if (part == "..") {
      if (stack.size() > floor) stack.pop_back();
      dir_exists = true;
      continue;
    }
    std::string found;
    if (dir_exists) found = lookup_entry(join_posix(stack, stack.size()), part);
    dir_exists = !found.empty();
    stack.push_back(found.empty() ? part : found);
  }
  r.path = join_posix(stack, stack.size());
  if (r.inside_root) r.parts.assign(stack.begin() + static_cast<std::ptrdiff_t>(root.size()), stack.end());
  return r;
}

std::string DosFiles::posix_path(std::string_view dos) const { return resolve(dos).path; }

int DosFiles::canonical(std::string_view dos, std::string& out) const {
  const char drive = drive_letter(dos);
  const Resolved r = resolve(dos);
  if (!r.inside_root) return doserr::kPathNotFound;
  std::string s = std::string(1, drive ? drive : 'A') + ":\\";
  for (size_t i = 0; i < r.parts.size(); ++i) s += (i ? "\\" : "") + sjis(r.parts[i]);
  // A name of a directory that ends in a separator keeps it, so that it can
  // have a file pattern appended.
  const PathParts pp = dos_split_path(dos);
  if (!pp.dir.empty() && pp.name.empty() && s.back() != '\\') s += '\\';
  out = std::move(s);
  return doserr::kOk;
}

std::string DosFiles::current_dir() const {
  std::string out;
  if (canonical("", out) != doserr::kOk) out = "A:\\";
  return out;
}

bool DosFiles::make_entry(const std::string& dir, const std::string& name, FindData& out) const {
  const std::string full = (dir == "/" ? "" : dir) + "/" + name;
  struct stat st{};
  if (::stat(full.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    out.attrib = dosattr::kDirectory;
  } else if (S_ISREG(st.st_mode)) {
    out.attrib = dosattr::kArchive;
    if ((st.st_mode & 0222) == 0) out.attrib |= dosattr::kReadOnly;
  } else {
    return false;  // devices, sockets and pipes are not DOS files
  }
  if (name[0] == '.' && name != "." && name != "..") out.attrib |= dosattr::kHidden;
  out.mtime = static_cast<int64_t>(st.st_mtime);
  out.stamp = dos_pack(zone_.local(out.mtime));
  out.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  out.name = sjis(name);
  return true;
}

int DosFiles::find_first(std::string_view pattern, uint8_t attrs, DosFind& find) const {
  find.entries_.clear();
  find.pos_ = 0;
  const PathParts pp = dos_split_path(pattern);
  if (pp.name.empty()) return doserr::kFileNotFound;
  const Resolved dir = resolve(pp.dir);
  if (!is_dir_path(dir.path)) return doserr::kPathNotFound;
  DirPtr d(opendir(dir.path.c_str()));
  if (!d) return doserr::kPathNotFound;
  const bool at_root = dir.path == root_;
  // Hidden, system and directory entries must be asked for.
  const uint8_t must_ask = dosattr::kHidden | dosattr::kSystem | dosattr::kDirectory;
  while (const dirent* e = readdir(d.get())) {
    const std::string name = e->d_name;
    if (at_root && (name == "." || name == "..")) continue;
    FindData fd;
    if (!make_entry(dir.path, name, fd)) continue;
    if (fd.attrib & must_ask & ~attrs) continue;
    if (!dos_match(pp.name, fd.name)) continue;
    find.entries_.push_back(std::move(fd));
  }
  if (find.entries_.empty()) return doserr::kFileNotFound;
  auto rank = [](const FindData& f) { return f.name == "." ? 0 : f.name == ".." ? 1 : 2; };
  std::sort(find.entries_.begin(), find.entries_.end(), [&](const FindData& a, const FindData& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a.name < b.name;
  });
  return doserr::kOk;
}

int DosFiles::find_next(DosFind& find) const {
  if (find.pos_ + 1 >= find.entries_.size()) return doserr::kNoMoreFiles;
  ++find.pos_;
  return doserr::kOk;
}

int DosFiles::file_time(std::string_view dos, FindData& out) const {
  const Resolved r = resolve(dos);
  const size_t slash = r.path.rfind('/');
  const std::string dir = slash == 0 ? "/" : r.path.substr(0, slash);
  const std::string name = r.path.substr(slash + 1);
  if (name.empty() || !make_entry(dir, name, out)) return doserr::kFileNotFound;
  return doserr::kOk;
}

int DosFiles::set_file_time(std::string_view dos, DosDateTime stamp) const {
  const std::string path = posix_path(dos);
  const int64_t t = zone_.to_epoch(dos_unpack(stamp));
  const timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    return errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied;
  return doserr::kOk;
}

uint64_t DosFiles::free_space(int drive) const {
  struct statvfs vfs{};
  if (::statvfs((drive == 0 ? cwd_ : root_).c_str(), &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// A file's name in a note: as it is spelt on disk, in the program's text.
std::string DosFiles::shown_name(const std::string& path) { return sjis(path.substr(path.rfind('/') + 1)); }

FilePtr DosFiles::open(std::string_view dos, const char* mode, std::string* refusal) const {
  if (refusal) refusal->clear();
  const std::string path = posix_path(dos);
  if (mode[0] == 'r' && std::strchr(mode, '+')) return open_update(path, mode, refusal);
  if (mode[0] != 'r') return FilePtr(std::fopen(path.c_str(), mode));
  FileRead r = read_input_file(path, shown_name(path), kInputFileMax, hooks.go_on);
  if (r.result != FileRead::kRead) {
    refused(r.note, refusal);
    return nullptr;
  }
  // The stream reads the bytes taken in; its own buffer goes with fclose.
  // One byte more than the text: a write that fills the buffer would end
  // in the NUL the stream puts after what was written.
  std::FILE* f = ::fmemopen(nullptr, r.text.size() + 1, "w+");
  if (!f) return nullptr;
  if (std::fwrite(r.text.data(), 1, r.text.size(), f) != r.text.size()) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  return FilePtr(f);
}

uint64_t DosFiles::free_space_of(std::string_view dos) const {
  const std::string path = posix_path(dos);
  struct statvfs vfs{};
  if (::statvfs(path.c_str(), &vfs) != 0) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? cwd_ : slash == 0 ? "/" : path.substr(0, slash);
    if (::statvfs(dir.c_str(), &vfs) != 0) return 0;
  }
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

FilePtr DosFiles::open_stream(std::string_view dos) const {
  const int fd = ::open(posix_path(dos).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return FilePtr(f);
}

FilePtr DosFiles::open_update(const std::string& path, const char* mode, std::string* refusal) const {
  const int fd = open_regular_for_update(path);
  if (fd < 0) {
    if (errno == EINVAL) refused(shown_name(path) + ": not a regular file, not read", refusal);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return FilePtr(f);
}

void DosFiles::refused(const std::string& note, std::string* refusal) const {
  if (note.empty()) return;
  if (refusal) *refusal = note;
  else if (hooks.note) hooks.note(note);
}

int DosFiles::remove(std::string_view dos) const {
  if (::unlink(posix_path(dos).c_str()) == 0) return doserr::kOk;
  return errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied;
}

int DosFiles::rename(std::string_view from, std::string_view to) const {
  if (::rename(posix_path(from).c_str(), posix_path(to).c_str()) == 0) return doserr::kOk;
  return errno == ENOENT ? doserr::kFileNotFound : doserr::kAccessDenied;
}

bool DosFiles::is_directory(std::string_view dos) const { return is_dir_path(posix_path(dos)); }

}  // namespace tw
