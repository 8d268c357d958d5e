#include "dial/dialer.h"

namespace tw {

// Not built yet: nothing is dialled, so every call fails at once and no
// time limit is kept.
int Dialer::dial(int) { return quit_when_done_; }
int Dialer::dial_one_entry(int) { return kFailed; }
void Dialer::set_dial_time_limit(int) {}

}  // namespace tw
