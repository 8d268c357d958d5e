// Program entry: start-up in its order, the main loop, and the way out.
#include "core/program.h"

#include "platform/encoding.h"

namespace tw {

int Program::main(int argc, char** argv) {
  // The command line comes in the locale's encoding; the program's text is Shift-JIS.
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(sjis(argv[i]));
  return main(std::move(args));
}

int Program::main(std::vector<std::string> args) {
  state.fep_type = fep.fepctl_start();
  startup.user_screen_keep();
  m.zone = TimeZone::from_tz(m.env.get("TZ"));
  if (const auto line = m.env.get("QXLINE"); line && !line->empty()) state.line_name = sjis(*line);
  if (const auto home = m.env.get("QXHOME"); home && !home->empty()) {
    startup.set_home_dir(sjis(*home));
    if (state.exit_code >= 0) return state.exit_code;
  }
  const int nids = startup.parse_command_line(args);
  if (state.exit_code >= 0) return state.exit_code;
  state.bbs_ids.assign(args.begin(), args.begin() + nids);

  startup.break_check(0);
  startup.startup_init();
  startup_hooks.phone_book_read_at_startup();
  startup.scroll_start();
  startup_hooks.resume_load();
  con.con_normal_attr();
  startup_hooks.fkey_label_set(1);
  startup_hooks.fkey_draw_labels();
  startup.startup_dial();

  while (state.quit_flag == 0) startup_hooks.command_menu(startup_hooks.terminal_loop());

  startup_hooks.resume_save();
  startup.shutdown();
  startup.user_screen_give_back();
  m.present_now();
  m.host().release_terminal();
  fep.fepctl_finish();
  startup.break_check(1);
  return 0;
}

}  // namespace tw
