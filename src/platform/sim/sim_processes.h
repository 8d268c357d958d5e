// Simulated program execution for tests: every request is recorded, and a
// test-chosen child (a function) stands in for the program, with the result
// it returns as exit status; a child "writes" with output(), which reaches
// the capture's sink while one is set.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace tw {

class SimProcesses final : public Processes {
 public:
  enum class Kind { Program, Shell, Replace };
  struct Request {
    Kind kind;
    std::string name;  // program name, or the command line for Shell
    std::vector<std::string> args;
    std::string also_in_dir;  // Replace: where the program is looked for after PATH
  };
  using Child = std::function<int(const Request&)>;

  explicit SimProcesses(Host& host) : host_(host) {}

  // The children that answer the next requests, in order; with none queued a
  // request answers `fallback`.
  void then(Child child) { children_.push_back(std::move(child)); }
  int fallback = 0;

  int run_program(std::string_view name, const std::vector<std::string>& args) override {
    return run({Kind::Program, std::string(name), args, {}});
  }
  int run_shell(std::string_view command_line) override {
    return run({Kind::Shell, std::string(command_line), {}, {}});
  }
  int replace_process(std::string_view name, const std::vector<std::string>& args,
                      const std::string& also_in_dir) override {
    return run({Kind::Replace, std::string(name), args, also_in_dir});
  }

  bool capture_output(OutputSink sink, bool /*let_through*/) override {
    sink_ = std::move(sink);
    return true;
  }
  void end_capture() override { sink_ = nullptr; }
  bool capturing() const { return static_cast<bool>(sink_); }
  // What a child writes to its console.
  void output(std::string_view text) {
    if (sink_)
      for (char c : text) sink_(static_cast<uint8_t>(c));
  }

  std::vector<Request> requests;

 private:
  int run(Request r) {
    host_.release_terminal();
    int status = fallback;
    if (!children_.empty()) {
      status = children_.front()(r);
      children_.pop_front();
    }
    requests.push_back(std::move(r));
    host_.reclaim_terminal();
    return status;
  }
  Host& host_;
  std::deque<Child> children_;
  OutputSink sink_;
};

}  // namespace tw
