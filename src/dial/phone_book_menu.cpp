#include "dial/phone_book_menu.h"

#include "core/program.h"

namespace tw {

// Not built yet: there is no list to choose from.
int PhoneBookMenu::menu() {
  p_.ui.ui_not_available("phone-book menu");
  return -1;
}

}  // namespace tw
