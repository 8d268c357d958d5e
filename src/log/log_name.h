// The session log's file name: `logname` as a whole path, or `logdir` and a
// name made from `logname` and the date.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

inline constexpr size_t kLogPathMax = 79;  // characters of a log path

// logname holding ':', '/' or '\' (not as the second byte of a double-byte
// character) is the path. Otherwise logdir followed by: YYMMDD.LOG for an
// empty name or one beginning with '*' ("*.EXT" chooses the extension, at
// most three characters; YY is year - 1900, so 2001 gives 101); the name
// itself when it holds '.'; NAMEMMDD.LOG for at most four characters; else
// NAME.LOG. Cut to kLogPathMax.
std::string log_file_name(std::string_view logdir, std::string_view logname, int year, int month,
                          int day);

}  // namespace tw
