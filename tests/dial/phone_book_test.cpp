// The phone book on the simulated machine: reading at start-up, loading
// entries, the BBS-ID lookup and the access stamp.
#include "dial/phone_book.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/program.h"
#include "dial/dial_rig.h"

namespace tw {
namespace {

using test::DialRig;

// Reads the book's raw bytes, so that comparisons include the line ends.
std::string contents(const DialRig& r) {
  std::ifstream in(r.dir / "QXV.DAT", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The first section runs up to the "#" and the second from there to the empty line; busywait and
// maxdial show that both were run. In the header, x12 sets boxtype to 1 and menu_frame to 2, the
// MNP suffix picks the link commands, and the unknown q is reported without stopping the read.
TEST(PhoneBook, StartupReadsHeaderAndBothSections) {
  DialRig r;
  r.book("My book,2400MNP,x12 q\nset busywait=5\n#\nset maxdial=7\n\nHost,9600,1\n#\n");
  r.p.book.read_at_startup();
  EXPECT_NE(r.screen().find(" : My book"), std::string::npos) << r.screen();
  EXPECT_NE(r.screen().find("無効なオプション 'q' が QX.DAT にあります"), std::string::npos) << r.screen();
  EXPECT_EQ(r.p.settings.speed, 2400);
  EXPECT_EQ(r.p.settings.relccmd, "\\N2\\V1");
  EXPECT_EQ(r.p.settings.unrelcmd, "\\N0");
  EXPECT_EQ(r.p.settings.boxtype, 1);
  EXPECT_EQ(r.p.book.menu_frame, 2);
  EXPECT_EQ(r.p.settings.busywait, 5);
  EXPECT_EQ(r.p.settings.maxdial, 7);
  EXPECT_FALSE(r.p.batch.in_phone_book);
  EXPECT_EQ(r.p.book.file(), nullptr);  // closed again

  // Only the header: its speed applies, both sections are empty.
  DialRig h;
  // The file ends inside the header line, without even a line end, and the header still has to
  // count.
  h.book("Only,1200arq");
  h.p.book.read_at_startup();
  EXPECT_EQ(h.p.settings.speed, 1200);
  EXPECT_EQ(h.p.settings.relccmd, "&M5");
}

// The lookup tells the two cases apart: 2 when there is no file, 1 when the file is there but the
// ID is not in it.
TEST(PhoneBook, MissingOrEmptyPhoneBookIsSaidAndStartupGoesOn) {
  DialRig r;
  r.p.book.read_at_startup();
  EXPECT_NE(r.screen().find("電話帳ファイル QXV.DAT がありません"), std::string::npos) << r.screen();
  EXPECT_EQ(r.p.book.lookup_bbs_ids({"x"}, PhoneBook::LookupMode::AddAndReport), 2);
  DialRig e;
  e.book("");
  e.p.book.read_at_startup();
  EXPECT_EQ(e.p.book.lookup_bbs_ids({"x"}, PhoneBook::LookupMode::AddAndReport), 1);
}

// The name comes from the state and not from a fixed QXV.DAT, and a section sees it as %0.
TEST(PhoneBook, SectionsRunWithThePhoneBookAsPercentZero) {
  DialRig r;
  r.p.state.phone_book_name = "HOSTS.DAT";
  r.dir.file("HOSTS.DAT", "T\nsetusr zero=%0\n#\n");
  r.p.book.read_at_startup();
  const std::string* zero = r.p.batch.vars.lookup_variable("zero");
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(*zero, "HOSTS.DAT");
}

TEST(PhoneBook, BadBytesAndHugeLinesAreReadAsText) {
  DialRig r;
  std::string text = "T,2400\n" + std::string(10000, 'x') + "\n#\n\n";
  text += std::string("Bin\x1B[2J\x01,2400,1\n") + std::string(10000, ';') + "\n#\n\n";
  text += "Next,2400,2\n#\n";
  r.dir.file("QXV.DAT", text);
  r.p.book.read_at_startup();  // the long line is cut and runs as a batch line: an error, no end
  // Entries are reached in a fixed order: open, skip_to_entries past the head, then load_entry.
  // Loading entry 1 means passing the 10000-character line of entry 0, which must not be taken for
  // several lines or for the end of a block.
  ASSERT_TRUE(r.p.book.open());
  EXPECT_EQ(r.p.book.skip_to_entries(), PhoneBook::kLoaded);
  EXPECT_EQ(r.p.book.load_entry(1), PhoneBook::kLoaded);
  EXPECT_EQ(r.p.book.entry_name, "Next");
  r.p.book.close();
  // The menu shows the control codes as dots.
  std::string row2;
  // The row is copied while the menu waits for a key, as the menu is still drawn then. The ESC
  // typed at 1000 ends that wait.
  r.on_wait([&] { row2 = r.row(2); });
  r.type_at(1000, "\x1B");
  r.p.book_menu.menu();
  EXPECT_NE(row2.find("Bin.[2J."), std::string::npos) << row2;
}

// read_at_startup is not called here, so the variable common shows that the second section of the
// head is run on the way to an entry, and pre shows that the entry's own section is run as well.
TEST(PhoneBook, LoadEntryFields) {
  DialRig r;
  r.book("T,2400\nset a=1\n#\nsetusr common=yes\n\n#id0\nFirst,9600mnp,111 222\n;c\nsetusr pre=first\n#\nsendln x\n\n"
         ",1200,333\n#\n\nLast,2400,4 5 6 7 8\n");
  // Reopens the book for each load, so that n is counted from the first entry and not from where
  // the previous load stopped. The first call closes a book that is not open yet.
  auto load = [&r](int n) {
    r.p.book.close();
    EXPECT_TRUE(r.p.book.open());
    EXPECT_EQ(r.p.book.skip_to_entries(), PhoneBook::kLoaded);
    return r.p.book.load_entry(n);
  };
  EXPECT_EQ(load(0), PhoneBook::kLoaded);
  EXPECT_EQ(r.p.book.entry_name, "First");
  EXPECT_EQ(r.p.settings.speed, 9600);
  EXPECT_EQ(r.p.book.reliable_link, 1);
  EXPECT_EQ(r.p.book.current_number_text(), "111");
  EXPECT_EQ(r.p.batch.vars.lookup_variable("pre") ? *r.p.batch.vars.lookup_variable("pre") : "", "first");
  EXPECT_EQ(r.p.batch.vars.lookup_variable("common") ? *r.p.batch.vars.lookup_variable("common") : "", "yes");
  EXPECT_EQ(load(1), PhoneBook::kLoaded);
  EXPECT_EQ(r.p.book.entry_name, "[NONAME]");
  EXPECT_EQ(r.p.book.reliable_link, 0);
  EXPECT_EQ(load(2), PhoneBook::kLoaded);
  // The fifth number is dropped, and the last entry loads although the file ends right after its
  // header, with no "#" or empty line.
  EXPECT_EQ(r.p.book.entry_numbers, (std::array<std::string, 4>{"4", "5", "6", "7"}));
  // The book has entries 0 to 2, so 3 runs off the end and is reported as kEnded, not as a load.
  EXPECT_EQ(load(3), PhoneBook::kEnded);
}

TEST(PhoneBook, LoaderLookupAndMenuCountEntriesFromTheSameLine) {
  // An empty first line gives no title, but the sections after it are still
  // the start-up and common sections, not entries.
  const char* const headers[] = {"T,2400\n", "\n"};
  const char* const sections[] = {"set busywait=3\n#\nset maxdial=2\n\n", "set busywait=3\n\n"};
  for (const char* header : headers) {
    for (const char* section : sections) {
      const std::string text =
          std::string(header) + section + "#first\nFirst,2400,1\n#\n\n#second\nSecond,2400,2\n#\n";
      SCOPED_TRACE(text);
      DialRig r;
      r.book(text);
      auto name_of = [&r](int n) {
        r.p.book.close();
        EXPECT_TRUE(r.p.book.open());
        EXPECT_EQ(r.p.book.skip_to_entries(), PhoneBook::kLoaded);
        const int loaded = r.p.book.load_entry(n);
        r.p.book.close();
        return loaded == PhoneBook::kLoaded ? r.p.book.entry_name : std::string("(none)");
      };
      EXPECT_EQ(name_of(0), "First");
      EXPECT_EQ(name_of(1), "Second");
      EXPECT_EQ(name_of(2), "(none)");
      ASSERT_EQ(r.p.book.lookup_bbs_ids({"second"}, PhoneBook::LookupMode::AddQuietly), 0);
      EXPECT_EQ(name_of(r.p.book_menu.list.head().index), "Second");
      std::string first_cell;
      r.on_wait([&] { first_cell = r.text_at(2, 2, 5); });
      r.type_at(1000, "\x1B");
      r.p.book_menu.menu();
      EXPECT_EQ(first_cell, "First");
    }
  }
}

TEST(PhoneBook, LookupModesAndTheListTheyFill) {
  const std::string text = "T\n\n#alpha\nA,2400,1\n\n#beta\nB,2400,2\n";
  struct Case {
    PhoneBook::LookupMode mode;
    bool nostop;
    int result;
    bool message;
    size_t added;
  };
  // An unknown ID does not end the lookup: the adding modes still add BETA, alpha and beta, three
  // records, with nostop or without. What nostop changes is their result, 0 in place of 1, and for
  // AddAndReport also whether the message is shown. CheckAndReport adds nothing and gives 1 either
  // way.
  const Case cases[] = {
      {PhoneBook::LookupMode::AddAndReport, false, 1, false, 3},
      {PhoneBook::LookupMode::AddAndReport, true, 0, true, 3},
      {PhoneBook::LookupMode::CheckAndReport, false, 1, true, 0},
      {PhoneBook::LookupMode::CheckAndReport, true, 1, true, 0},
      {PhoneBook::LookupMode::AddQuietly, false, 1, false, 3},
      {PhoneBook::LookupMode::AddQuietly, true, 0, false, 3},
  };
  for (const Case& c : cases) {
    DialRig r;
    r.book(text);
    r.p.settings.nostop = c.nostop;
    // The same ID twice is added twice.
    EXPECT_EQ(r.p.book.lookup_bbs_ids({"BETA", "nosuch", "alpha", "beta"}, c.mode), c.result);
    // The check of -t prints before the screen is taken; the others on the screen.
    const std::string shown = c.mode == PhoneBook::LookupMode::CheckAndReport ? utf8(r.host.plain) : r.screen();
    EXPECT_EQ(shown.find(utf8(sjis("Error [ nosuch ]: ＢＢＳ−ＩＤが間違っています"))) != std::string::npos, c.message) << shown;
    EXPECT_EQ(r.p.book_menu.list.size(), c.added);
  }
  DialRig r;
  r.book(text);
  // With every ID known the result is 0 even though nostop is not set.
  EXPECT_EQ(r.p.book.lookup_bbs_ids({"alpha", "beta"}, PhoneBook::LookupMode::AddAndReport), 0);
  std::vector<int> order;
  for (const DialRecord* rec : r.p.book_menu.list.in_order()) order.push_back(rec->index);
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

// The second text has a long line after the entry header that is a command and not a comment, so
// it is the kind of line and not its length that must stop the write.
TEST(PhoneBook, AccessStampAfterACall) {
  const std::string with_comment = "T,2400\n\nHost,2400,1\n;Host comment       - ----/--/-- --:--  more\n#\nsendln\n";
  const std::string without = "T,2400\n\nHost,2400,1\nsendln \"a pre-dial command longer than forty characters\"\n#\n";
  for (const std::string& text : {with_comment, without}) {
    DialRig r;
    r.book(text);
    // The size and time noted at start-up are what the file is checked against before the stamp is
    // written.
    r.p.book.read_at_startup();
    ASSERT_TRUE(r.p.book.open());
    r.p.book.skip_to_entries();
    ASSERT_EQ(r.p.book.load_entry(0), PhoneBook::kLoaded);
    // The offset that load_entry noted outlives the close, so the stamp can be written after the
    // book is shut.
    r.p.book.close();
    r.p.book.write_access_stamp("2026/12/20 13:05");
    std::string expected = text;
    if (text == with_comment) expected.replace(expected.find("- ----"), 18, "- 2026/12/20 13:05");
    EXPECT_EQ(contents(r), expected);
    // The offset is used up whether or not a stamp was written. With -1 in place the second call
    // below has no line to write to.
    EXPECT_EQ(r.p.book.entry_body_offset, -1);
    EXPECT_FALSE(r.p.book.changed_since_read());  // the stamp is no edit
    // Once per load.
    r.p.book.write_access_stamp("2027/01/01 00:00");
    EXPECT_EQ(contents(r), expected);
  }
}

// The edited text is two bytes longer than the one read at start-up, so the size differs even if
// the file times agree. Loading the entry afterwards does not renew what was noted, and the stamp
// is refused.
TEST(PhoneBook, AnEditBetweenReadAndStampKeepsTheEdit) {
  DialRig r;
  r.book("T,2400\n\nHost,2400,1\n;Host comment       - ----/--/-- --:--  more\n#\n");
  r.p.book.read_at_startup();
  const std::string edited = "T,2400\n\nHost,2400,1\n;Host comment       - ----/--/-- --:--  edited\n#\n";
  r.dir.file("QXV.DAT", edited);
  ASSERT_TRUE(r.p.book.open());
  r.p.book.skip_to_entries();
  r.p.book.load_entry(0);
  r.p.book.close();
  r.p.book.write_access_stamp("2026/12/20 13:05");
  EXPECT_EQ(contents(r), edited);
  EXPECT_TRUE(r.p.book.changed_since_read());
  // The first call reports the change and takes the new state as read, so asking again gives
  // false. A caller gets the answer once and has to act on it then.
  EXPECT_FALSE(r.p.book.changed_since_read());
}

}  // namespace
}  // namespace tw
