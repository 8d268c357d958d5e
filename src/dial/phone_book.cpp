#include "dial/phone_book.h"

#include "batch/batch_file.h"
#include "console/sjis_text.h"
#include "core/program.h"
#include "platform/encoding.h"

namespace tw {

namespace {
constexpr char kBell = 0x07;
}  // namespace

std::string PhoneBook::path() const { return p_.state.program_dir + p_.state.phone_book_name; }

FilePtr PhoneBook::open_read() const {
  std::string refusal;
  FilePtr f = p_.m.files.open(path(), "rb", &refusal);
  if (!f) p_.ui.ui_message(!refusal.empty() ? refusal : p_.texts.trf("電話帳ファイル %s がありません", {p_.state.phone_book_name}));
  return f;
}

bool PhoneBook::open() {
  file_ = open_read();
  return file_ != nullptr;
}

const std::string& PhoneBook::current_number_text() const {
  static const std::string kEmpty;
  return current_number >= 0 ? entry_numbers[static_cast<size_t>(current_number)] : kEmpty;
}

// The runner goes by the book's name during the section, and its former name is put back
// afterwards.
void PhoneBook::run_section() {
  BatchRunner& b = p_.batch;
  const std::string saved = b.batch_name;
  b.batch_name = p_.state.phone_book_name.substr(0, BatchRunner::kNameMax);
  b.in_phone_book = true;
  b.load_and_run(file_.get(), nullptr, true);
  b.in_phone_book = false;
  b.batch_name = saved;
}

// Only the first speed string counts, even if it has no number, which sets the speed to 0. A text
// with none of the four words clears unrelcmd but leaves relccmd alone.
void PhoneBook::apply_speed_string(std::string_view text) {
  if (speed_accepted_) return;
  speed_accepted_ = true;
  p_.settings.speed = leading_speed(text).value_or(0);
  p_.serial.rs_set_speed(p_.settings.speed);
  std::string lower(text);
  text_lower_sjis(lower);
  auto has = [&](std::string_view w) { return lower.find(w) != std::string::npos; };
  if (has("mnp") || has("rel")) {
    p_.settings.relccmd = "\\N2\\V1";
    p_.settings.unrelcmd = "\\N0";
  } else if (has("arq") || has("hst")) {
    p_.settings.relccmd = "&M5";
    p_.settings.unrelcmd = "&M0";
  } else {
    p_.settings.unrelcmd.clear();
  }
}

void PhoneBook::apply_options(std::string_view options) {
  for (const BookOption& w : book_option_words(options)) {
    switch (w.letter | 0x20) {
      case 'b': p_.startup.scroll_option(w.rest); break;
      case 'x':
        if (!w.rest.empty() && w.rest[0] >= '0' && w.rest[0] <= '9') p_.settings.boxtype = static_cast<uint16_t>(w.rest[0] - '0');
        if (w.rest.size() > 1 && w.rest[1] >= '0' && w.rest[1] <= '9') menu_frame = w.rest[1] - '0';
        break;
      default:
        // The text names QX.DAT whatever the phone book is called.
        p_.con.con_puts(p_.texts.trf("\n無効なオプション '%s' が QX.DAT にあります : ", {std::string(1, w.letter)}) + kBell);
        break;
    }
  }
}

void PhoneBook::read_at_startup() {
  if (!open()) return;
  TextLine line;
  if (!read_text_line(file_.get(), line, p_.state.utf8_files)) {
    close();
    return;
  }
  if (!is_empty_line(line.text)) {
    const BookHeader h = parse_book_header(line.text);
    title = h.title;
    p_.con.con_puts(" : " + h.title + "\n");
    if (h.speed) apply_speed_string(*h.speed);
    if (h.options) apply_options(*h.options);
  }
  run_section();
  p_.m.work.fkey_line = p_.settings.sw1 == 0 ? 1 : 0;
  run_section();
  // The stamp includes the comment setting, so it is taken after both sections; a change they made
  // to it would otherwise look like a changed book.
  record_stamp();
  close();
  p_.serial.diskbios_guard(p_.settings.diskbios != 0);
}

int PhoneBook::skip_to_entries() {
  TextLine line;
  // The header line, even an empty one: the sections follow it all the same.
  if (!read_text_line(file_.get(), line, p_.state.utf8_files)) return kEnded;
  for (;;) {
    if (!read_text_line(file_.get(), line, p_.state.utf8_files)) return kEnded;
    if (ends_section(line.text)) break;
  }
  if (line.text[0] == '#') run_section();
  return kLoaded;
}

// For n = 2 the loop passes two entries, each up to its empty line, and takes the third. On
// kAborted the entry's name, numbers and speed have already been replaced.
int PhoneBook::load_entry(int n) {
  TextLine line;
  for (;;) {
    do {
      if (!read_text_line(file_.get(), line, p_.state.utf8_files)) return kEnded;
    } while (ends_section(line.text));
    if (n == 0) break;
    if (!skip_past_empty_line(file_.get(), p_.state.utf8_files)) return kEnded;
    --n;
  }
  const EntryHeader e = parse_entry_header(line.text);
  entry_name = e.name;
  // A speed string without a number leaves the speed as it is.
  if (const auto speed = leading_speed(e.speed)) p_.settings.speed = *speed;
  reliable_link = speed_is_reliable(e.speed) ? 1 : 0;
  entry_numbers = e.numbers;
  current_number = 0;
  // Taken before the section runs and moves the file on; write_access_stamp needs the place right
  // after the header line.
  entry_body_offset = std::ftell(file_.get());
  p_.batch.batch_abort = false;
  run_section();
  return p_.batch.batch_abort ? kAborted : kLoaded;
}

void PhoneBook::run_login_part() {
  if (!file_) return;
  BatchRunner& b = p_.batch;
  const std::string saved = b.batch_name;
  b.batch_name = entry_name.substr(0, BatchRunner::kNameMax);
  b.in_phone_book = true;
  b.run_framed(file_.get(), nullptr, true);
  b.in_phone_book = false;
  b.batch_name = saved;
}

void PhoneBook::record_stamp() {
  if (const auto now = book_stamp_of(p_.m.files, path())) {
    stamp_ = *now;
    stamp_recorded_ = true;
  } else {
    stamp_recorded_ = false;
  }
  stamp_comment_ = p_.settings.comment;
}

// The new stamp is recorded at once, so one change is reported once. While the file gives no
// stamp, every call reports a change.
bool PhoneBook::changed_since_read() {
  const auto now = book_stamp_of(p_.m.files, path());
  if (stamp_recorded_ && now && *now == stamp_ && stamp_comment_ == p_.settings.comment) return false;
  record_stamp();
  return true;
}

void PhoneBook::write_access_stamp(std::string_view date_time) {
  if (entry_body_offset < 0) return;
  const long offset = entry_body_offset;
  // The offset serves one call only; another stamp needs a new load_entry.
  entry_body_offset = -1;
  if (!stamp_recorded_) return;
  write_stamp_in_place(p_.m.files, path(), offset, stamp_, date_time, p_.state.utf8_files);
}

void PhoneBook::set_entry(const Entry& e) {
  entry_name = e.name;
  entry_numbers = e.numbers;
  current_number = e.current_number;
  reliable_link = e.reliable_link;
  entry_body_offset = e.body_offset;
}

void PhoneBook::end_entry() {
  entry_name = std::string(kNoName);
  // With -1, current_number_text gives an empty string although entry_numbers keeps its contents.
  current_number = -1;
}

int PhoneBook::lookup_bbs_ids(const std::vector<std::string>& ids, LookupMode mode) {
  FilePtr f = open_read();
  if (!f) return 2;
  const BbsIdTable table = read_bbs_id_table(f.get(), p_.state.utf8_files);
  f.reset();
  const bool nostop = p_.settings.nostop != 0;
  int result = 0;
  for (const std::string& id : ids) {
    const int at = table.find(id);
    if (at >= 0) {
      if (mode != LookupMode::CheckAndReport && !p_.book_menu.list.add(at)) p_.ui.ui_bell();
      continue;
    }
    const bool counts = mode == LookupMode::CheckAndReport || !nostop;
    if (counts) result = 1;
    const bool report = mode == LookupMode::CheckAndReport || (mode == LookupMode::AddAndReport && nostop);
    if (report) {
      const std::string text = p_.texts.trf("Error [ %s ]: ＢＢＳ−ＩＤが間違っています\n", {id});
      // The check of -t comes before the screen is taken over.
      if (mode == LookupMode::CheckAndReport) p_.m.host().print_plain(text);
      else p_.con.con_puts(text);
    }
    if (mode != LookupMode::AddAndReport || nostop) p_.ui.ui_bell();
  }
  return result;
}

}  // namespace tw
