// Text upload: a text file sent to the host line by line as a user would
// type it, each line with the configured line end, paced, confirmed by the
// host's echo or prompt, resent when no answer comes, folded at a width by
// the kinsoku rule; '#' lines may be batch commands. The line counter shows
// on the label of f·3, a summary line ends the upload; the sendtext command.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class Upload {
 public:
  // Results of sending one line.
  static constexpr int kSent = 0;
  static constexpr int kResend = 1;
  static constexpr int kError = 2;
  static constexpr int kBreak = 3;
  // The console key whose label shows the line counter (f·3).
  static constexpr int kCounterKey = 3;
  // In a batch, the longest wait for waitchar.
  static constexpr int kBatchWaitS = 255;
  static constexpr uint8_t kCtrlR = 0x12;  // resend the line now

  explicit Upload(Program& p) : p_(p) {}
  Upload(const Upload&) = delete;
  Upload& operator=(const Upload&) = delete;

  // The file name, then after a blank an optional folding width (0: none).
  void sendtext(std::string_view args);
  // Sends the file; says itself what went wrong.
  void upload_text(std::string_view file, int width);

  // One line read by the folding reader, sent; a result above.
  int send_upload_line(std::string_view line);
  // The characters of waitchar from the host, or the keys that end the wait.
  int wait_for_waitchar();

 private:
  void show_counter(uint16_t lines);
  void show_summary(uint16_t lines, int64_t seconds);

  Program& p_;
};

void cmd_sendtext(Program& p, std::string& args, int from_batch);

}  // namespace tw
