// A program set up as the terminal runs it (window rows 1-24 above the
// label line), fed received bytes through the receive pump.
#pragma once
#include <string_view>

#include "display/display_rig.h"

namespace tw {

class HostFeed {
 public:
  explicit HostFeed(Program& p) : p_(p) {
    p_.con.con_set_mode(0);
    p_.con.con_set_window(1, p_.settings.lines - 1);
  }

  void send(std::string_view bytes) {
    for (char c : bytes) p_.pump.pump_byte(static_cast<uint8_t>(c));
  }

 private:
  Program& p_;
};

}  // namespace tw
