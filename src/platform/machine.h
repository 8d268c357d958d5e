// The virtual PC-9801: every model the program's modules talk to, and the
// single-threaded service loop. Every wait or poll of the program goes
// through here: it services the machine first (keys from the user's
// terminal, received bytes into the serial handler, 1/60 s ticks, frames),
// and an idle poll blocks in the host until input or the next deadline.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/child_port.h"
#include "platform/crt.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/environment.h"
#include "platform/host.h"
#include "platform/key_definitions.h"
#include "platform/keyboard.h"
#include "platform/persistent_memory.h"
#include "platform/printer_device.h"
#include "platform/processes.h"
#include "platform/serial_chips.h"
#include "platform/text_vram.h"
#include "platform/home_place.h"
#include "platform/time_zone.h"
#include "platform/work_area.h"

namespace tw {

// Interrupt vectors the program hooks. Each holds the handler in force; the
// machine's own handler is installed at power-on, so saving and giving back
// a vector is a copy of the member.
struct Vectors {
  std::function<void()> vsync;           // 0Ah, 1/60 s (empty: nothing hooked)
  std::function<void()> dos_idle;        // 28h, while MS-DOS waits for a key
  std::function<void(uint8_t)> fast_putc;  // 29h, fast console output
  std::function<void()> crt_bios;        // 18h pass-through: nothing to do here
  std::function<void()> disk_bios;       // 1Bh guard: no disk BIOS on this machine
};

// The machine's own INT 29h handler (a type of its own, so that a hooked
// vector can be told from it).
struct OwnFastPutc {
  DosConsole* console;
  void operator()(uint8_t ch) const { console->fast_putc(ch); }
};

class Machine {
 public:
  static constexpr int64_t kFrameMs = 16;        // at most ~60 frames a second
  static constexpr int kIdlePollsBeforeBlock = 8;  // empty polls in a row before blocking
  static constexpr int kTicksPerSecond = 60;
  static constexpr int64_t kTickMs = 1000 / kTicksPerSecond;  // the first tick after a pause

  explicit Machine(Host& host);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return host_; }

  TextVram vram;
  Crt crt;
  DosWorkArea work;
  BiosData bios;
  KeyDefinitions keydefs;
  Keyboard keyboard{bios, keydefs, vram.gaiji};
  DosConsole console{vram, crt, work};
  SerialChips serial;
  Vectors vectors;
  uint8_t dos_break_flag = 0;  // INT 21h 33h: MS-DOS's Ctrl-Break checking
  Environment env;  // the process environment, filled at program entry
  InstalledFiles installed;  // the sample home and helper programs, found at program entry
  TimeZone zone;    // set from TZ at program entry
  DosFiles files{zone};
  PersistentMemory pmem{files};

  // Makes the line the port is plugged into at start-up. Program entry hands
  // in the real backends; without one nothing is plugged in (tests attach a
  // simulated line of their own).
  LineOpener line_opener;

  // Program execution: program entry hands in the real one, a test a
  // simulated one (it gets the machine's hooks for its children); a machine
  // given none starts nothing.
  Processes& processes() { return *processes_; }
  void use_processes(Processes& p) {
    p.hooks = child_hooks_;
    processes_ = &p;
  }
  // The printer, handed in the same way; a machine given none drops every byte.
  PrinterDevice& printer() { return *printer_; }
  void use_printer(PrinterDevice& p) { printer_ = &p; }
  // The line for a child when the line is no device, handed in the same
  // way; with none a child finds only a line that is a device.
  void use_child_port(ChildPort& p) { port_ = &p; }

  // --- the service loop ---
  // One pass: input, line, ticks, frame. Returns true when input or line data came.
  // A signal that asks the program to end is acted on here (end_asked).
  bool service();

  // Where a signal that asks the program to end (the terminal closed, a
  // kill), or the user's quit where nothing can be seen, reaches the program: it keeps what it keeps and gives back what it
  // took, as at an orderly quit; the machine then lets the line go, writes
  // its persistent memory back and ends the process as the signal would.
  // False: the program is on its way out already and ends by itself.
  std::function<bool()> on_end_asked;
  // A poll found nothing: after several in a row with nothing moving, block
  // until input or the next deadline. want_key: only a key can end the wait.
  void idle(bool want_key = false);
  // Something made progress (bytes sent, a batch line run): do not block yet.
  void note_activity() { empty_polls_ = 0; }
  // The polls between the bytes of a text being sent: service() at the first
  // byte of a text (start_text), at once after a wait, and otherwise at every
  // service_stride-th call. On the simulated machine the stride is 1, which
  // is byte-by-byte sending; the real one sets a longer stride, as a pass of
  // the service costs more than sending a byte. True when it serviced.
  int service_stride = 1;
  void start_text() { between_bytes_ = 0; }
  bool service_between_bytes();
  // A time the current wait must wake at (a time-out, the end of a delay).
  void wake_at(int64_t ms);
  // Draws the screen now if it changed.
  void present_now();
  // One turn while a child program runs: keys, the line (relayed to the
  // child while it holds a way to it; a tty line is the child's to read),
  // ticks and frames; then a wait for fds, the line, a key or a signal, at
  // most kChildTurnMs.
  static constexpr int64_t kChildTurnMs = 20;
  void serve_child(std::span<const int> fds);
  // Where a child talks on the line: the line's own device, else the relay.
  ChildPaths child_port();
  // After a child: what it wrote reaches the line, and the host's bytes it
  // did not read go to the terminal.
  void child_ended();

  // --- clock ---
  int64_t now_ms() { return host_.now_ms(); }
  int64_t epoch_seconds() { return host_.epoch_ms() / 1000; }
  LocalTime local_now() { return zone.local(epoch_seconds()); }
  // Waits ms milliseconds while the machine keeps being serviced.
  void delay_ms(int64_t ms);

  // --- MS-DOS keyboard ---
  int dos_key_nowait();  // INT 21h AH=06h DL=FFh: -1 when none
  int dos_key_wait();    // INT 21h AH=07h (calls vector 28h while waiting)
  int bios_key_sense() {  // INT 18h AH=01h: the next key without taking it, -1 when none
    service();
    return keyboard.peek();
  }
  uint8_t kbd_group(int group) const { return keyboard.group_state(group); }  // INT 18h AH=04h

  // --- CRT BIOS ---
  void crt_set_mode(uint8_t al) { crt.set_mode(al); ++crt.generation; }  // INT 18h AH=0Ah
  uint8_t crt_mode() const { return crt.mode(); }                        // INT 18h AH=0Bh
  void crt_set_areas(std::span<const DisplayArea> areas);                // INT 18h AH=0Fh
  void crt_graphics(bool on) { crt.graphics_on = on; ++crt.generation; }  // AH=40h / 41h
  // Ports 0x62 / 0x60 of the text display controller.
  void gdc_out(uint16_t port, uint8_t value);

  // INT 29h through the hooked vector.
  void int29(uint8_t ch) { vectors.fast_putc(ch); }
  // INT 29h for plain text (20h-7Eh) up to the end of the cursor's row, in
  // one go while vector 29h holds the machine's own handler; returns how
  // many bytes were written (0: go byte by byte).
  size_t int29_text(std::span<const uint8_t> text) {
    return vectors.fast_putc.target<OwnFastPutc>() ? console.put_text(text) : 0;
  }
  // The same for Shift-JIS pairs, as many whole ones as end by column
  // row_end of the cursor's row.
  size_t int29_pairs(std::span<const uint8_t> pairs, int row_end) {
    return vectors.fast_putc.target<OwnFastPutc>() ? console.put_pairs(pairs, row_end) : 0;
  }
  void beep() { host_.beep(); }

 private:
  int64_t next_deadline();
  void fire_ticks(int64_t now);
  void restart_ticks(int64_t now);
  void track_dos_fkey_line();
  void end_if_asked();

  Host& host_;
  bool ending_ = false;
  ChildHooks child_hooks_;
  NoProcesses no_processes_;
  Processes* processes_ = &no_processes_;
  NoPrinter no_printer_;
  PrinterDevice* printer_ = &no_printer_;
  NoChildPort no_port_;
  ChildPort* port_ = &no_port_;
  int empty_polls_ = 0;
  int between_bytes_ = 0;  // calls of service_between_bytes before the next service
  int64_t wake_ = kNever;
  int64_t last_frame_ = INT64_MIN / 2;
  int64_t next_tick_ = 0;
  int64_t tick_base_ = 0;      // the start of the current second of ticks
  int ticks_since_base_ = 0;   // the ticks fired in it, 1 to 60
  bool frame_pending_ = true;
  std::array<uint16_t, TextVram::kWords> shown_chr_{};
  std::array<uint16_t, TextVram::kWords> shown_atr_{};
  Crt shown_crt_{};
  // MS-DOS's own label line, redrawn when its inputs change.
  uint8_t dos_line_flag_ = 0;
  uint32_t dos_line_defs_gen_ = ~0u;
  bool dos_line_shift_ = false;
};

}  // namespace tw
