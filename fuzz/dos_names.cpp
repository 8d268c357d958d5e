// libFuzzer target: arbitrary DOS names (Shift-JIS bytes, drives, both
// separators, "." and "..", wildcards) against a small tree of real files.
// Input: one byte of choices (current directory, find attributes), then the
// name. Nothing a name says may lead out of the tree: the real path, as the
// C library sees it (up to a NUL), lies below the root. A name without
// wildcards matches itself, and "*.*" matches every name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/encoding.h"
#include "platform/time_zone.h"
#include "work_clock.h"

namespace {

const std::string& tree() {
  static const std::string dir = [] {
    const std::string& d = tw::fuzz::scratch_dir("dos");
    for (const char* sub : {"/QX", "/QX/LOG", "/Down", "/.cache"}) std::filesystem::create_directory(d + sub);
    for (const char* f : {"/QXV.HLP", "/qx.bch", "/Data.Txt", "/.hidden", "/QX/QXV.DAT", "/QX/LOG/A.LOG",
                          "/Down/\xE6\x97\xA5\xE6\x9C\xAC.TXT", "/noext"})
      tw::fuzz::write_file(d + f, "x");
    return d;
  }();
  return dir;
}

[[noreturn]] void fail(const char* what, std::string_view name, const std::string& path) {
  std::fprintf(stderr, "DOS name '%.*s' -> '%s': %s\n", static_cast<int>(name.size()), name.data(),
               path.c_str(), what);
  std::abort();
}

bool inside(const std::string& root, const std::string& path) {
  const std::string seen(path.c_str());  // what open() and stat() get
  return seen == root || (seen.size() > root.size() && seen.compare(0, root.size(), root) == 0 &&
                          seen[root.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string& root = tree();
  static const tw::TimeZone zone;
  tw::DosFiles files(zone);
  files.set_root(root);
  files.set_current_dir(data[0] & 1 ? root + "/QX/LOG" : root);
  const uint8_t attrs = static_cast<uint8_t>(data[0] & 0x1E);
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string path = files.posix_path(name);
  if (!inside(root, path)) fail("outside the tree", name, path);
  std::string canon;
  if (files.canonical(name, canon) == tw::doserr::kOk) {
    const std::string again = files.posix_path(canon);
    if (!inside(root, again)) fail("the canonical name leads outside the tree", canon, again);
  }
  tw::DosFind find;
  for (int r = files.find_first(name, attrs, find), n = 0; r == tw::doserr::kOk && n < 64;
       r = files.find_next(find), ++n) {
    const tw::FindData& fd = find.data();
    if (!tw::dos_match("*.*", fd.name)) fail("\"*.*\" misses a found name", name, fd.name);
  }
  tw::FindData stamp;
  files.file_time(name, stamp);
  files.is_directory(name);
  if (tw::FilePtr f = files.open(name, "rb")) {
    if (!inside(root, path)) fail("opened outside the tree", name, path);
  }

  const tw::PathParts parts = tw::dos_split_path(name);
  if (parts.name.find_first_of("*?") == std::string_view::npos && !tw::dos_match(parts.name, parts.name))
    fail("a name does not match itself", name, std::string(parts.name));
  if (!tw::dos_match("*.*", parts.name)) fail("\"*.*\" misses a name", name, std::string(parts.name));
  return 0;
}
