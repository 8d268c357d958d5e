// The Linux outside of the machine: the wall and monotonic clocks, the user's
// terminal (raw mode and alternate screen, the input decoder, the renderer,
// resizes, handing it to child programs) and poll(). Without a terminal on
// standard input and output it runs headless.
#pragma once
#include <termios.h>

#include <memory>
#include <string>

#include "platform/crt.h"
#include "platform/host.h"
#include "platform/linux/frame.h"
#include "platform/linux/input_decoder.h"
#include "platform/linux/renderer.h"
#include "platform/text_vram.h"

namespace tw {

class LinuxHost final : public Host {
 public:
  // While the program is busy (a flooding line), the user's terminal is read
  // at most this often; after a blocking wait it is read at once.
  static constexpr int64_t kBusyInputEveryUs = 500;

  LinuxHost();
  ~LinuxHost() override;
  LinuxHost(const LinuxHost&) = delete;
  LinuxHost& operator=(const LinuxHost&) = delete;

  int64_t now_ms() override;
  int64_t epoch_ms() override;
  bool read_input(Keyboard& kbd) override;
  void present(const ScreenView& screen) override;
  void wait(int64_t deadline_ms, std::span<const int> fds, bool want_key) override;
  uint64_t free_memory() override;
  void beep() override;
  void print_plain(std::string_view sjis) override;
  void release_terminal() override;
  int terminal_rows() override { return term_rows_; }
  std::string local_zone_file() override;
  void reclaim_terminal() override;
  // The user quit on the too-small screen (q or Ctrl-C): a way out of the
  // host's own, ending with exit status 1.
  static constexpr int kQuitTooSmall = -1;
  int end_asked() override;
  [[noreturn]] void end_now(int why) override;

  // Takes the terminal over (raw mode, alternate screen); false when standard
  // input or output is not a terminal. The first frame does it by itself.
  bool take_terminal();
  bool headless() const { return headless_; }

 private:
  void write_out(std::string_view bytes);
  void draw();
  void handle_signals();
  void apply(const DecodedInput& in, Keyboard& kbd);
  void read_size();
  bool too_small() const;
  // No screen mode fits (fewer than 80 columns or 21 rows).
  bool too_small_for_any() const;
  // The too-small screen: Ctrl-C and q quit at once, other keys are dropped.
  void keys_while_too_small(const DecodedInput& in);
  std::string restore_sequence() const;
  void dump_screen();
  // What the end of the process gives back: the terminal, the plain keys,
  // and what was printed while the screen was taken.
  void finish();

  int64_t last_input_us_ = INT64_MIN / 2;
  int64_t clock_us_ = 0;  // the monotonic clock at the last now_ms()
  bool input_held_ = false;  // the terminal was not read on: the key queue is half full
  bool taken_ = false;
  bool released_ = false;  // handed to a child program: no frame takes it back
  bool headless_ = false;
  // Plain text of ours is on the terminal (the -t sleep): keys are read at
  // once, without echo, the terminal is otherwise left as it is, and no frame
  // takes it until the program does.
  bool plain_text_ = false;
  bool plain_keys_ = false;
  bool start_plain_keys();
  void stop_plain_keys();
  termios saved_{};
  int signal_fd_ = -1;
  InputDecoder decoder_;
  RenderOptions render_opts_;
  Frame next_;
  Frame shown_;
  bool shown_valid_ = false;  // the terminal shows shown_
  bool have_frame_ = false;
  bool message_shown_ = false;
  int term_rows_ = 0;
  int term_cols_ = 0;
  std::string out_;
  std::string held_plain_;  // printed while the screen was taken: shown at the end
  std::string quit_too_small_;  // the user quit there: what is said at the end
  // The screen last presented, for the dump file (kept only when asked for).
  std::string dump_path_;
  std::unique_ptr<TextVram> dump_vram_;
  Crt dump_crt_;
};

}  // namespace tw
