// The version banner and the system information (free memory, the features
// built in).
#pragma once

namespace tw {

class Program;

class SystemInfo {
 public:
  explicit SystemInfo(Program& p) : p_(p) {}
  SystemInfo(const SystemInfo&) = delete;
  SystemInfo& operator=(const SystemInfo&) = delete;

  void show_banner();
  void show_system_info();

 private:
  Program& p_;
};

}  // namespace tw
