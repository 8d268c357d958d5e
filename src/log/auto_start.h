// The auto start: a trigger text from the host, then quiet, types a command
// into the menu; and the auto command that sets it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class Program;

class AutoStart {
 public:
  explicit AutoStart(Program& p) : p_(p) {}
  AutoStart(const AutoStart&) = delete;
  AutoStart& operator=(const AutoStart&) = delete;

  void set_auto_start(std::string_view trigger, std::string_view command);
  // Every received character.
  void feed(uint8_t b);

 private:
  [[maybe_unused]] Program& p_;
};

void cmd_auto(Program& p, std::string& args, int from_batch);

}  // namespace tw
