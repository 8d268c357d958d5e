// Simulated program execution for tests: every request is recorded, and a
// test-chosen child (a function) stands in for the program, with the result
// it returns as exit status.
#pragma once
#include <deque>
#include <functional>
#include <string>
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
  };
  using Child = std::function<int(const Request&)>;

  explicit SimProcesses(Host& host) : host_(host) {}

  // The children that answer the next requests, in order; with none queued a
  // request answers `fallback`.
  void then(Child child) { children_.push_back(std::move(child)); }
  int fallback = 0;

  int run_program(std::string_view name, const std::vector<std::string>& args) override {
    return run({Kind::Program, std::string(name), args});
  }
  int run_shell(std::string_view command_line) override {
    return run({Kind::Shell, std::string(command_line), {}});
  }
  int replace_process(std::string_view name, const std::vector<std::string>& args) override {
    return run({Kind::Replace, std::string(name), args});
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
};

}  // namespace tw
