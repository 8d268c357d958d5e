#include "core/transfer_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

std::vector<TransferFound> read(std::vector<std::string> rows, int16_t xfl = 0) {
  return read_transfer_rows(rows, 0, static_cast<int>(rows.size()) - 2, xfl);  // the last row is the cursor's
}

TEST(TransferResult, EachRowFormGivesItsLetterNameAndSize) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<TransferFound> found;
  } cases[] = {
      {{"QX-DOS>zmodem", "Receive file: A.LZH  size: 1234 bytes", ""}, {{'v', "A.LZH", 1234}}},
      {{"QX-DOS>zmodem", "Send File :B.TXT : 99", ""}, {{'V', "B.TXT", 99}}},
      // The largest number that begins a following row.
      {{"QX-DOS>x", "Receiving 'A.LZH'", "1024 blocks", "2048 blocks", "512", ""}, {{'p', "A.LZH", 2048}}},
      {{"QX-DOS>x", "Sending 'C.DAT' now", "77", ""}, {{'P', "C.DAT", 77}}},
      // Logged at once, once per row, with the number that begins the next row.
      // The name is the second word from the tenth character on.
      {{"QX-DOS>x", " Recv: OK 1 A.LZH done", "300 bytes", " Send: OK 2 B.LZH", "400", ""},
       {{'z', "A.LZH", 300}, {'Z', "B.LZH", 400}}},
      // Only the first row after the command line.
      {{"QX-DOS>x", "\"F.TXT\" sent: 5120bytes", ""}, {{'T', "F.TXT", 5120}}},
      {{"QX-DOS>x", "hello", "\"F.TXT\" sent: 5120bytes", ""}, {{'-', "", 0}}},
      // lrzsz: sz of two files, rz -vvv of one.
      {{"QX-DOS>sz a b", "Sending: file.bin", "Bytes Sent:  30000   BPS:3268288", "Sending: two.dat",
        "Bytes Sent:   5000   BPS:5307901", "", "Transfer complete", ""},
       {{'Z', "file.bin", 30000}, {'Z', "two.dat", 5000}}},
      {{"QX-DOS>rz", "Receiving: my file.bin          ", "Bytes received:   30000/  30000   BPS:14917500", "",
        "Transfer complete", ""},
       {{'z', "my file.bin", 30000}}},
      // An interrupted sz: the last progress row counts.
      {{"QX-DOS>sz", "Sending: big", "Bytes Sent:   1024/  30000   BPS:1620131  ETA 00:00", ""},
       {{'Z', "big", 1024}}},
      {{"QX-DOS>ls", "total 0", ""}, {{'-', "", 0}}},
      // The forms above come first: a quoted name with a colon is the 'p'
      // form, not lrzsz's row.
      {{"QX-DOS>x", "Receiving: 'Q.LZH'", "4096", ""}, {{'p', "Q.LZH", 4096}}},
      {{"QX-DOS>x", "Sending: 'R.LZH' now", "12 blocks", ""}, {{'P', "R.LZH", 12}}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.rows), c.found) << c.rows[1];
}

TEST(TransferResult, XflNamesAWordByRowAndColumnOrSwitchesTheFormsOff) {
  std::vector<std::string> rows{"QX-DOS>x"};
  for (int i = 1; i <= 13; ++i) rows.push_back("row" + std::to_string(i));
  rows[12] = "01234NAME.EXT rest";
  rows[2] = "ab CDEF g";
  rows.push_back("");
  EXPECT_EQ(read(rows, 1205), (std::vector<TransferFound>{{'-', "NAME.EXT", 0}}));
  EXPECT_EQ(read(rows, 203), (std::vector<TransferFound>{{'-', "CDEF", 0}}));
  // With xfl set the row forms are not read at all.
  rows[1] = "Receive file: A.LZH size: 1";
  EXPECT_EQ(read(rows, 203), (std::vector<TransferFound>{{'-', "CDEF", 0}}));
  EXPECT_EQ(read(rows, 0), (std::vector<TransferFound>{{'v', "A.LZH", 1}}));
  // A column past the row's end names nothing.
  EXPECT_EQ(read(rows, 295), (std::vector<TransferFound>{{'-', "", 0}}));
}

}  // namespace
}  // namespace tw
