/*
 * Copies an envp array into a map sorted by name and turns it back into strings for a child
 * process.
 */
#include "platform/environment.h"

#include <cstring>

namespace tw {

Environment Environment::from_envp(char** envp) {
  Environment env;
  for (char** p = envp; p && *p; ++p) {
    const std::string_view entry = *p;
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    // Only the first '=' splits, so "A=b=c" gives A the value "b=c". For a repeated name emplace
    // keeps the first value, whereas set() overwrites.
    env.vars_.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  return env;
}

std::optional<std::string> Environment::get(std::string_view name) const {
  const auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Environment::entries() const {
  std::vector<std::string> out;
  out.reserve(vars_.size());
  for (const auto& [k, v] : vars_) out.push_back(k + "=" + v);
  return out;
}

}  // namespace tw
