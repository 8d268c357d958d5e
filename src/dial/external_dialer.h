// The hand-over to the external dialer QXDIAL.EXE.
#pragma once

namespace tw {

class Program;

class ExternalDialer {
 public:
  explicit ExternalDialer(Program& p) : p_(p) {}
  ExternalDialer(const ExternalDialer&) = delete;
  ExternalDialer& operator=(const ExternalDialer&) = delete;

  // Ends the program in favour of the dialer.
  void hand_over(int entry);

 private:
  Program& p_;
};

}  // namespace tw
