#include "core/system_info.h"

#include "core/banner.h"
#include "core/program.h"

namespace tw {

void SystemInfo::show_banner() { p_.con.con_puts(kBanner); }

// Not built yet: no memory or feature line. Asked for with the menu's I,
// that is said; the greeting of the first menu stays quiet.
void SystemInfo::show_system_info() {
  if (p_.menu.last_command_key() == 'I') p_.ui.ui_not_available("system information");
}

}  // namespace tw
