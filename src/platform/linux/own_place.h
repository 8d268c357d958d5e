// The directory the running program's file is in (/proc/self/exe), from
// which it finds the files installed beside it.
#pragma once
#include <string>

namespace tw {

// Empty when the system does not say.
std::string own_directory();

}  // namespace tw
