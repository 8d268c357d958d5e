// The RS-232C driver: port set-up and speed, the receive ring with its plain
// and flow-controlled handlers, reading with the carrier watch, sending with
// CTS and XON/XOFF flow control, RTS, break, DTR, the line indicators of the
// bottom row, and the line backend chosen at start.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/control_codes.h"
#include "serial/interrupt_hooks.h"
#include "serial/line_format.h"
#include "serial/rx_ring.h"

namespace tw {

class Program;
class Machine;
struct Settings;

class Serial {
 public:
  static constexpr int kFillCheckEvery = 1024;  // the countdown's start
  static constexpr size_t kStopAbove = 7680;    // bytes waiting
  static constexpr size_t kResumeAt = 2560;
  static constexpr int kGiveUpSeconds = 20;
  // A line that takes no byte for this long counts as a stuck transmitter.
  // Until then the wait keeps the terminal live: keys, screen, received bytes.
  static constexpr int64_t kTxStuckMs = 5000;
  // Received bytes shown per turn of that wait.
  static constexpr int kShownPerTurn = 256;
  static constexpr int kBreakMs = 300;
  static constexpr uint16_t kScreenColumns = 80;
  // A reader that finds bytes waiting services the machine only every so
  // many calls, so that a full ring is read at memory speed.
  static constexpr int kServiceEvery = 256;
  // Indicator columns of the bottom row (1-based).
  static constexpr int kColGaveUp = 40;
  static constexpr int kColTx = 41;
  static constexpr int kColRts = 78;
  static constexpr int kColCts = 79;
  static constexpr std::array<int, 4> kIndicatorCols{kColGaveUp, kColTx, kColRts, kColCts};

  // Where the driver reaches into parts of the program that are joined to it
  // from outside; each has a harmless default.
  struct Hooks {
    std::function<void(uint8_t)> pump_byte;     // `selfloop`: the receive pump's entry
    std::function<void(uint8_t)> rx_line_byte;  // the pump's entry for the host's bytes while a sender waits
    std::function<void()> carrier_rose;         // access record: a call began
    std::function<void()> carrier_fell;         // access record: a call ended
    std::function<int()> kbd_poll;              // keyboard poll with the hot keys
    std::function<int()> kbd_poll_while_sending;
    std::function<bool(int)> is_hot;            // does this key act wherever the program is?
    std::function<bool()> bg_redial_active;     // background redialing owns the line
    std::function<bool()> batch_abort;          // is `batch_abort` set?
    std::function<void()> set_batch_abort;
    std::function<void(const std::string&)> line_message;  // a line's trouble, shown once
  };

  // The machine comes as its own argument: a member's constructor reads
  // nothing of the Program, which may not be built that far yet.
  Serial(Program& p, Machine& m);
  Serial(const Serial&) = delete;
  Serial& operator=(const Serial&) = delete;

  Hooks hooks;

  // Plugs in the line named by `-p<line>` / QXLINE (empty: the built-in
  // modem), made by the machine's line opener. False when it cannot carry
  // anything (it could not be made, or its first connection failed);
  // message has why, or what was noticed on the way, empty when all is well.
  bool attach_line(std::string_view text, const std::string& program_dir, std::string& message);

  void rs_setup();
  void rs_close();
  void rs_set_speed(uint32_t r);
  int rs_available();
  // rs_available for a sender between its bytes: the machine is serviced
  // as service_between_bytes says, not at every call.
  int rs_available_between_bytes();
  int rs_peek();
  int rs_get();
  // Takes n bytes the caller has looked at in ring().waiting_run(), as n
  // rs_get calls would (a stopped host is let go at the same byte).
  void rs_skip(size_t n);
  void rs_put(uint8_t b);
  void rs_put_raw(uint8_t b);
  void rs_rts(int on);
  void rs_break(int ms);
  void rs_dtr_off();
  void rs_dtr_on();
  int rs_cts();
  int rs_carrier();

  void tee_command(std::string_view arg) { irq_.tee_command(arg); }
  void tee_switch() { irq_.tee_switch(); }
  void idle_hook(bool on) { irq_.idle_hook(on); }
  void diskbios_guard(bool on) { irq_.diskbios_guard(on); }
  InterruptHooks& interrupt_hooks() { return irq_; }

  RxRing& ring() { return ring_; }
  bool rx_stopped() const { return rx_stopped_; }
  bool tx_allowed() const { return tx_allowed_; }
  int rts_state() const { return rts_state_; }
  bool carrier_seen() const { return carrier_seen_; }
  bool shift_mode() const { return mode_.shift; }
  bool xon_mode() const { return mode_.xon; }
  // The receive handler of the current flow mode (for background redialing
  // to put back; set-up leaves vector 0Ch to it while it is active).
  std::function<void()> receive_handler();
  // A one-letter indicator in column col (1-based) of the bottom row.
  void indicator(int col, uint8_t ch);
  // The indicators of the line's state now (a screen brought back from
  // another run shows those of a line that is gone).
  void redraw_indicators();

 private:
  void plain_handler();
  void flow_handler();
  // XON or XOFF from the host: sending allowed or held (true); false for data.
  bool flow_byte(uint8_t b);
  bool fill_says_stop() const;
  bool fill_says_resume() const;
  void carrier_watch();
  int available(bool between_bytes);
  bool send_polled(uint8_t b);
  bool tx_ready();
  // One turn of a wait for the line: the machine serviced, the hot keys
  // acted on and received bytes shown; other keys stay queued. True when
  // ESC waits in the queue (it is left there for whoever reads keys next).
  bool wait_turn();
  // The byte could not be sent: "S", batch_abort, and the user told. Given
  // up with ESC, the keys typed before the ESC are dropped with it.
  void tx_gave_up(bool by_esc);
  int poll_key();
  void show_line_status();
  // Tells the line the screen's size when `lines` has changed.
  void tell_window();

  Program& p_;
  Machine& m_;
  Settings& s_;
  RxRing ring_;
  InterruptHooks irq_;
  RsMode mode_;
  bool set_up_ = false;
  bool rx_stopped_ = false;
  bool tx_allowed_ = true;
  int rts_state_ = 1;
  int countdown_ = kFillCheckEvery;
  bool carrier_seen_ = false;
  int reads_since_service_ = 0;
  std::string shown_status_;
  uint16_t told_rows_ = 0;
  bool in_wait_ = false;     // a wait turn is showing received bytes
  size_t bytes_lost_ = 0;    // since the last byte sent
};

}  // namespace tw
