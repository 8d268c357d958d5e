#include "dial/external_dialer.h"

#include "core/program.h"

namespace tw {

// Not built yet: the program goes on.
void ExternalDialer::hand_over(int) { p_.ui.ui_not_available("external dialer"); }

}  // namespace tw
