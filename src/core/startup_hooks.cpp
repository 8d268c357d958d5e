#include "core/startup_hooks.h"

#include "commands/command_hooks.h"
#include "console/sjis_text.h"
#include "core/program.h"

namespace tw {

namespace {

// The speed-string step: speed, port, and the commands for a reliable link.
void speed_string_step(Program& p, std::string_view text) {
  StartupHooks& h = p.startup_hooks;
  if (h.speed_accepted) return;
  h.speed_accepted = true;
  uint32_t speed = 0;
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    speed = speed * 10 + static_cast<uint32_t>(text[i] - '0');
  p.settings.speed = static_cast<uint16_t>(speed);
  p.serial.rs_set_speed(p.settings.speed);
  std::string lower(text);
  text_lower_sjis(lower);
  auto has = [&](std::string_view w) { return lower.find(w) != std::string::npos; };
  if (has("mnp") || has("rel")) {
    p.settings.relccmd = "\\N2\\V1";
    p.settings.unrelcmd = "\\N0";
  } else if (has("arq") || has("hst")) {
    p.settings.relccmd = "&M5";
    p.settings.unrelcmd = "&M0";
  } else {
    p.settings.unrelcmd.clear();
  }
}

// Until the phone book is read, an ID can be matched against nothing: a
// missing phone book is result 2, IDs given are result 1.
int interim_lookup(Program& p, const std::vector<std::string>& ids) {
  if (!p.m.files.open(p.state.program_dir + p.state.phone_book_name, "rb")) return 2;
  return ids.empty() ? 0 : 1;
}

}  // namespace

StartupHooks::StartupHooks(Program& p) {
  phone_book_read_at_startup = [] {};
  apply_speed_string = [&p](std::string_view text) { speed_string_step(p, text); };
  lookup_bbs_ids = [&p](const std::vector<std::string>& ids, LookupMode) { return interim_lookup(p, ids); };
  dial = [](int) { return 2; };  // failed: there is no dialer yet
  dial_set_time_limit = [](int) {};
  quit_when_done = [] { return 0; };
  phone_book_menu = [] { return -1; };

  scroll_open = [](ScrollStoreKind, int32_t) {};
  scroll_keep = [&p] { hook_scroll_keep(p); };
  resume_load = [] {};
  resume_save = [] {};

  fkey_keep_user = [&p](int restore) { p.fkeys.fkey_keep_user(restore); };
  fkey_install_own = [&p] { p.fkeys.fkey_install_own(); };
  fkey_ctrl_mode = [&p](int on) { p.fkeys.fkey_ctrl_mode(on); };
  fkey_define = [&p](int key, std::string_view text) { p.fkeys.fkey_define(key, text); };
  fkey_draw_labels = [&p] { p.fkeys.fkey_draw_labels(); };
  fkey_label_set = [&p](int set) { p.fkeys.set_label_set(set); };
  install_default_key_macros = [] {};

  clear_received_counts = [&p] { p.pump.counters.clear(); };
  translation_identity = [&p] {
    p.trans.rtrans = TranslationTables::identity();
    p.trans.strans = TranslationTables::identity();
  };
  kanji_reset = [&p] { p.kanji.kanji_reset(); };
  rs_setup = [&p] { p.serial.rs_setup(); };
  rs_close = [&p] { p.serial.rs_close(); };

  terminal_reset = [&p] { p.term.terminal_reset(); };
  kbd_poll = [&p] { return p.kbd.kbd_poll(); };
  terminal_loop = [&p] { return p.term.terminal_loop(); };
  command_menu = [&p](int shown) { p.menu.command_menu(shown); };
  // Stored as it is: a directory name may hold the "," and "+" that join_pieces would take out.
  set_qxdir_variable = [&p](std::string_view dir) { p.batch.vars.assign_variable("QxDir", dir); };
}

}  // namespace tw
