// The printer on Linux against real files and commands: appending, a piped
// command, a full disk, a command that ends or stops reading.
#include "platform/linux/posix_printer_device.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/environment.h"
#include "support/temp_dir.h"

namespace tw {
namespace {

using Put = PrinterDevice::Put;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Puts text; the first result that is not Taken, else Taken.
Put print(PrinterDevice& prn, std::string_view text) {
  for (char c : text)
    if (const Put r = prn.put(static_cast<uint8_t>(c)); r != Put::Taken) return r;
  return Put::Taken;
}

constexpr int64_t kWaitMs = 5000;

int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Puts text into a printer that is slow to take it, waiting while it is full
// (for the command to read, up to a deadline).
void print_waiting(PrinterDevice& prn, std::string_view text) {
  const int64_t end = now_ms() + kWaitMs;
  for (char c : text) {
    while (prn.put(static_cast<uint8_t>(c)) == Put::Full && now_ms() < end) {
      prn.flush();
      ::poll(nullptr, 0, 1);
    }
  }
}

TEST(PosixPrinterDevice, FileIsAppendedToAndCreatedOnlyWhenPrintedTo) {
  test::TempDir t;
  PosixPrinterDevice prn(t / "prn.txt");
  prn.close();
  EXPECT_FALSE(std::filesystem::exists(t / "prn.txt"));
  EXPECT_EQ(print(prn, "first\r\n"), Put::Taken);
  prn.close();
  print(prn, "second");
  prn.close();
  EXPECT_EQ(read_file(t / "prn.txt"), "first\r\nsecond");
}

TEST(PosixPrinterDevice, QxprnNamesThePrinterAtTheFirstByte) {
  test::TempDir t;
  Environment env;
  PosixPrinterDevice prn(env);
  env.set("QXPRN", t / "later.txt");  // set after the device was made, as at program entry
  print(prn, "x");
  prn.close();
  EXPECT_EQ(read_file(t / "later.txt"), "x");
  Environment none;
  PosixPrinterDevice nowhere(none);
  EXPECT_EQ(print(nowhere, std::string(2 * PrinterDevice::kHeldBytes, 'x')), Put::Taken);
  EXPECT_EQ(nowhere.trouble(), "");
}

TEST(PosixPrinterDevice, PipeTargetFeedsTheCommandAndCloseWaitsForIt) {
  test::TempDir t;
  PosixPrinterDevice prn("|tr a-z A-Z > " + t / "out");
  const std::string text(3 * PrinterDevice::kHeldBytes, 'x');
  EXPECT_EQ(print(prn, "page\x0C"), Put::Taken);
  prn.flush();
  print_waiting(prn, text);
  prn.close();
  EXPECT_EQ(read_file(t / "out"), "PAGE\x0C" + std::string(text.size(), 'X'));
}

TEST(PosixPrinterDevice, FailuresSayWhy) {
  test::TempDir t;
  const struct {
    std::string target;
    std::string trouble;
  } cases[] = {
      {"/dev/full", "printer /dev/full: No space left on device"},
      {t / "no-dir/prn.txt", "printer " + t / "no-dir/prn.txt: No such file or directory"},
      {"|exit 3", "printer command \"exit 3\" ended (exit status 3)"},
      {"|kill -TERM $$", "printer command \"kill -TERM $$\" ended by signal 15"},
  };
  for (const auto& c : cases) {
    PosixPrinterDevice prn(c.target);
    Put r = Put::Taken;
    // Until a command has ended and its pipe is found closed.
    for (const int64_t end = now_ms() + kWaitMs; r != Put::Failed && now_ms() < end;) {
      r = print(prn, std::string(PrinterDevice::kHeldBytes, 'y'));
      prn.flush();
      if (r != Put::Failed) r = prn.put('\n');
      if (r != Put::Failed) ::poll(nullptr, 0, 10);
    }
    EXPECT_EQ(r, Put::Failed) << c.target;
    EXPECT_EQ(prn.trouble(), c.trouble);
    EXPECT_EQ(prn.put('z'), Put::Failed) << c.target;  // and stays failed
    prn.close();
  }
}

TEST(PosixPrinterDevice, FifoWithoutReaderFailsInsteadOfBlockingTheOpen) {
  test::TempDir t;
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
  PosixPrinterDevice prn(t / "fifo");
  EXPECT_EQ(prn.put('a'), Put::Failed);
  EXPECT_EQ(prn.trouble(), "printer " + t / "fifo: No such device or address");
}

TEST(PosixPrinterDevice, ACommandThatStopsReadingFillsTheBufferAndIsEndedAtClose) {
  PosixPrinterDevice prn("|sleep 100");
  size_t taken = 0;
  // Never blocks: the pipe fills, then the buffer, then nothing is taken.
  while (prn.put('x') == Put::Taken && taken < (8u << 20)) {
    ++taken;
    if (taken % 4096 == 0) prn.flush();
  }
  EXPECT_EQ(prn.put('x'), Put::Full);
  EXPECT_GE(taken, PrinterDevice::kHeldBytes);
  EXPECT_LE(taken, PrinterDevice::kHeldBytes + (1u << 20));  // the buffer and at most a pipe's worth
  EXPECT_EQ(prn.room(), 0u);
  const int child = prn.child();
  ASSERT_GT(child, 0);
  prn.close();
  EXPECT_EQ(prn.child(), -1);
  EXPECT_NE(::kill(child, 0), 0);  // ended and reaped
}

}  // namespace
}  // namespace tw
