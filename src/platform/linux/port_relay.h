// The line for a child program on Linux. Two ways in:
// * QXIN and QXOUT, two FIFOs in a private directory, for programs that read
//   standard input and write standard output (lrzsz's sz and rz). Nothing a
//   child does to a FIFO can discard what it wrote: a flush of a terminal
//   (tcflush) fails there, so every byte reaches the line.
// * QXPORT, a pseudo-terminal in raw mode, for programs that need a
//   terminal. There the child's own output flush discards what the relay
//   has not read yet, as the kernel's pseudo-terminals do.
// A child holds QXIN when it has it open for reading: its open waits until
// the relay has seen it and opened the writing end. The host's bytes go to
// QXIN while a child holds it, else to the pseudo-terminal while a child has
// that open. When the child lets go of a way, what waits unread in it is
// taken back and goes first to the next way or to the terminal.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/child_port.h"
#include "platform/line.h"

namespace tw {

class PortRelay final : public ChildPort {
 public:
  // Bytes held each way while the other side pushes back.
  static constexpr size_t kHeld = 4096;

  PortRelay() = default;
  ~PortRelay() override;
  PortRelay(const PortRelay&) = delete;
  PortRelay& operator=(const PortRelay&) = delete;

  // The pseudo-terminal (made on first use) is set raw again before each
  // child, whatever the one before left it in.
  ChildPaths start_child() override;
  void child_gone() override { child_ = false; }
  bool in_use() override;
  bool has_output() override;
  bool pump(Line& line) override;
  void add_wait_fds(std::vector<int>& fds, const Line& line) override;
  std::string take_back() override;
  void let_go() override { remove_fifos(); }

 private:
  enum class Way { None, Fifo, Tty };
  bool make_pty();
  static bool make_raw(const std::string& name);
  bool make_fifos();
  void remove_fifos();
  bool tty_held() const;
  Way way_held();
  std::string pull_back(Way way);
  bool fill_to_line();
  bool write_to_child(Line& line);

  int master_ = -1;
  std::string tty_path_;
  std::string dir_;  // the FIFOs' private directory, while a child runs
  std::string in_path_;
  std::string out_path_;
  int in_w_ = -1;  // QXIN's writing end, while a child holds it
  // QXOUT's reading end, and a writing end of the relay's own so that it
  // never reads as hung up between children.
  int out_r_ = -1;
  int out_w_ = -1;
  bool child_ = false;
  Way way_ = Way::None;
  std::string to_child_;
  std::string to_line_;
};

}  // namespace tw
