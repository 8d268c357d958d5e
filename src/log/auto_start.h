// The auto start: a trigger text from the host, then quiet, types a command
// into the menu; and the auto command that sets it. The trigger is only
// matched: what the host sends never becomes a command, only the text the
// user registered is typed.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tw {

class Program;

class AutoStart {
 public:
  static constexpr size_t kTextMax = 127;  // bytes of the trigger and of the command
  static constexpr int64_t kQuietMs = 200;    // the host must be quiet this long
  static constexpr int64_t kConfirmMs = 800;  // the message shows this long before the start
  // What may wait behind the trigger and still count as quiet: the end of
  // lrzsz's start frame (the hex header's "\r", then LF with its top bit
  // set and XON), which comes in the same write as the header and which the
  // watcher never sees. Anything else behind the trigger is more text.
  static constexpr std::string_view kFrameTail = "\x8A\x11";

  explicit AutoStart(Program& p) : p_(p) {}
  AutoStart(const AutoStart&) = delete;
  AutoStart& operator=(const AutoStart&) = delete;

  // An empty trigger switches the auto start off; longer texts are cut.
  void set_auto_start(std::string_view trigger, std::string_view command);
  // Every received character.
  void feed(uint8_t b);
  // Characters as feed of each would take them; nothing to do while no
  // trigger is set.
  void feed_run(std::span<const uint8_t> text);
  // How many of text can be fed before the one that completes the trigger
  // (all of it when none would).
  size_t run_before_start(std::span<const uint8_t> text) const;

  const std::string& trigger() const { return trigger_; }
  const std::string& command() const { return command_; }

 private:
  void fire();
  bool armed() const { return !trigger_.empty() && !firing_; }
  // The bytes waiting behind the trigger are none, or lrzsz's frame end.
  bool only_frame_tail() const;
  // The characters of the trigger matched after b, from matched before it.
  size_t next_match(size_t matched, uint8_t b) const;

  Program& p_;
  std::string trigger_;
  std::string command_;
  size_t matched_ = 0;
  bool firing_ = false;  // the command it runs may receive the trigger again
};

void cmd_auto(Program& p, std::string& args, int from_batch);

}  // namespace tw
