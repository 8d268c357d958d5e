// The program: owns every subsystem and the reference to the machine it
// runs on. Subsystems reach each other through it. No member's constructor
// reaches another member: every callback between them is connected in the
// constructor's body, so the order of the members does not matter.
#pragma once
#include "batch/batch_runner.h"
#include "commands/dispatcher.h"
#include "commands/key_macros.h"
#include "commands/line_waits.h"
#include "commands/set_commands.h"
#include "commands/settings.h"
#include "commands/translation_commands.h"
#include "commands/upload.h"
#include "console/console.h"
#include "console/fepctl.h"
#include "console/file_select.h"
#include "console/fkey_labels.h"
#include "console/help_viewer.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/prompts.h"
#include "console/texts.h"
#include "core/command_menu.h"
#include "core/program_state.h"
#include "core/resume_record.h"
#include "core/shell_out.h"
#include "core/startup.h"
#include "core/system_info.h"
#include "dial/background_redial.h"
#include "dial/dialer.h"
#include "dial/external_dialer.h"
#include "dial/phone_book.h"
#include "dial/phone_book_menu.h"
#include "display/kanji.h"
#include "display/translation_tables.h"
#include "display/vt100.h"
#include "log/access_record.h"
#include "log/auto_start.h"
#include "log/session_log.h"
#include "log/transfer_log.h"
#include "platform/machine.h"
#include "scrollback/scroll_store.h"
#include "scrollback/scroll_viewer.h"
#include "serial/serial.h"
#include "session/keyboard_poll.h"
#include "session/receive_pump.h"
#include "session/senders.h"
#include "session/terminal_loop.h"

namespace tw {

class Program {
 public:
  explicit Program(Machine& machine);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Program entry: options, start-up, main loop, shutdown. Returns the exit code.
  int main(int argc, char** argv);
  int main(std::vector<std::string> args);
  // The one way out, at the end of the main loop and when a signal asks the
  // program to end: the terminal state and the scroll-back are kept for the
  // next run, the line is closed with DTR left on, and the screen, the
  // terminal and MS-DOS's flags are given back, as far as the run has taken
  // them (state.stage). Runs once.
  void way_out();

  Machine& m;
  Settings settings;
  Texts texts;  // the interface language, chosen at entry
  Serial serial;  // given the machine by the constructor
  Fepctl fep;
  Console con{*this};
  Pump pump{*this};
  Messages ui{*this};
  FkeyLabels fkeys{*this};
  Prompts prompts{*this};
  LineEditor editor{*this};
  FileSelect selector{*this};
  PickList picks{*this};
  HelpViewer help{*this};
  SetCommands set_commands{*this};
  CommandMenu menu{*this};
  Dispatcher dispatcher{*this};
  TranslationTables trans;
  Sender sender{*this};
  Kanji kanji{*this};
  Vt100 vt{*this};
  KeyboardPoll kbd{*this};
  Terminal term{*this};
  BatchRunner batch{*this};
  LineWaits waits{*this};
  ProgramState state;
  Startup startup{*this};
  SystemInfo sysinfo{*this};
  ShellOut shell{*this};
  ResumeRecord resume{*this};
  ScrollStore scroll{*this};
  ScrollViewer viewer{*this};
  SessionLog log{*this};
  AccessRecord access{*this};
  TransferLog xfer_log{*this};
  AutoStart autostart{*this};
  PhoneBook book{*this};
  Dialer dialer{*this};
  PhoneBookMenu book_menu{*this};
  BackgroundRedial bg_redial{*this};
  ExternalDialer ext_dialer{*this};
  Upload upload{*this};
  KeyMacros macros{*this};
  TranslationCommands trans_cmds{*this};

 private:
  void connect_startup_steps();
};

}  // namespace tw
