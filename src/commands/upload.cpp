#include "commands/upload.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "batch/batch_number.h"
#include "batch/seconds_timer.h"
#include "commands/argument_tools.h"
#include "commands/kinsoku_reader.h"
#include "core/program.h"
#include "platform/control_codes.h"
#include "platform/encoding.h"
#include "platform/file_reader.h"

namespace tw {

namespace {
constexpr uint8_t kLabelMark = 0xFE;   // the rest of a key definition is its label
constexpr uint8_t kCounterSends = 0x01;
constexpr int kCounterModulo = 10000;  // four digits on the label
constexpr size_t kWindowStart = 2;     // the waitchar window's first zero bytes
constexpr size_t kWidthMax = 0xFFFF;
}  // namespace

// The waits' results are those of a sent line.
static_assert(Upload::kSent == LineWaits::kFound && Upload::kResend == LineWaits::kTimeOut &&
              Upload::kError == LineWaits::kAborted && Upload::kBreak == LineWaits::kEscaped);

void Upload::sendtext(std::string_view args) {
  const size_t blank = args.find_first_of(" \t");
  const std::string_view name = args.substr(0, blank);
  int width = 0;
  if (blank != std::string_view::npos) {
    const int32_t w = batch_number(args.substr(blank));
    width = w > 0 ? static_cast<int>(std::min<int32_t>(w, kWidthMax)) : 0;
  }
  upload_text(name, width);
}

void Upload::upload_text(std::string_view file, int width) {
  std::string refusal;
  const FilePtr f = file.empty() ? FilePtr() : p_.m.files.open(file, "rb", &refusal);
  if (!f) {
    p_.ui.ui_message(!refusal.empty() ? refusal : p_.texts.tr("文書ファイルが見つかりません"));
    return;
  }
  // Each upload has its own reader: the carry-over starts empty, and an
  // upload started by a '#' line leaves the outer one's carry-over alone.
  KinsokuReader reader;
  // A UTF-8 file (QXFILES=UTF8) is taken in whole as Shift-JIS text, which
  // the upload sends in the line's code as it sends any other.
  std::string converted;
  if (p_.state.utf8_files) {
    std::array<char, 4096> buf;
    for (size_t n; converted.size() < kInputFileMax && (n = std::fread(buf.data(), 1, buf.size(), f.get())) > 0;)
      converted.append(buf.data(), n);
    converted = text_from_file(converted, true);
  }
  TextModeInput in = p_.state.utf8_files ? TextModeInput(std::string_view(converted)) : TextModeInput(f.get());
  const std::string saved_key = p_.m.keydefs.get(kCounterKey);
  uint16_t lines = 0;
  const int64_t start = p_.m.epoch_seconds();
  show_counter(lines);

  int result = kSent;
  std::string line;
  for (;;) {
    const Settings& s = p_.settings;
    const FoldRules rules{width, s.tab, s.kinsoku};
    const int count = reader.read_upload_line(line, in, rules);
    if (count == 0) break;
    while ((result = send_upload_line(line)) == kResend) p_.ui.ui_message(p_.texts.tr("再送信"));
    if (result != kSent) break;
    // The line has gone: it counts even when ESC ends the pause after it.
    lines = static_cast<uint16_t>(lines + count);
    show_counter(lines);
    if (p_.sender.wait_ms_receiving(p_.settings.lndelay) == Sender::kEscPressed) {
      result = kBreak;
      break;
    }
  }

  p_.fkeys.fkey_define(kCounterKey, saved_key);
  show_summary(lines, p_.m.epoch_seconds() - start);
  if (!p_.batch.batch_running) return;
  if (result == kError) p_.batch.batch_error_report(p_.texts.tr("ERROR in"));
  if (result == kBreak) p_.batch.batch_error_report(p_.texts.tr("User's Break in"));
}

int Upload::send_upload_line(std::string_view line) {
  if (p_.settings.xcmd && !line.empty() && line[0] == '#') {
    const int r = p_.dispatcher.dispatch(BatchRunner::clean_line(line.substr(1)), 1);
    if (p_.batch.batch_abort) return kError;
    if (r == 0) return kSent;
  }
  const bool line_end = !line.empty() && line.back() == '\n';
  if (line_end) line.remove_suffix(1);
  const int sent = p_.sender.send_string(line);
  if (sent == Sender::kEscPressed) return kBreak;
  if (sent != 0) return kError;
  if (!line_end) return kSent;  // the file's last line without LF gets no line end
  p_.sender.send_key(kCr);
  if (p_.settings.waitchar.empty()) return kSent;
  return wait_for_waitchar();
}

int Upload::wait_for_waitchar() {
  const std::string& wanted = p_.settings.waitchar;
  std::string window(kWindowStart, '\0');
  // Typed from the menu, only resend ends a wait the host does not answer.
  SecondsTimer batch_timer(p_.m);
  const bool limited = p_.batch.batch_running;
  auto too_long = [&] { return limited && batch_timer.passed(kBatchWaitS); };
  const int r = p_.waits.receive_turns(
      p_.settings.resend, true, LineWaits::AbortSeen::kAtOnce,
      [&](uint8_t byte, uint16_t) {
        window += static_cast<char>(byte);
        if (window.ends_with(wanted)) return kSent;
        if (window.size() > LineWaits::kWindowMax) window.erase(0, window.size() - kWindowStart);
        return too_long() ? kError : LineWaits::kGoOn;
      },
      [&] {
        if (too_long()) return kError;
        if (limited) batch_timer.wake_for(kBatchWaitS);
        return LineWaits::kGoOn;
      },
      [](int key) { return key == kCtrlR ? kResend : LineWaits::kGoOn; });
  return r;
}

void Upload::show_counter(uint16_t lines) {
  char label[16];
  std::snprintf(label, sizeof label, "%c%04d %c%c", kLabelMark, lines % kCounterModulo, kCounterSends, 'B');
  p_.fkeys.fkey_define(kCounterKey, label);
}

void Upload::show_summary(uint16_t lines, int64_t seconds) {
  // The log keeps the summary as it always read; the screen shows it in the user's language.
  constexpr std::string_view kSummary = N_("\n[ 転送行数 %s, 所用時間 %s ]\n");
  const std::string count = std::to_string(lines);
  const std::string duration = Messages::ui_format_duration(static_cast<int32_t>(seconds));
  const std::string text = p_.texts.trf(kSummary, {count, duration});
  Console& con = p_.con;
  con.con_attr_stack(0);
  con.con_set_attr(static_cast<uint8_t>(p_.settings.lowvideo));
  con.con_puts(text);
  con.con_attr_stack(1);
  if (p_.settings.redundancy) p_.log.put_text(format_text(sjis(kSummary), {count, duration}));
  p_.ui.ui_bell();
}

void cmd_sendtext(Program& p, std::string& args, int) {
  std::string field;
  take_field(args, &field, nullptr, ",");
  p.upload.sendtext(field);
}

}  // namespace tw
