#include "session/printer.h"

#include <string>

#include "core/program.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"

namespace tw {

void Printer::put(uint8_t b) {
  if (failed_) return;
  PrinterDevice& dev = p_.m.printer();
  if (suspended_) {
    if (dev.room() < kResumeRoom) {
      ++dropped_;
      return;
    }
    suspended_ = false;
    p_.ui.ui_message(p_.texts.trf("Printer copy resumed; %s bytes were not printed", {std::to_string(dropped_)}));
    dropped_ = 0;
  }
  switch (dev.put(b)) {
    case PrinterDevice::Put::Taken:
      // A line goes out whole; a printer found lost on the way is told at once.
      if (b == kLf || b == kFf) {
        dev.flush();
        if (!dev.trouble().empty()) stop(dev);
      }
      return;
    case PrinterDevice::Put::Full:
      suspended_ = true;
      dropped_ = 1;
      p_.ui.ui_message(p_.texts.tr("The printer takes nothing; printer copy suspended"));
      return;
    case PrinterDevice::Put::Failed:
      stop(dev);
      return;
  }
}

void Printer::stop(const PrinterDevice& dev) {
  failed_ = true;
  p_.ui.ui_message(sjis(dev.trouble()) + "; printer copy off");
}

}  // namespace tw
