#include "platform/machine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tw {

Machine::Machine(Host& host) : serial(bios, host), host_(host) {
  vectors.fast_putc = OwnFastPutc{&console};
  console.on_bell = [this] { host_.beep(); };
  restart_ticks(host_.now_ms());
  ChildHooks& h = child_hooks_;
  h.serve = [this](std::span<const int> fds) { serve_child(fds); };
  h.key = [this] { return keyboard.read_nowait(); };
  h.show = [this](uint8_t ch) { int29(ch); };
  h.port = [this] { return child_port(); };
  h.rows = [this] { return crt.rows(); };
  h.ended = [this] { child_ended(); };
}

void Machine::wake_at(int64_t ms) { wake_ = std::min(wake_, ms); }

void Machine::restart_ticks(int64_t now) {
  tick_base_ = now;
  ticks_since_base_ = 1;
  next_tick_ = now + kTickMs;
}

void Machine::fire_ticks(int64_t now) {
  if (!vectors.vsync) {
    restart_ticks(now);
    return;
  }
  // Catch up at most a second of ticks; a long jump of the clock (a blocked
  // wait, virtual time) must not turn into a storm of handler calls.
  int budget = kTicksPerSecond;
  while (next_tick_ <= now && budget-- > 0) {
    // Tick n falls at n/60 s exactly, so that 60 of them make a second.
    if (++ticks_since_base_ > kTicksPerSecond) {
      tick_base_ += 1000;
      ticks_since_base_ = 1;
    }
    next_tick_ = tick_base_ + ticks_since_base_ * 1000 / kTicksPerSecond;
    vectors.vsync();
  }
  if (next_tick_ <= now) restart_ticks(now);
}

void Machine::track_dos_fkey_line() {
  const bool shift = bios.shift & shiftbit::kShift;
  if (work.fkey_line == dos_line_flag_ && keydefs.generation() == dos_line_defs_gen_ &&
      shift == dos_line_shift_)
    return;
  dos_line_flag_ = work.fkey_line;
  dos_line_defs_gen_ = keydefs.generation();
  dos_line_shift_ = shift;
  if (work.fkey_line) console.draw_dos_fkey_line(keydefs, shift);
}

bool Machine::service() {
  const int64_t now = host_.now_ms();
  bool moved = host_.read_input(keyboard);
  end_if_asked();
  moved |= serial.service(now);
  printer_->service(now);
  fire_ticks(now);
  track_dos_fkey_line();
  if (moved) empty_polls_ = 0;
  if (now - last_frame_ >= kFrameMs) present_now();
  return moved;
}

void Machine::end_if_asked() {
  const int sig = host_.end_asked();
  if (sig == 0 || ending_) return;
  ending_ = true;  // the way out services the machine too
  if (on_end_asked && !on_end_asked()) return;
  serial.attach(nullptr);  // the line let go as the end of the process lets it go
  port_->let_go();
  pmem.flush();
  host_.end_now(sig);
}

bool Machine::service_between_bytes() {
  if (between_bytes_ > 0) {
    --between_bytes_;
    return false;
  }
  between_bytes_ = service_stride - 1;
  service();
  return true;
}

// Only a frame drawn starts the frame interval: after a quiet spell the
// first change (the echo of a key) is drawn at once, not at the next poll
// that blocks.
void Machine::present_now() {
  const bool same = crt == shown_crt_ &&
                    std::memcmp(vram.chr.data(), shown_chr_.data(), sizeof shown_chr_) == 0 &&
                    std::memcmp(vram.atr.data(), shown_atr_.data(), sizeof shown_atr_) == 0;
  if (same && !frame_pending_) return;
  last_frame_ = host_.now_ms();
  frame_pending_ = false;
  shown_chr_ = vram.chr;
  shown_atr_ = vram.atr;
  shown_crt_ = crt;
  host_.present(ScreenView{vram, crt});
}

int64_t Machine::next_deadline() {
  int64_t d = wake_;
  d = std::min(d, serial.next_deadline());
  d = std::min(d, printer_->next_deadline());
  if (vectors.vsync) d = std::min(d, next_tick_);
  return d;
}

void Machine::idle(bool want_key) {
  if (++empty_polls_ < kIdlePollsBeforeBlock) return;
  empty_polls_ = 0;
  present_now();  // the user sees everything before the program sleeps
  serial.line().before_wait();
  const int64_t deadline = next_deadline();
  wake_ = kNever;
  // The line's data is waited on only while a received byte could be taken;
  // its changes without data always.
  std::array<int, 2> fds{};
  size_t n = 0;
  for (const int fd : {serial.poll_fd(), serial.notice_fd()})
    if (fd >= 0) fds[n++] = fd;
  host_.wait(deadline, std::span<const int>(fds.data(), n), want_key);
  serial.line().after_wait();
  between_bytes_ = 0;  // what woke the machine is looked at at once
}

void Machine::delay_ms(int64_t ms) {
  const int64_t end = host_.now_ms() + std::max<int64_t>(ms, 0);
  for (;;) {
    service();
    if (host_.now_ms() >= end) break;
    wake_at(end);
    idle();
  }
}

int Machine::dos_key_nowait() {
  service();
  return keyboard.read_nowait();
}

int Machine::dos_key_wait() {
  for (;;) {
    service();
    const int k = keyboard.read_nowait();
    if (k >= 0) return k;
    if (vectors.dos_idle) vectors.dos_idle();
    empty_polls_ = kIdlePollsBeforeBlock;  // nothing else to do: block at once
    idle(true);
  }
}

void Machine::crt_set_areas(std::span<const DisplayArea> areas) {
  crt.area_count = static_cast<int>(std::min(areas.size(), crt.areas.size()));
  for (int i = 0; i < crt.area_count; ++i) crt.areas[i] = areas[i];
  ++crt.generation;
}

void Machine::gdc_out(uint16_t port, uint8_t value) {
  if (port == 0x62) crt.gdc_command(value);
  else if (port == 0x60) crt.gdc_param(value);
}

ChildPaths Machine::child_port() {
  const std::string device = serial.line().device_path();
  if (!device.empty()) return {device, device, device};
  return port_->start_child();
}

void Machine::serve_child(std::span<const int> child_fds) {
  const int64_t now = host_.now_ms();
  bool moved = host_.read_input(keyboard);
  end_if_asked();
  Line& line = serial.line();
  const bool device = !line.device_path().empty();
  const bool relaying = !device && port_->in_use();
  if (device || relaying) {
    line.service(now);
    if (relaying) moved |= port_->pump(line);
  } else {
    // What the child was given and let go of unread comes before the line.
    serial.put_back(port_->take_back());
    moved |= serial.service(now);
  }
  printer_->service(now);
  fire_ticks(now);
  track_dos_fkey_line();
  if (now - last_frame_ >= kFrameMs) present_now();
  if (moved) return;  // more may wait at once
  std::vector<int> fds(child_fds.begin(), child_fds.end());
  if (relaying) port_->add_wait_fds(fds, line);
  else if (!device && serial.poll_fd() >= 0) fds.push_back(serial.poll_fd());
  if (line.notice_fd() >= 0) fds.push_back(line.notice_fd());
  present_now();
  line.before_wait();
  host_.wait(std::min(next_deadline(), now + kChildTurnMs), fds, false);
  line.after_wait();
}

void Machine::child_ended() {
  if (!serial.line().device_path().empty()) return;
  port_->child_gone();
  // Bounded: a line that takes nothing any more does not hold the program.
  for (int turn = 0; turn < 100 && port_->has_output(); ++turn) {
    serial.line().service(host_.now_ms());
    if (!port_->pump(serial.line())) serial.line().wait_writable(10);
    serial.line().before_wait();
  }
  // The host's bytes the child did not read are the terminal's now.
  serial.put_back(port_->take_back());
}

}  // namespace tw
