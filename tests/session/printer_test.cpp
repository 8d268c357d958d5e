#include "session/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "session_rig.h"

namespace tw {
namespace {

void print(Printer& prn, std::string_view text) {
  for (char c : text) prn.put(static_cast<uint8_t>(c));
}

TEST(Printer, FileTargetIsAppendedToAndCreatedOnlyWhenPrintedTo) {
  ScratchFile out("tw_prn_file");
  Printer prn(out.path.c_str());
  prn.close();
  EXPECT_FALSE(std::filesystem::exists(out.path));
  print(prn, "first\r\n");
  prn.close();
  print(prn, "second");
  prn.close();
  EXPECT_EQ(out.text(), "first\r\nsecond");
}

TEST(Printer, PipeTargetFeedsTheCommand) {
  ScratchFile out("tw_prn_pipe");
  Printer prn(("|tr a-z A-Z > " + out.path.string()).c_str());
  const std::string text(3 * Printer::kBufferBytes, 'x');
  print(prn, "page\x0C");
  print(prn, text);
  prn.close();  // waits for the command
  EXPECT_EQ(out.text(), "PAGE\x0C" + std::string(text.size(), 'X'));
}

TEST(Printer, NoTargetDropsEverything) {
  Printer prn(nullptr);
  print(prn, "nothing\n");
  prn.close();
  EXPECT_FALSE(prn.failed());
  EXPECT_TRUE(prn.target().empty());
}

TEST(Printer, ASinkThatFailsStopsTheCopyWithoutHarm) {
  const char* targets[] = {"/nonexistent-dir/prn.txt", "|exit 0"};
  for (const char* t : targets) {
    Printer prn(t);
    // Enough for the pipe to be found closed (the command reads nothing).
    for (int i = 0; i < 64 && !prn.failed(); ++i) print(prn, std::string(Printer::kBufferBytes, 'y'));
    EXPECT_TRUE(prn.failed()) << t;
    print(prn, "more\n");
    prn.close();
  }
}

TEST(Printer, PumpCopiesWhatIsShownOnlyWhilePrinterIsOn) {
  ScratchFile out("tw_prn_switch");
  SessionRig r;
  r.p.pump.printer.set_target(out.path.string());
  r.receive("off\r\n");
  r.p.settings.printer = 1;
  r.receive("on\x1B\r\n");
  r.p.settings.printer = 0;
  r.receive("off again");
  r.p.pump.printer.close();
  EXPECT_EQ(out.text(), "on\r\n");
}

}  // namespace
}  // namespace tw
