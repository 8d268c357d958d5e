/*
 * Runs DOS-style file names against a real directory tree: mapping them to host paths, matching
 * wildcards, listing directories, reading and setting file times, and opening, renaming and
 * removing files. Each test that touches files builds its own Tree, so what one changes cannot
 * reach another. Names go in and come out as Shift-JIS, while the host's names are UTF-8, hence
 * the sjis and utf8 calls around non-ASCII names.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "platform/encoding.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

// The zone is declared before files because members are built in that order and files is made from
// it. The fixed GMT0 keeps the expected times independent of the host's zone. The root is also the
// current directory, so relative names start there unless a test moves it.
struct Tree {
  test::TempDir t;
  TimeZone zone = TimeZone::from_tz("GMT0");
  DosFiles files{zone};
  Tree() {
    t.file("QXV.DAT", "phone book");
    t.file("Data.TXT", "data");
    t.file("README");
    t.file(".hidden");
    t.file("QX/QX.BCH");
    t.file("QX/表.TXT");
    t.dir("QX/LOG");
    files.set_root(t.path());
    files.set_current_dir(t.path());
  }
  // Collects the matches in the order they are delivered, which the callers compare too. Any code
  // but kOk ends the loop, so an error looks like an empty list; tests of the codes call
  // find_first directly.
  std::vector<std::string> find_all(std::string_view pattern, uint8_t attrs) {
    std::vector<std::string> names;
    DosFind f;
    for (int rc = files.find_first(pattern, attrs, f); rc == doserr::kOk; rc = files.find_next(f))
      names.push_back(utf8(f.data().name));
    return names;
  }
};

// Parts that exist take the spelling on the disk, and parts that do not keep the one given:
// "qx\new.log" becomes "/QX/new.log". Drives A and B lead to the same root, '/' and '\' both
// separate, and ".." stops at the root.
TEST(DosFiles, NamesBecomeRealPathsFoundWithoutRegardToCase) {
  Tree tr;
  const struct {
    std::string dos;
    std::string posix;  // below the root
  } cases[] = {
      {"qxv.dat", "/QXV.DAT"},
      {"A:\\qx\\qx.bch", "/QX/QX.BCH"},
      {"a:qxv.DAT", "/QXV.DAT"},
      {"B:/Qx/Log", "/QX/LOG"},
      {"\\QX\\..\\data.txt", "/Data.TXT"},
      {"\\..\\..\\QXV.DAT", "/QXV.DAT"},      // never above the root
      {"qx\\new.log", "/QX/new.log"},       // a new file keeps the name given
      {"NEWDIR\\X.TXT", "/NEWDIR/X.TXT"},
      {sjis("qx\\表.txt"), "/QX/表.TXT"},  // 表 is 95 5C: its second byte is no separator
  };
  for (const auto& c : cases) EXPECT_EQ(tr.files.posix_path(c.dos), tr.t.path() + c.posix) << c.dos;
}

TEST(DosFiles, RelativeNamesStartAtTheCurrentDirectory) {
  Tree tr;
  tr.files.set_current_dir(tr.t / "QX");
  EXPECT_EQ(tr.files.posix_path("qx.bch"), tr.t / "QX/QX.BCH");
  EXPECT_EQ(tr.files.posix_path("..\\qxv.dat"), tr.t / "QXV.DAT");
  EXPECT_EQ(tr.files.posix_path("\\qxv.dat"), tr.t / "QXV.DAT");
  // The way back hides the root: the host's QX below it reads as a directory of drive A.
  EXPECT_EQ(utf8(tr.files.current_dir()), "A:\\QX");
}

// Name and extension are matched separately, split at the last dot of the name, so "*.GZ" fits
// data.tar.gz. A '?' may match nothing only once the name's part has run out: in "Q?V" against
// "QV" it takes the V, and the pattern's own V finds nothing left. Case is ignored for single-byte
// letters only; the second bytes 41 and 61 in the last row would otherwise compare as 'A' and 'a'.
TEST(DosMatch, WildcardsFollowTheMsDosRules) {
  const struct {
    std::string pattern, name;
    bool match;
  } cases[] = {
      {"*.*", "QXV.DAT", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"..", "..", true},  // "." and ".." have no extension in a pattern either
      {".", "..", false},
      {"*", "README", true},
      {"*", "QXV.DAT", false},  // no '.' in the pattern: no extension
      {"*.dat", "qxv.DAT", true},
      {"QX?.DAT", "QXV.DAT", true},
      {"QX?.DAT", "QX.DAT", true},   // '?' at the end of a part matches nothing
      {"Q?V.DAT", "QV.DAT", false},  // but not inside it
      {"A*B.TXT", "AXYZ.TXT", true},  // '*' ends the part: the B is not looked at
      {"*.T*", "x.TXT", true},
      {"??.*", "ABC.D", false},
      {"*.GZ", "data.tar.gz", true},
      {"qxv.dat", "QXV.DAT", true},
      {sjis("漢*.*"), sjis("漢字.TXT"), true},
      {sjis("ア.TXT"), sjis("ャ.TXT"), false},  // 83 41 and 83 61: second bytes are not letters
  };
  for (const auto& c : cases) EXPECT_EQ(dos_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The attributes widen the search and do not filter it: ordinary files are listed every time,
// directories and hidden files only when asked for. "." and ".." appear in a subdirectory but not
// in the root. The leading dot of ".hidden" does not start an extension, so "*" finds it.
TEST(DosFiles, FindFirstAndNextListWhatTheAttributesAskFor) {
  Tree tr;
  using V = std::vector<std::string>;
  EXPECT_EQ(tr.find_all("*.*", 0), (V{"Data.TXT", "QXV.DAT", "README"}));
  EXPECT_EQ(tr.find_all("A:\\*.*", dosattr::kDirectory), (V{"Data.TXT", "QX", "QXV.DAT", "README"}));
  EXPECT_EQ(tr.find_all("*", dosattr::kHidden), (V{".hidden", "README"}));
  EXPECT_EQ(tr.find_all("qx\\*.*", dosattr::kDirectory), (V{".", "..", "LOG", "QX.BCH", "表.TXT"}));
  EXPECT_EQ(tr.find_all("QX\\*.bch", 0), (V{"QX.BCH"}));
  EXPECT_EQ(tr.find_all("qx\\..", dosattr::kDirectory), (V{".."}));

  // A pattern without a match and a missing directory give different codes, and running out after
  // a match gives a third. One DosFind can be used again, since each find_first starts a new
  // search.
  DosFind f;
  EXPECT_EQ(tr.files.find_first("*.XYZ", 0, f), doserr::kFileNotFound);
  EXPECT_EQ(tr.files.find_first("NODIR\\*.*", 0, f), doserr::kPathNotFound);
  EXPECT_EQ(tr.files.find_first("QX", 0, f), doserr::kFileNotFound);  // a directory is no file
  ASSERT_EQ(tr.files.find_first("qxv.dat", 0, f), doserr::kOk);
  EXPECT_EQ(tr.files.find_next(f), doserr::kNoMoreFiles);
}

TEST(DosFiles, EntriesCarrySizeAttributesAndLocalDateAndTime) {
  Tree tr;
  ::chmod((tr.t / "Data.TXT").c_str(), 0444);
  // DOS times count seconds in steps of two. The 8 survives packing, while an odd second would be
  // rounded down and fail the mtime comparison below.
  const DosDateTime stamp = dos_pack(LocalTime{1993, 4, 5, 6, 7, 8});
  ASSERT_EQ(tr.files.set_file_time("data.txt", stamp), doserr::kOk);
  FindData d;
  ASSERT_EQ(tr.files.file_time("DATA.TXT", d), doserr::kOk);
  EXPECT_EQ(d.name, "Data.TXT");
  EXPECT_EQ(d.size, 4u);
  EXPECT_EQ(d.attrib, dosattr::kArchive | dosattr::kReadOnly);
  EXPECT_EQ(d.stamp, stamp);
  EXPECT_EQ(d.mtime, tr.zone.to_epoch(LocalTime{1993, 4, 5, 6, 7, 8}));
  EXPECT_EQ(tr.files.file_time("nothing.dat", d), doserr::kFileNotFound);
}

// The drive letter is kept and put in upper case, though B shares the root with A. "a:" alone
// means the current directory, which is the root here. A file that does not exist still gets a
// name, in the case given.
TEST(DosFiles, CanonicalNamesResolveDotsAndKeepADirectorysSeparator) {
  Tree tr;
  const struct {
    std::string dos, want;
  } cases[] = {
      {"qx\\..\\qxv.dat", "A:\\QXV.DAT"},
      {"b:\\qx\\log\\..\\", "B:\\QX\\"},
      {"a:", "A:\\"},
      {"\\", "A:\\"},
      {"qx\\new.txt", "A:\\QX\\new.txt"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(tr.files.canonical(c.dos, out), doserr::kOk) << c.dos;
    EXPECT_EQ(out, c.want) << c.dos;
  }
}

TEST(DosFiles, OpenRenameAndRemoveFindTheFileInAnyCase) {
  Tree tr;
  {
    FilePtr f = tr.files.open("qxv.dat", "rb");
    ASSERT_TRUE(f);
    std::array<char, 32> buf{};
    // The constructor runs after fread has filled the buffer, and the count returned limits the
    // string to the ten bytes of the file.
    EXPECT_EQ(std::string(buf.data(), std::fread(buf.data(), 1, buf.size(), f.get())), "phone book");
  }
  // The target's directory is found as QX, but the new name keeps its lower case, which the next
  // check on the host path relies on.
  EXPECT_EQ(tr.files.rename("readme", "qx\\readme.old"), doserr::kOk);
  EXPECT_TRUE(std::filesystem::exists(tr.t / "QX/readme.old"));
  EXPECT_EQ(tr.files.remove("QX\\README.OLD"), doserr::kOk);
  EXPECT_EQ(tr.files.remove("QX\\README.OLD"), doserr::kFileNotFound);
  EXPECT_TRUE(tr.files.is_directory("qx\\log"));
  EXPECT_GT(tr.files.free_space(0), 0u);
}

}  // namespace
}  // namespace tw
