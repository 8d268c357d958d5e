// The hand-over to the external dialer on the simulated machine: the
// parameters of one entry, QXDIAL.DAT for the multi-dial list, the refusals,
// and a dialer that cannot be started.
#include "dial/external_dialer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program.h"
#include "dial/dial_rig.h"
#include "dial/multi_dial_list.h"
#include "platform/sim/sim_processes.h"

namespace tw {
namespace {

using test::DialRig;

constexpr char kBook[] =
    "Book,2400\n\n"
    "One,9600,03-1111 03-2222\n#\n\n"
    "Two,1200,0120-2\n#\nset dialcmd=DP\n\n"
    "Three,4800,5 6 7 8\n#\n";

struct HandOverRig : DialRig {
  SimProcesses procs{host};
  HandOverRig() {
    m.use_processes(procs);
    line.set_device_path("/dev/ttyS0");
    p.state.program_dir = "A:\\";
    p.settings.modemcmd = "X4";
    p.settings.unrelcmd = "&M0";
    p.settings.dialcmd = "DT";
    p.settings.busywait = 45;
    book(kBook);
  }
  const SimProcesses::Request* replaced() const {
    for (const auto& r : procs.requests)
      if (r.kind == SimProcesses::Kind::Replace) return &r;
    return nullptr;
  }
};

TEST(ExternalDialer, OneEntryIsHandedOverInTheLetterForm) {
  HandOverRig r;
  r.p.ext_dialer.hand_over(0, false);
  const auto* req = r.replaced();
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(req->name, "QXDIAL.EXE");
  ASSERT_EQ(req->args.size(), 1u);
  EXPECT_EQ(req->args[0], "b9600 iX4&M0 dDT p03-1111 p03-2222 p p w45 eQX.EXE -l0");
  EXPECT_EQ(req->also_in_dir, r.m.files.posix_path("A:\\"));
  // The modem was set up first, and the state shut down before the dialer.
  EXPECT_EQ(r.line.sent(), "ATZ\r");
  EXPECT_FALSE(r.m.serial.irq4_masked() == false && r.m.vectors.vsync);
  // The simulated dialer returned: said plainly, the program ends with the index.
  EXPECT_NE(r.host.plain.find(sjis("QXDIAL.EXE が見つかりません.\a\n")), std::string::npos);
  EXPECT_EQ(r.p.state.exit_code, 0);
  EXPECT_EQ(r.p.state.quit_flag, 1);
}

TEST(ExternalDialer, TheMultiDialListGoesIntoQxdialDat) {
  HandOverRig r;
  for (int i : {2, 0, 1}) r.p.book_menu.list.add(i);
  r.p.book_menu.list.advance();  // the head is entry 0 now
  r.p.ext_dialer.hand_over(2, false);
  const auto* req = r.replaced();
  ASSERT_NE(req, nullptr);
  const std::string path = r.m.files.posix_path("A:\\QXDIAL.DAT");
  EXPECT_EQ(req->args, std::vector<std::string>{"@" + path});
  std::ifstream in(r.dir / "QXDIAL.DAT", std::ios::binary);
  std::stringstream dat;
  dat << in.rdbuf();
  EXPECT_EQ(dat.str(),
            "b9600 i&M0X4 dDT p03-1111 p03-2222 p p eQX.EXE -l0\r\n"
            "b1200 i&M0X4 dDT p0120-2 p p p eQX.EXE -l1\r\n"
            "b4800 i&M0X4 dDT p5 p6 p7 p8 eQX.EXE -l2\r\n");
  EXPECT_EQ(r.p.state.exit_code, 2);
}

TEST(ExternalDialer, ALineEndInsideAFieldDoesNotSplitTheRecord) {
  DialRecord base;
  base.index = 3;
  base.speed = 2400;
  base.modem_command = "X4";
  base.dial_command = "DT";
  base.numbers = {"1", "", "", ""};
  struct Case {
    const char* what;
    std::string DialRecord::*field;
    const char* value;
  } cases[] = {
      {"a modem command set with a CR", &DialRecord::modem_command, "ATZ\rX4"},
      {"a dial command with CR LF", &DialRecord::dial_command, "DT\r\n"},
      {"a lone LF", &DialRecord::modem_command, "\nX4"},
  };
  for (const Case& c : cases) {
    DialRecord r = base;
    r.*c.field = c.value;
    const std::string line = ExternalDialer::list_line(r);
    EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << c.what << ": " << line;
    EXPECT_TRUE(line.starts_with("b2400 i")) << c.what;
  }
  DialRecord r = base;
  r.numbers[1] = "03\r-1";
  EXPECT_EQ(ExternalDialer::list_line(r), "b2400 iX4 dDT p1 p03-1 p p eQX.EXE -l3\r\n");
}

TEST(ExternalDialer, RefusalsBeepAndTheMenuStays) {
  struct Case {
    const char* name;
    int entry;
    bool carrier;
    bool book;
    bool list_file_blocked;
    bool device = true;  // a serial device the dialer can open
  };
  const Case cases[] = {
      {"carrier present", 0, true, true, false},
      {"no phone book", 0, false, false, false},
      {"no such entry", 7, false, true, false},
      {"QXDIAL.DAT cannot be created", 0, false, true, true},
      {"no serial device (modem, tcp, telnet, exec)", 0, false, true, false, false},
  };
  for (const Case& c : cases) {
    HandOverRig r;
    if (!c.device) r.line.set_device_path("");
    if (!c.book) std::filesystem::remove(r.dir / "QXV.DAT");
    r.line.set_carrier(c.carrier);
    if (c.list_file_blocked) {
      r.dir.dir("QXDIAL.DAT");
      r.p.book_menu.list.add(1);
    }
    const int beeps = r.host.beeps;
    r.p.ext_dialer.hand_over(c.entry, false);
    EXPECT_EQ(r.replaced(), nullptr) << c.name;
    EXPECT_GE(r.host.beeps - beeps, 1) << c.name;  // a missing book's message rings too
    EXPECT_EQ(r.p.state.exit_code, -1) << c.name;
    EXPECT_EQ(r.p.state.quit_flag, 0) << c.name;
    EXPECT_EQ(r.p.book.file(), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace tw
