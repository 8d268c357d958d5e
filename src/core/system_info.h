// The version banner and the system information (free memory, the features
// built in).
#pragma once
#include <string_view>

namespace tw {

// The parts built into the program, as the system information names them.
inline constexpr std::string_view kFeatureLine = "ASM QXVDBG VT100 SCRL RESUME DIAL EMS \n";

class Program;

class SystemInfo {
 public:
  explicit SystemInfo(Program& p) : p_(p) {}
  SystemInfo(const SystemInfo&) = delete;
  SystemInfo& operator=(const SystemInfo&) = delete;

  void show_banner();
  // The memory line (free batch heap, its lowest, free system memory) and
  // the feature line; lowers the batch runner's lowest free memory.
  void show_system_info();

 private:
  Program& p_;
};

}  // namespace tw
