#include "log/session_log.h"

#include <cstdio>

#include "commands/argument_tools.h"
#include "core/program.h"
#include "log/record_format.h"
#include "platform/control_codes.h"
#include "platform/charset.h"
#include "platform/encoding.h"

namespace tw {

namespace {
constexpr uint8_t kCounterMark = 0xFE;  // a one-byte graphic of the PC-98 set
}  // namespace

std::string SessionLog::log_path() const {
  const LocalTime t = p_.m.local_now();
  return log_file_name(p_.settings.logdir, p_.settings.logname, t.year, t.month, t.day);
}

void SessionLog::set_log_name(std::string_view name) {
  const std::string before = log_path();
  p_.settings.logname = std::string(name.substr(0, kLogNameMax));
  if (log_path() != before) previous_path_ = before;
}

bool SessionLog::open(bool new_path, bool verbose) {
  close();
  const std::string path = new_path || last_path_.empty() ? log_path() : last_path_;
  if (!file_.open(p_.m.files.posix_path(path), !p_.settings.binlog)) {
    p_.ui.ui_message(p_.texts.tr("ログファイルをディスクにつくれません"));
    return false;
  }
  open_ = true;
  if (new_path && path != last_path_) {
    last_path_ = path;
    saved_label_ = p_.m.keydefs.get(kCounterKey);
    label_saved_ = true;
    log_lines_ = 0;
  }
  show_counter();
  if (verbose) {
    Console& con = p_.con;
    con.con_attr_stack(0);
    con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
    con.con_cprintf("\nOpen LOG [%s] (%s:%s), Disk free space %llu bytes\n", path.c_str(),
                    p_.settings.rawlog ? "raw" : "cooked", p_.settings.binlog ? "binary" : "text",
                    static_cast<unsigned long long>(free_space()));
    con.con_attr_stack(1);
  }
  return true;
}

// The file ends; the counter's label gives way to the definition it replaced.
void SessionLog::end_file() {
  file_.close();
  buffer_.clear();
  open_ = false;
  if (label_saved_) p_.fkeys.fkey_define(kCounterKey, saved_label_);
}

void SessionLog::close() {
  if (!open_) return;
  flush();
  if (open_) end_file();
}

void SessionLog::toggle() {
  if (open_) {
    close();
  } else {
    open(true, true);
  }
}

void SessionLog::put_byte(uint8_t b) {
  if (!open_) return;
  if (b == kCr && !p_.settings.binlog) return;  // text mode writes its own before LF
  buffer_ += static_cast<char>(b);
  if (buffer_.size() >= kBufferBytes) flush();
}

void SessionLog::put_run(std::span<const uint8_t> bytes) {
  // A CR keeps put_byte's rule; the bytes between go in at once, cut where
  // the buffer fills, so that each write is the one put_byte makes.
  while (open_ && !bytes.empty()) {
    const size_t room = kBufferBytes - buffer_.size();
    size_t k = 0;
    while (k < bytes.size() && k < room && bytes[k] != kCr) ++k;
    if (k == 0) {
      put_byte(bytes.front());
      bytes = bytes.subspan(1);
      continue;
    }
    buffer_.append(reinterpret_cast<const char*>(bytes.data()), k);
    bytes = bytes.subspan(k);
    if (buffer_.size() >= kBufferBytes) flush();
  }
}

void SessionLog::put_text(std::string_view text) {
  put_run(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// What fitted stays in the file. A full device closes the log (the text goes
// on to the screen); another error is tried once more, then let go.
void SessionLog::flush() {
  if (buffer_.empty()) return;
  // QXFILES=UTF8: a text log of what was shown goes out as UTF-8, a user-
  // defined character as itself (a raw or binary log keeps the line's
  // bytes); a lead byte at the end of the buffer waits there for its trail.
  std::string held;
  if (p_.state.utf8_files && !p_.settings.rawlog && !p_.settings.binlog) {
    size_t i = 0;
    while (i < buffer_.size()) i += charset::is_lead(static_cast<uint8_t>(buffer_[i])) ? 2 : 1;
    if (i > buffer_.size()) {
      held = buffer_.substr(buffer_.size() - 1);
      buffer_.pop_back();
    }
    buffer_ = p_.m.vram.gaiji.to_utf8(buffer_);
  } else if (!p_.settings.rawlog && p_.m.vram.gaiji.in_use()) {
    // The user-defined characters of a UTF-8 host's text stand for
    // themselves only on the screen.
    p_.m.vram.gaiji.to_stand_ins(buffer_);
  }
  size_t written = 0;
  AppendFile::Result r = file_.write(buffer_, written);
  if (r == AppendFile::Result::kError && free_space() != 0) {
    const std::string rest = buffer_.substr(std::min(written, buffer_.size()));
    r = file_.write(rest, written);
    if (r == AppendFile::Result::kError) r = AppendFile::Result::kOk;
  }
  buffer_ = held;
  if (r != AppendFile::Result::kOk) disk_full();
}

void SessionLog::disk_full() {
  end_file();
  p_.settings.echo = 1;
  p_.ui.ui_message(p_.texts.tr("Disk full! Closed logfile."));
}

uint16_t SessionLog::count_line() {
  ++log_lines_;
  show_counter();
  return static_cast<uint16_t>(log_lines_);
}

void SessionLog::show_counter() {
  char buf[16];
  if (log_lines_ < 10000) {
    std::snprintf(buf, sizeof buf, "%c%04u %c", kCounterMark, log_lines_, kCounterMark);
  } else {
    std::snprintf(buf, sizeof buf, "%c%05u%c", kCounterMark, log_lines_ % 100000, kCounterMark);
  }
  p_.fkeys.fkey_define(kCounterKey, buf);
}

// Every drive letter names the same tree here: the log's own file system is
// the drive the log is written to.
uint64_t SessionLog::free_space() const { return p_.m.files.free_space_of(last_path_); }

void SessionLog::logon_block() {
  if (!p_.settings.redundancy || logon_written_) return;
  if (open_) logon_written_ = true;
  put_text("\n");
  put_text(p_.book.entry_name);
  put_text("\n++  Logon  : ");
  put_text(calendar_text(p_.m.zone.local(p_.access.logon_time())));
  put_text("\n");
}

void SessionLog::logoff_block() {
  logon_written_ = false;
  if (!p_.settings.redundancy) return;
  put_text("\n++  Logoff : ");
  put_text(calendar_text(p_.m.zone.local(p_.access.logoff_time())));
  put_text("++  Access : ");
  put_text(Messages::ui_format_duration(p_.access.connection_time()));
  put_text("\n\n////////////////\n");
}

void cmd_open(Program& p, std::string& args, int) {
  std::string name;
  take_field(args, &name, nullptr, ",");
  if (!name.empty()) p.log.set_log_name(name);
  if (p.log.open(true, p.settings.verbose) && p.serial.rs_carrier()) p.log.logon_block();
}

void cmd_close(Program& p, std::string&, int) { p.log.close(); }

void cmd_lputs(Program& p, std::string& args, int) {
  std::string text;
  take_field(args, &text, nullptr, "");
  p.log.put_text(text);
}

}  // namespace tw
