// The version banner: one line with the program's name and version, shown at
// start-up and before the texts of -h, -? and -v.
#pragma once
#include <string_view>

namespace tw {

inline constexpr std::string_view kVersion = "0.1";
inline constexpr std::string_view kBanner = "Tarnwick version 0.1 - PC-9801 communication terminal\n";

}  // namespace tw
