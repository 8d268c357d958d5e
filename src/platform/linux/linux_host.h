// The Linux outside of the machine: the wall and monotonic clocks, the user's
// terminal (raw mode, input decoding, the renderer) and poll().
#pragma once
#include <termios.h>

#include <memory>
#include <string>

#include "platform/host.h"

namespace tw {

class LinuxHost final : public Host {
 public:
  LinuxHost();
  ~LinuxHost() override;

  int64_t now_ms() override;
  int64_t epoch_ms() override;
  bool read_input(Keyboard& kbd) override;
  void present(const ScreenView& screen) override;
  void wait(int64_t deadline_ms, std::span<const int> fds, bool want_key) override;
  void beep() override;
  void print_plain(std::string_view sjis) override;
  void release_terminal() override;
  void reclaim_terminal() override;

  // Takes the terminal over (raw mode, alternate screen); false when standard
  // input or output is not a terminal.
  bool take_terminal();

 private:
  void write_out(std::string_view bytes);
  bool taken_ = false;
  bool have_saved_ = false;
  termios saved_{};
};

}  // namespace tw
