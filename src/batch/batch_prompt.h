// The "batch>" prompt of the command menu: single command lines typed by the
// user (or by a key macro) go to the dispatcher until ESC.
#pragma once

namespace tw {

class Program;

inline constexpr int kBatchPromptWidth = 63;

void batch_prompt(Program& p);

}  // namespace tw
