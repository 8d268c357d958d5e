#include "core/shell_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "log/log_rig.h"
#include "platform/sim/sim_processes.h"

namespace tw {
namespace {

// The simulated processes are built on the host of the base rig, which is constructed first. The
// clock is set to a fixed time so that a whole line of the transfer log can be compared.
struct ShellRig : LogRig {
  SimProcesses procs{host};
  ShellRig() {
    m.use_processes(procs);
    line.set_carrier(true);
    p.state.program_dir = "";
    at(2026, 12, 20, 10, 30);
  }
  // The terminal rows (the label row is the program's).
  std::vector<std::string> rows() {
    std::vector<std::string> v;
    for (int r = 0; r < 24; ++r) v.push_back(screen_row(m.vram, r));
    return v;
  }
  // Reading empties the ring, so a second call returns only what has arrived since the first.
  std::string ring() {
    std::string out;
    while (!p.serial.ring().empty()) out += static_cast<char>(p.serial.rs_get());
    return out;
  }
  // Needs at least one request, since back() on an empty vector is undefined.
  const SimProcesses::Request& last() { return procs.requests.back(); }
};

TEST(ShellOut, PrefixCharactersInAnyOrderBeforeTheCommand) {
  struct Case {
    const char* line;
    bool pause, exec, log, swap, no_echo;
    const char* command;
  } cases[] = {
      {"dir", false, false, false, false, false, "dir"},
      {";*+ZMODEM R", true, true, true, false, false, "ZMODEM R"},
      {" > =-ls -l", false, true, false, true, true, "ls -l"},
      {";;", true, false, false, false, false, ""},
      {"*dir;x", false, false, true, false, false, "dir;x"},
  };
  // Prefix reading stops at the first other character. In " > =-ls -l" the blanks between the
  // marks are passed over, '=' asks for swap and the first '-' for no echo, while the later "-l"
  // stays in the command. In "*dir;x" the ';' comes too late to mean pause, and ";;" shows that a
  // mark may be repeated with no command after it.
  for (const Case& c : cases) {
    const ShellPrefix p = read_shell_prefix(c.line);
    EXPECT_EQ(p.pause, c.pause) << c.line;
    EXPECT_EQ(p.exec, c.exec) << c.line;
    EXPECT_EQ(p.log, c.log) << c.line;
    EXPECT_EQ(p.swap, c.swap) << c.line;
    EXPECT_EQ(p.no_echo, c.no_echo) << c.line;
    EXPECT_EQ(p.command, c.command) << c.line;
  }
}

TEST(ShellOut, ExecWithPauseAndLogRunsTheProgramOnTheConsoleWithItsArgumentText) {
  ShellRig r;
  r.procs.then([&](const SimProcesses::Request&) {
    r.procs.output("Receiving 'A.LZH'\r\n1024\r\n2048\r\n");
    return 3;
  });
  // The return ends the command line, and the k after it answers the pause at the end. That no key
  // is pending afterwards shows that the pause took it.
  r.host.type(";*+ZMODEM R -x/y\rk");
  r.p.shell.shell_out(false, false);
  ASSERT_EQ(r.procs.requests.size(), 1u);
  EXPECT_EQ(r.last().kind, SimProcesses::Kind::Program);
  EXPECT_EQ(r.last().name, "ZMODEM");
  // With exec the text is split at blanks into name and arguments; the slash in "-x/y" does not
  // split it.
  EXPECT_EQ(r.last().args, (std::vector<std::string>{"R", "-x/y"}));
  EXPECT_EQ(r.last().screen, ChildScreen::Console);
  EXPECT_EQ(r.host.released, 0);
  EXPECT_EQ(r.p.settings.ERRORLEVEL, 3);
  const std::string screen = r.screen();
  EXPECT_NE(screen.find("QX-DOS>ZMODEM R -x/y"), std::string::npos);
  EXPECT_NE(screen.find("Receiving 'A.LZH'"), std::string::npos);
  EXPECT_NE(screen.find("何かキーを押して下さい."), std::string::npos);
  EXPECT_FALSE(r.host.keys_pending());
  // The name matches the quoted one in the child's output, and the size is the last count it
  // printed, 2048 and not 1024.
  EXPECT_EQ(r.file("QX.XFL"), "A.LZH            2048 p 2026/12/20 10:30 [0:00:00]     0  [NONAME]\r\n");
}

TEST(ShellOut, AResultWhoseFirstRowsScrolledOffTheScreenIsStillRead) {
  // rz's retries (the host's sz printing into the stream) push its
  // "Receiving:" row and the echoed command line off the top.
  struct Case {
    const char* what;
    int retries;
    const char* logged;
  } cases[] = {
      {"on the screen", 3, "BIG.BIN        300000 z"},
      {"scrolled off", 60, "BIG.BIN        300000 z"},
  };
  for (const Case& c : cases) {
    ShellRig r;
    r.procs.then([&](const SimProcesses::Request&) {
      std::string out = "rz waiting to receive.\r\nReceiving: big.bin\r\n";
      for (int i = 0; i < c.retries; ++i) out += "\rBytes received:  " + std::to_string(4096 * i) + "/ 300000   BPS:1716445 ETA 00:00  Retry 0: Bad CRC\r\n";
      out += "\rBytes received:  300000/ 300000   BPS:1849144        \r\n\r\nTransfer complete\r\n";
      r.procs.output(out);
      return 0;
    });
    r.host.type("*rz -vvv\r");
    r.p.shell.shell_out(false, false);
    EXPECT_TRUE(r.file("QX.XFL").starts_with(c.logged)) << c.what << ": " << r.file("QX.XFL") << r.screen();
  }
}

TEST(ShellOut, TheKeptRowsAreTheRowsTheScreenShows) {
  OutputRows o;
  for (char ch : std::string("QX-DOS>x\nabc\rX\x1b[2Kd\tq\bQ\n") + std::string(85, 'w')) o.feed(static_cast<uint8_t>(ch));
  EXPECT_EQ(o.rows(), (std::vector<std::string>{"QX-DOS>x", "Xdc     Q", std::string(80, 'w'), "wwwww"}));
}

TEST(ShellOut, MissingProgramAndMissingShell) {
  ShellRig r;
  // No child is queued in this test, so both commands get this result.
  r.procs.fallback = Processes::kCannotStart;
  r.p.shell.run_command(true, true, false, "nosuchprogram a");
  EXPECT_EQ(r.p.settings.ERRORLEVEL, -1);
  EXPECT_EQ(r.screen().find("COMSPEC"), std::string::npos);
  // Without exec the command interpreter could not be started.
  r.p.settings.ERRORLEVEL = 5;
  // A shell that cannot start leaves ERRORLEVEL alone, so the 5 set beforehand must survive. The
  // failed exec above stored -1 instead and printed no COMSPEC message.
  r.p.shell.run_command(true, false, false, "dir");
  EXPECT_NE(r.screen().find("メモリ不足または COMSPEC が正しく設定されていません."), std::string::npos);
  EXPECT_EQ(r.p.settings.ERRORLEVEL, 5);
}

TEST(ShellOut, EmptyCommandIsAnInteractiveShellThatF10Leaves) {
  ShellRig r;
  const std::string own_f10 = r.m.keydefs.get(ShellOut::kFkeyReturn);
  std::string during;
  r.procs.then([&](const SimProcesses::Request& q) {
    // The key text has to be read while the child runs, because F10 has its own text back when
    // shell_out returns.
    during = r.m.keydefs.get(ShellOut::kFkeyReturn);
    EXPECT_EQ(q.kind, SimProcesses::Kind::Shell);
    EXPECT_EQ(q.name, "");
    return 0;
  });
  r.host.type("\r");
  r.p.shell.shell_out(false, false);
  EXPECT_EQ(utf8(during), "\xEF\xBF\xBD" "戻る exit\r");  // 0FEh (no UTF-8 form), the label, the text
  EXPECT_NE(r.screen().find("QXVに戻るときは [F.10](exit) を押して下さい"), std::string::npos);
  EXPECT_EQ(r.screen().find("QX-DOS>"), std::string::npos);
  EXPECT_EQ(r.m.keydefs.get(ShellOut::kFkeyReturn), own_f10);
}

TEST(ShellOut, TheCommandLineHoldsTheSendRecipeWithAFiftyFiveCharacterName) {
  // The recipe the README gives for a zmodem upload, and the line's limit of
  // 78 characters, the prefix counted.
  const std::string name(55, 'f');
  const std::string recipe = "*sz -vv " + name + " <$QXIN >$QXOUT";
  ASSERT_EQ(recipe.size(), 78u);
  struct Case {
    std::string typed;
    std::string run;
  };
  const Case cases[] = {
      {recipe, recipe.substr(1)},
      {recipe + "X", recipe.substr(1)},  // the 79th is not taken
  };
  for (const Case& c : cases) {
    ShellRig r;
    r.procs.then([](const SimProcesses::Request&) { return 0; });
    r.host.type(c.typed + "\r");
    r.p.shell.shell_out(false, false);
    ASSERT_EQ(r.procs.requests.size(), 1u);
    EXPECT_EQ(r.last().name, c.run);
  }
}

TEST(ShellOut, NoEchoAndEscapeAtThePrompt) {
  ShellRig r;
  r.host.type("-dir\r");
  r.p.shell.shell_out(false, false);
  EXPECT_EQ(r.last().name, "dir");
  EXPECT_EQ(r.screen().find("QX-DOS>"), std::string::npos);
  r.host.type("\x1B");
  r.p.shell.shell_out(false, false);
  // Escape at the prompt starts nothing, so the count stays at the one request made by "-dir".
  EXPECT_EQ(r.procs.requests.size(), 1u);
}

TEST(ShellOut, LineKeepsFillingTheRingWhileTheCommandRunsAndTypedKeysReachIt) {
  ShellRig r;
  std::string keys;
  r.procs.then([&](const SimProcesses::Request&) {
    r.procs.output("total 0\r\n");
    r.line.feed("host text");
    // The key is due 500 ms from now and the clock then moves 1000 ms, so it has arrived when
    // serve runs and can be passed to the child. The text fed to the line goes into the ring and
    // does not mix with the child's keys.
    r.host.type("q", r.host.now_ms() + 500);
    r.host.advance(1000);
    r.procs.hooks.serve({});
    keys = r.procs.keys();
    return 0;
  });
  r.host.type("ls -l /\r");
  r.p.shell.shell_out(false, false);
  EXPECT_EQ(keys, "q");
  EXPECT_NE(r.screen().find("total 0"), std::string::npos);
  EXPECT_EQ(r.ring(), "host text");
}

TEST(ShellOut, TeeCapturesAConsoleChildsOutputIntoTheRingBeforeTheMarker) {
  ShellRig r;
  r.p.serial.interrupt_hooks().tee_command("+");
  r.procs.then([&](const SimProcesses::Request&) {
    r.procs.output("captured\r\n");
    return 0;
  });
  r.p.shell.run_command(false, false, false, "echo captured");
  // The order matters: the captured output comes first and the marker follows once the command has
  // ended. Both are checked in one call because ring() empties the ring.
  EXPECT_EQ(r.ring(), "captured\r\nReturn of the Q.X.\r\n");
  EXPECT_NE(r.screen().find("captured"), std::string::npos);
}

TEST(ShellOut, SwapAndTheEditorGiveTheChildTheRealTerminalAndTheScreenComesBack) {
  ShellRig r;
  for (int row = 1; row <= 24; ++row) {
    r.p.con.con_goto(1, row);
    r.p.con.con_printf("terminal row %d", row);
  }
  r.p.con.con_goto(9, 12);
  // Taken after the cursor is placed and before the command runs, this is the picture that both
  // runs below must bring back.
  const auto before = r.rows();
  r.procs.then([&](const SimProcesses::Request&) {
    for (int i = 0; i < 30; ++i) r.m.int29('x');  // what the command leaves on its screen
    return 0;
  });
  r.host.type("=dir\r");
  r.p.shell.shell_out(false, false);
  EXPECT_EQ(r.last().screen, ChildScreen::Terminal);
  EXPECT_EQ(r.host.released, 1);
  EXPECT_EQ(r.host.reclaimed, 1);
  EXPECT_EQ(r.rows(), before);
  EXPECT_EQ(r.p.con.con_where_x(), 9);
  EXPECT_EQ(r.p.con.con_where_y(), 12);

  // The '+' works as the exec prefix does: the editor is started as a program, with the typed text
  // as its argument. It gets the real terminal although no '=' was given.
  r.p.settings.editot = "+vi";
  r.host.type("x.txt\r");
  r.p.shell.shell_out(true, true);
  EXPECT_EQ(r.last().kind, SimProcesses::Kind::Program);
  EXPECT_EQ(r.last().name, "vi");
  EXPECT_EQ(r.last().args, std::vector<std::string>{"x.txt"});
  EXPECT_EQ(r.last().screen, ChildScreen::Terminal);
  EXPECT_EQ(r.rows(), before);
}

// An editot program that cannot be started gives way to the user's own
// editor: VISUAL, then EDITOR, then vi, each with the files asked for and a
// note that says which; when none starts, one message says so.
TEST(ShellOut, EditorThatCannotStartFallsBackToTheUsersEditor) {
  struct Case {
    std::string editot;
    std::optional<std::string> visual, editor;
    std::vector<std::string> missing;  // programs that cannot be started
    std::vector<std::string> tried;    // the programs asked for, in order
    std::vector<std::string> args;     // of the last one
    std::string note;                  // on the screen
  };
  const std::string none = "エディタを起動できません";
  const Case cases[] = {
      {"+ez", std::nullopt, "nano", {"ez"}, {"ez", "nano"}, {"a.txt"}, "エディタ ez を起動できないので nano を起動します"},
      {"+ez", "emacs -nw", "nano", {"ez"}, {"ez", "emacs"}, {"-nw", "a.txt"}, "を起動できないので emacs を起動します"},
      {"+ez", "", "nano", {"ez", "nano"}, {"ez", "nano", "vi"}, {"a.txt"}, "を起動できないので vi を起動します"},
      {"+ez", std::nullopt, std::nullopt, {"ez", "vi"}, {"ez", "vi"}, {"a.txt"}, none},
      // A shell line whose program the interpreter did not find (127).
      {"ez", std::nullopt, "nano", {}, {"ez a.txt", "nano"}, {"a.txt"}, "エディタ ez を起動できないので nano を起動します"},
      // An editor that starts and fails is its own business.
      {"+jed", std::nullopt, "nano", {}, {"jed"}, {"a.txt"}, ""},
  };
  for (const Case& c : cases) {
    ShellRig r;
    if (c.visual) r.m.env.set("VISUAL", *c.visual);
    if (c.editor) r.m.env.set("EDITOR", *c.editor);
    r.procs.fallback = 3;  // an editor that ran and failed
    for (size_t i = 0; i < c.tried.size(); ++i) {
      r.procs.then([&c](const SimProcesses::Request& q) {
        if (q.kind == SimProcesses::Kind::Shell) return c.editot == "ez" ? 127 : 0;
        return std::find(c.missing.begin(), c.missing.end(), q.name) != c.missing.end() ? Processes::kCannotStart : 0;
      });
    }
    r.p.settings.editot = c.editot;
    r.host.type("a.txt\r");
    r.p.shell.shell_out(false, true);
    std::vector<std::string> tried;
    for (const auto& q : r.procs.requests) tried.push_back(q.name);
    EXPECT_EQ(tried, c.tried) << c.editot;
    EXPECT_EQ(r.last().args, c.args) << c.editot;
    const std::string screen = r.screen();
    if (!c.note.empty()) {
      EXPECT_NE(screen.find(c.note), std::string::npos) << c.editot;
    } else {
      EXPECT_EQ(screen.find("を起動します"), std::string::npos) << c.editot;
    }
    if (c.note != none) {
      EXPECT_EQ(screen.find(none), std::string::npos) << c.editot;
    }
  }
}

TEST(ShellOut, AnOpenLogIsClosedAroundTheCommandAndOpenedAgain) {
  ShellRig r;
  r.p.log.open(true, false);
  // Starts as true so that the test also fails if the child never runs.
  bool open_during = true;
  r.procs.then([&](const SimProcesses::Request&) {
    open_during = r.p.log.is_open();
    return 0;
  });
  r.host.type("dir\r");
  r.p.shell.shell_out(false, false);
  EXPECT_FALSE(open_during);
  EXPECT_TRUE(r.p.log.is_open());
}

TEST(ShellOut, MsdosCommandHandsTheFirstFieldToTheShell) {
  ShellRig r;
  // The field ends at the comma but keeps its blanks, and without exec the whole of "ls -l /tmp"
  // goes to the shell as one string.
  std::string args = "ls -l /tmp, ignored";
  cmd_msdos(r.p, args, 1);
  EXPECT_EQ(r.last().kind, SimProcesses::Kind::Shell);
  EXPECT_EQ(r.last().name, "ls -l /tmp");
  EXPECT_EQ(r.last().screen, ChildScreen::Console);
}

}  // namespace
}  // namespace tw
