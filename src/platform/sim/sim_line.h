// The simulated RS-232C line for tests: a host script on virtual time
// (expect what the program sends, reply, wait, raise or drop CD and CTS),
// direct feeding, and a record of everything the program did to the line.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/line.h"

namespace tw {

class Host;
class Machine;

class SimLine final : public Line {
 public:
  struct Change {
    int64_t at_ms;
    bool on;
  };

  explicit SimLine(Host& clock);

  // --- the script, run in order ---
  // Waits until the program has sent text (after what earlier expects matched).
  SimLine& expect(std::string text);
  // The host sends bytes (they arrive at once).
  SimLine& reply(std::string bytes);
  // Virtual time passes before the next step.
  SimLine& after(int64_t ms);
  SimLine& carrier(bool on);
  SimLine& cts(bool on);
  bool script_done() const { return pc_ >= steps_.size(); }

  // --- direct control ---
  void feed(std::string_view bytes) { rx_.insert(rx_.end(), bytes.begin(), bytes.end()); }
  void set_carrier(bool on) { cd_ = on; }
  void set_cts(bool on) { cts_ = on; }
  // A transmitter that never gets rid of anything.
  void set_tx_stuck(bool on) { tx_stuck_ = on; }
  // The line's trouble text, as a backend reports it.
  void set_status(std::string text) { status_ = std::move(text); }
  // A serial port at the format's speed (the default), or a line as fast as
  // its host (a program, a socket).
  void set_real_speed(bool on) { real_speed_ = on; }
  // DTR dropped hangs up as a modem does: what the host sent and the
  // program did not read yet is gone.
  void set_hang_up_drops(bool on) { hang_up_drops_ = on; }
  // A serial device another program could open (empty: none, as the default).
  void set_device_path(std::string path) { device_path_ = std::move(path); }

  // --- what the program did ---
  const std::string& sent() const { return sent_; }
  void clear_sent() { sent_.clear(); match_pos_ = 0; }
  size_t waiting() const { return rx_.size(); }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  const std::vector<Change>& dtr_log() const { return dtr_log_; }
  const std::vector<Change>& rts_log() const { return rts_log_; }
  const std::vector<Change>& break_log() const { return break_log_; }
  const LineFormat& format() const { return format_; }

  // Line.
  int poll_fd() const override { return -1; }
  bool readable_now() const override { return !rx_.empty(); }
  size_t read(std::span<uint8_t> buf) override;
  size_t write(std::span<const uint8_t> bytes) override;
  void set_dtr(bool on) override;
  void set_rts(bool on) override;
  void set_break(bool on) override;
  bool carrier() const override { return cd_; }
  bool cts() const override { return cts_; }
  void set_format(const LineFormat& f) override { format_ = f; }
  bool real_speed() const override { return real_speed_; }
  void service(int64_t now_ms) override { run(now_ms); }
  int64_t next_deadline() const override;
  std::string status() const override { return status_; }
  std::string device_path() const override { return device_path_; }

 private:
  enum class Kind { kExpect, kReply, kAfter, kCarrier, kCts };
  struct Step {
    Kind kind;
    std::string text;
    int64_t ms = 0;
    bool on = false;
  };
  SimLine& add(Step s);
  void run(int64_t now);

  Host& clock_;
  std::vector<Step> steps_;
  size_t pc_ = 0;
  int64_t mark_ = 0;  // when the previous step completed
  std::deque<uint8_t> rx_;
  std::string sent_;
  size_t match_pos_ = 0;
  bool cd_ = false;
  bool cts_ = true;
  bool dtr_ = true;
  bool rts_ = true;
  bool tx_stuck_ = false;
  bool real_speed_ = true;
  bool hang_up_drops_ = false;
  std::string status_;
  std::string device_path_;
  std::vector<Change> dtr_log_, rts_log_, break_log_;
  LineFormat format_;
};

// Plugs a fresh simulated line into the machine and returns it.
SimLine& attach_sim_line(Machine& m);

}  // namespace tw
