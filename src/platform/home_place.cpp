#include "platform/home_place.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tw {

namespace fs = std::filesystem;

namespace {

std::string as_dir(const fs::path& p) {
  std::string s = p.lexically_normal().string();
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

bool is_sample_dir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "QXV.DAT", ec);
}

// The sample's demo line names the build tree's demo host, relative to the
// source tree's top.
constexpr std::string_view kSampleDemoHost = "build/tw_demo_host";

// A path inside the double quotes of a shell word.
std::string shell_quoted_inside(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out;
}

bool read_whole(const fs::path& p, std::string& text) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

bool write_whole(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return static_cast<bool>(out);
}

bool fill_home(const fs::path& dir, const InstalledFiles& from, std::string& error) {
  for (std::string_view name : kSampleFiles) {
    const fs::path src = fs::path(from.samples) / name;
    std::error_code ec;
    if (!fs::is_regular_file(src, ec)) continue;  // a sample tree may lack one
    std::string text;
    if (!read_whole(src, text)) {
      error = "cannot read " + src.string();
      return false;
    }
    if (name == "QXMODEM.DIR") text = modem_directory_for(text, from.programs + std::string(InstalledFiles::kDemoHost));
    if (!write_whole(dir / name, text)) {
      error = "cannot write " + (dir / name).string();
      return false;
    }
  }
  return true;
}

}  // namespace

InstalledFiles InstalledFiles::find(std::string_view own_dir, std::string_view build_dir,
                                    std::string_view source_share) {
  InstalledFiles f;
  if (own_dir.empty()) return f;
  const fs::path own(own_dir);
  if (is_sample_dir(own / "../share/tarnwick")) {
    f.samples = as_dir(own / "../share/tarnwick");
    f.programs = as_dir(own / "../libexec/tarnwick");
    return f;
  }
  std::error_code ec;
  if (!build_dir.empty() && fs::equivalent(own, fs::path(build_dir), ec) && is_sample_dir(fs::path(source_share))) {
    f.samples = as_dir(fs::path(source_share));
    f.programs = as_dir(own);
  }
  return f;
}

std::string user_home_place(const Environment& env) {
  if (const auto xdg = env.get("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/')
    return as_dir(fs::path(*xdg) / "tarnwick");
  if (const auto home = env.get("HOME"); home && !home->empty()) return as_dir(fs::path(*home) / ".local/share/tarnwick");
  return {};
}

std::string modem_directory_for(std::string_view text, std::string_view demo_host) {
  std::string out(text);
  const size_t at = out.find(kSampleDemoHost);
  if (at != std::string::npos) out.replace(at, kSampleDemoHost.size(), shell_quoted_inside(demo_host));
  return out;
}

HomeMade make_home(const std::string& home, const InstalledFiles& from, std::string& error) {
  const fs::path target = fs::path(home).lexically_normal().parent_path();  // without the final '/'
  const fs::path making = target.string() + ".making";
  std::error_code ec;
  if (fs::exists(target, ec)) return HomeMade::Existed;
  fs::create_directories(target.parent_path(), ec);
  fs::remove_all(making, ec);  // what a start cut short left
  if (!fs::create_directory(making, ec)) {
    error = "cannot make " + making.string() + ": " + ec.message();
    return HomeMade::Failed;
  }
  fs::permissions(making, fs::perms::owner_all, ec);
  if (!from.samples.empty() && !fill_home(making, from, error)) {
    fs::remove_all(making, ec);
    return HomeMade::Failed;
  }
  fs::rename(making, target, ec);
  if (ec) {
    fs::remove_all(making, ec);
    // Another start made it meanwhile: that one is the home.
    if (fs::is_directory(target, ec)) return HomeMade::Existed;
    error = "cannot make " + target.string();
    return HomeMade::Failed;
  }
  return HomeMade::Made;
}

}  // namespace tw
