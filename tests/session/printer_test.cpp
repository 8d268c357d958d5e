// The printer copy on the simulated printer: what it takes, a printer that
// stops taking bytes, one that fails.
#include "session/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_printer_device.h"
#include "session_rig.h"

namespace tw {
namespace {

struct PrinterRig : SessionRig {
  SimPrinterDevice prn;
  PrinterRig() {
    m.use_printer(prn);
    p.settings.printer = 1;
  }
  // Feeds the printer copy directly, bypassing the pump, so the text itself never reaches the
  // screen and shown() finds only messages.
  void print(std::string_view text) {
    for (char c : text) p.pump.printer.put(static_cast<uint8_t>(c));
  }
  // How many times text stands on the screen.
  int shown(std::string_view text) const {
    const std::string all = screen_text(m.vram);
    int n = 0;
    // Resumes one past each hit, so overlapping matches count too: "aa" stands twice in "aaa".
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
};

TEST(Printer, PumpCopiesWhatIsShownOnlyWhilePrinterIsOn) {
  PrinterRig r;
  r.p.settings.printer = 0;
  r.receive("off\r\n");
  r.p.settings.printer = 1;
  // The ESC is left out of the copy, yet the CR LF after it is still printed.
  r.receive("on\x1B\r\n");
  r.p.settings.printer = 0;
  r.receive("off again");
  EXPECT_EQ(r.prn.printed, "on\r\n");
}

TEST(Printer, APrinterThatTakesNothingSuspendsTheCopyUntilItHasRoom) {
  PrinterRig r;
  r.prn.taking = false;
  // Exactly fills what can be held, which does not suspend yet; the next byte does.
  r.print(std::string(PrinterDevice::kHeldBytes, 'a'));
  EXPECT_FALSE(r.p.pump.printer.suspended());
  r.print("lost");
  EXPECT_TRUE(r.p.pump.printer.suspended());
  EXPECT_EQ(r.shown("printer copy suspended"), 1);
  // With the 4 bytes of "lost" this makes the 1004 unprinted bytes reported on resuming.
  r.print(std::string(1000, 'b'));  // no further message
  EXPECT_EQ(r.shown("printer copy suspended"), 1);
  r.prn.taking = true;
  // Moves the held bytes out first, making room; they precede "back" in the output.
  r.prn.flush();
  r.print("back\n");
  EXPECT_FALSE(r.p.pump.printer.suspended());
  EXPECT_EQ(r.shown("Printer copy resumed; 1004 bytes were not printed"), 1);
  EXPECT_EQ(r.prn.printed, std::string(PrinterDevice::kHeldBytes, 'a') + "back\n");
}

TEST(Printer, AFailedPrinterEndsTheCopyWithOneMessage) {
  PrinterRig r;
  r.print("first\n");
  r.prn.fail_with = "printer /dev/full: No space left on device";
  // Two lines, so that a message repeated for later bytes would raise the count above 1.
  r.receive("second\r\nthird\r\n");
  EXPECT_EQ(r.shown("printer copy off"), 1);
  EXPECT_TRUE(r.p.pump.printer.failed());
  EXPECT_EQ(r.shown("printer /dev/full: No space left on device; printer copy off"), 1);
  EXPECT_EQ(r.prn.printed, "first\n");
}

}  // namespace
}  // namespace tw
