// Background redialing: dialing a busy host again (or the hosts of the
// multi-dial list in turn) from the serial receive vector and the 1/60 s
// retrace vector while the user works; the indicator letter in the bottom
// row's last cell and the buzzer's click once the work is done.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tw {

class Program;

class BackgroundRedial {
 public:
  enum State : uint8_t {
    kNextHost = 0,     // list mode: waiting to set up the next host
    kCommandSent = 1,  // the host's modem command sent, waiting for OK
    kWaitToDial = 2,
    kDialled = 3,
    kUnexpected = 4,   // a line without a result word came after dialing
    kDone = 5,         // connected or failed: only stop leaves it
  };
  static constexpr size_t kAnswerMax = 256;  // the answer line starts again after this
  static constexpr int kListPauseSeconds = 2;  // between hosts, and before dialing a host
  static constexpr int kUnexpectedWaitSeconds = 60;
  static constexpr int kIndicatorColumn = 80;
  static constexpr uint8_t kIrq2 = 0x04;  // the retrace interrupt's bit in the mask

  explicit BackgroundRedial(Program& p) : p_(p) {}
  BackgroundRedial(const BackgroundRedial&) = delete;
  BackgroundRedial& operator=(const BackgroundRedial&) = delete;

  // Whether background redialing owns the line (the foreground then leaves it alone).
  bool active() const { return active_; }
  // 1 started; 0 when the carrier is present already (said on the message line).
  int start(bool list_mode);
  // Gives the vectors back, buzzer off, indicator blank. 0.
  int stop();

  State state() const { return state_; }
  bool list_mode() const { return list_mode_; }
  // The letter in the indicator cell.
  char indicator() const { return indicator_; }
  // Seconds counted while done (the call's time before the menu took it).
  int connected_seconds() const { return connected_seconds_; }
  // The entry whose modem command went out last in list mode, else the menu's entry.
  int connected_host() const { return connected_host_; }

 private:
  // Vector 0Ch: one received byte.
  void receive_byte();
  // Vector 0Ah: one retrace tick.
  void tick();
  void once_a_second();
  void examine(std::string_view line);
  void set_up_next_host();
  void dial();
  // "AT" (unless the modem takes commands without it), command, CR.
  void send(std::string_view command);
  void command_bytes(std::string_view text);
  void show(char letter);
  void buzzer(bool on);
  void set_state(State s, char letter);

  Program& p_;
  bool active_ = false;
  bool list_mode_ = false;
  bool in_tick_ = false;
  State state_ = kWaitToDial;
  int counter_ = 0;
  int ticks_ = 0;
  int number_index_ = 0;
  std::string answer_;
  int connected_seconds_ = 0;
  int connected_host_ = -1;
  char indicator_ = ' ';
  std::function<void()> saved_vsync_;
  uint8_t saved_mask_ = 0;
};

}  // namespace tw
