// The program: owns every subsystem and the reference to the machine it
// runs on. Subsystems reach each other through it.
#pragma once
#include "batch/batch_runner.h"
#include "commands/command_hooks.h"
#include "commands/dispatcher.h"
#include "commands/line_waits.h"
#include "commands/set_commands.h"
#include "commands/settings.h"
#include "console/console.h"
#include "console/fepctl.h"
#include "console/file_select.h"
#include "console/fkey_labels.h"
#include "console/help_viewer.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/prompts.h"
#include "core/command_menu.h"
#include "core/program_state.h"
#include "core/startup.h"
#include "core/startup_hooks.h"
#include "display/kanji.h"
#include "display/translation_tables.h"
#include "display/vt100.h"
#include "platform/machine.h"
#include "serial/serial.h"
#include "session/keyboard_poll.h"
#include "session/receive_pump.h"
#include "session/senders.h"
#include "session/terminal_loop.h"

namespace tw {

class Program {
 public:
  explicit Program(Machine& machine) : m(machine) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Program entry: options, start-up, main loop, shutdown. Returns the exit code.
  int main(int argc, char** argv);
  int main(std::vector<std::string> args);

  Machine& m;
  Settings settings;
  Serial serial{*this};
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
  PendingState pending;
  SetCommands set_commands{*this};
  CommandMenu menu{*this};
  Dispatcher dispatcher{*this};
  TranslationTables trans;
  Kanji kanji{*this};
  Vt100 vt{*this};
  KeyboardPoll kbd{*this};
  Sender sender{*this};  // after kanji: it joins the encoder to the line
  Terminal term{*this};
  BatchRunner batch{*this};
  LineWaits waits{*this};
  ProgramState state;
  StartupHooks startup_hooks{*this};
  Startup startup{*this};
};

}  // namespace tw
