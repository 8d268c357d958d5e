// The environment of the program's process (QXHOME, TZ, QXLINE, PATH,
// SHELL, and what batch lines read as %name%). The program fills it from the
// real environment at entry; tests fill it themselves. Values are the bytes
// the environment holds (the locale's encoding).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Environment {
 public:
  // From an envp-style array of "NAME=value" strings (ends at a null).
  static Environment from_envp(char** envp);

  std::optional<std::string> get(std::string_view name) const;
  void set(std::string_view name, std::string_view value) { vars_[std::string(name)] = std::string(value); }
  void unset(std::string_view name) { vars_.erase(std::string(name)); }
  // "NAME=value" strings for a child process.
  std::vector<std::string> entries() const;

 private:
  std::map<std::string, std::string, std::less<>> vars_;
};

}  // namespace tw
