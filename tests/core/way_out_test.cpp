// The way out of a whole run: quitting and a signal that asks the program to
// end (the terminal closed, a kill) keep the same things for the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/encoding.h"
#include "platform/sim/sim_line.h"
#include "support/program_rig.h"
#include "support/stored_text.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

constexpr int kSigHup = 1;
constexpr int kSigTerm = 15;

// A run of the whole program in a home that outlives it, on a simulated line.
struct RunRig : ProgramRig {
  SimLine& line = attach_sim_line(m);
  explicit RunRig(const test::TempDir& home) {
    m.files.set_root(home.path());
    m.files.set_current_dir(home.path());
    line.set_real_speed(false);
  }
  // What the program showed last before `until` (the way out gives the
  // user's screen back).
  std::string shown;
  void watch_screen(int64_t until) {
    host.on_read_input = [this, until] {
      if (m.now_ms() < until) shown = screen_text(m.vram);
    };
  }
};

// The first run: the host's lines on the screen and in the scroll-back, a
// line typed at the batch prompt; then the way out, by signal or by quitting.
void first_run(const test::TempDir& home, int sig) {
  RunRig r(home);
  r.line.reply("host line 1\r\nhost line 2\r\n");
  r.host.type("\x1B" "B", 1000);
  r.host.type("echo typed at the prompt\r", 1500);
  r.host.type("\x1B\x1B", 2000);  // the prompt left, then the menu
  if (sig != 0) {
    r.host.end_signal_at(5000, sig);
    try {
      r.p.main({"tarnwick"});
      ADD_FAILURE() << "the program went on past the signal";
    } catch (const SimEnded& e) {
      EXPECT_EQ(e.sig, sig);
    }
    EXPECT_EQ(r.m.now_ms(), 5000);
    EXPECT_EQ(r.p.state.stage, ProgramState::Stage::kLeft);
    EXPECT_EQ(r.host.released, 1);  // the terminal given back
  } else {
    r.host.type("\x1Bq", 5000);
    EXPECT_EQ(r.p.main({"tarnwick"}), 0);
  }
}

TEST(WayOut, ASignalKeepsWhatQuittingKeeps) {
  const struct {
    const char* name;
    int sig;
  } cases[] = {{"quit", 0}, {"SIGTERM", kSigTerm}, {"SIGHUP", kSigHup}};
  for (const auto& c : cases) {
    test::TempDir home;
    first_run(home, c.sig);
    // The next run: the screen comes back, the scroll-back holds the host's
    // lines, and the history the typed line.
    RunRig next(home);
    next.watch_screen(1000);
    next.host.type("\x1Bq", 1000);
    EXPECT_EQ(next.p.main({"tarnwick"}), 0) << c.name;
    EXPECT_NE(next.shown.find("host line 2"), std::string::npos) << c.name << "\n" << next.shown;
    EXPECT_NE(stored_text(next.p.scroll).find("host line 1\nhost line 2\n"), std::string::npos) << c.name;
    bool in_history = false;
    for (int i = 0; i < InputHistory::kEntries; ++i)
      in_history |= next.p.editor.history().entry(i) == "echo typed at the prompt";
    EXPECT_TRUE(in_history) << c.name;
  }
}

std::string whole_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Every way out ends a call on a line that ends with the program (the
// built-in modem, tcp, telnet, exec) as a hang-up does: the QX.REC line and
// the logoff block. A serial device keeps its call through CTRL-Q, DTR on.
TEST(WayOut, ACallOnALineThatEndsWithTheProgramIsRecorded) {
  const struct {
    const char* name;
    const char* keys;  // at 120 s; none: the signal
    int sig;
    bool serial_device;
    bool recorded;
  } cases[] = {
      {"menu Q", "\x1Bqy", 0, false, true},
      {"ESC CTRL-Q", "\x1B\x11", 0, false, true},
      {"SIGTERM", nullptr, kSigTerm, false, true},
      {"SIGHUP", nullptr, kSigHup, false, true},
      {"ESC CTRL-Q on a serial device", "\x1B\x11", 0, true, false},
  };
  for (const auto& c : cases) {
    test::TempDir home;
    RunRig r(home);
    if (c.serial_device) r.line.set_device_path("/dev/ttyS0");
    r.host.on_read_input = [&r] {
      if (r.m.now_ms() >= 1000) r.line.set_carrier(true);
    };
    r.p.settings.logname = "CALL.LOG";
    r.host.type("\x1B" "L\x1B", 500);  // the session log opened before the call
    r.host.type("\x1B\x1B", 2000);     // the menu once more: the carrier is seen rising
    if (c.keys) {
      r.host.type(c.keys, 120000);
      EXPECT_EQ(r.p.main({"tarnwick"}), 0) << c.name;
    } else {
      r.host.end_signal_at(120000, c.sig);
      EXPECT_THROW(r.p.main({"tarnwick"}), SimEnded) << c.name;
    }
    const std::string rec = whole_file(home / "QX.REC");
    EXPECT_EQ(rec.find("[NONAME]") != std::string::npos, c.recorded) << c.name << ": " << rec;
    const std::string log = whole_file(home / "CALL.LOG");
    EXPECT_EQ(log.find("++  Logoff : ") != std::string::npos, c.recorded) << c.name << ": " << log;
  }
}

// Before the kept state is read there is nothing of this run to keep: a
// signal then (here while the phone book's start-up section waits) leaves
// the record of the run before as it was.
TEST(WayOut, ASignalDuringStartUpLeavesTheKeptStateAlone) {
  test::TempDir home;
  first_run(home, 0);
  {
    RunRig r(home);
    home.file("QXV.DAT", "Book,9600\r\nwait 5000\r\n#\r\n");
    r.host.end_signal_at(1000, kSigTerm);
    EXPECT_THROW(r.p.main({"tarnwick"}), SimEnded);
    EXPECT_EQ(r.host.released, 1);
  }
  RunRig next(home);
  next.watch_screen(6000);
  next.host.type("\x1Bq", 6000);
  EXPECT_EQ(next.p.main({"tarnwick"}), 0);
  EXPECT_NE(next.shown.find("host line 2"), std::string::npos) << next.shown;
}

// A keep that fails on the way out is told on the user's terminal once it
// is given back, not on the screen that goes with it.
TEST(WayOut, AKeepThatFailsAtTheEndIsToldOnTheTerminal) {
  test::TempDir home;
  RunRig r(home);
  r.host.type("\x1B", 5000);
  r.host.type("q", 6000);
  bool cut = false;
  r.host.on_read_input = [&] {
    if (r.m.now_ms() < 5500 || cut) return;
    cut = true;  // after the menu's keep: another program empties the file
    std::filesystem::resize_file(home / "TARNWICK.EMS", 0);
  };
  EXPECT_EQ(r.p.main({"tarnwick"}), 0);
  ASSERT_TRUE(cut);
  const std::string note = "Tarnwick: TARNWICK.EMS was changed or removed by another program";
  const size_t at = r.host.plain.find(note);
  EXPECT_NE(at, std::string::npos) << r.host.plain;
  EXPECT_EQ(r.host.plain.find(note, at + 1), std::string::npos) << r.host.plain;
}

}  // namespace
}  // namespace tw
