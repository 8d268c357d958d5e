// Simulated program execution for tests: every request is recorded, and a
// test-chosen child (a function) stands in for the program, with the result
// it returns as exit status; a child "writes" with output(), which a child
// on the console (or mirrored) shows through the machine's console and
// which a child on the user's terminal gives the capture's sink while one
// is set.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/processes.h"

namespace tw {

class SimProcesses final : public Processes {
 public:
  enum class Kind { Program, Shell, Replace };
  struct Request {
    Kind kind = Kind::Program;
    std::string name;  // program name, or the command line for Shell
    std::vector<std::string> args;
    std::string also_in_dir;  // Replace: where the program is looked for after PATH
    ChildScreen screen = ChildScreen::Terminal;
    ChildPaths port;  // where the child would talk on the line
    std::string paused_with;  // the text shown on the terminal after it, when asked
    std::string shown_before;  // and before it
  };
  using Child = std::function<int(const Request&)>;

  explicit SimProcesses(Host& host) : host_(host) {}

  // The children that answer the next requests, in order; with none queued a
  // request answers `fallback`.
  void then(Child child) { children_.push_back(std::move(child)); }
  int fallback = 0;

  int run_program(std::string_view name, const std::vector<std::string>& args,
                  ChildScreen screen = ChildScreen::Terminal) override {
    return run(request(Kind::Program, name, args, screen));
  }
  int run_shell(std::string_view command_line, ChildScreen screen = ChildScreen::Terminal) override {
    return run(request(Kind::Shell, command_line, {}, screen));
  }
  int replace_process(std::string_view name, const std::vector<std::string>& args,
                      const std::string& also_in_dir) override {
    Request r = request(Kind::Replace, name, args, ChildScreen::Terminal);
    r.also_in_dir = also_in_dir;
    return run(std::move(r));
  }

  bool capture_output(OutputSink sink, bool /*let_through*/) override {
    sink_ = std::move(sink);
    return true;
  }
  void end_capture() override { sink_ = nullptr; }
  bool capturing() const { return static_cast<bool>(sink_); }
  // What a child writes to its console.
  void output(std::string_view text) {
    for (char c : text) {
      if (screen_ != ChildScreen::Terminal && hooks.show) hooks.show(static_cast<uint8_t>(c));
      if (screen_ != ChildScreen::Console && sink_) sink_(static_cast<uint8_t>(c));
    }
  }
  // The keys typed for a child on the console so far.
  std::string keys() {
    std::string out;
    if (hooks.key)
      for (int k; (k = hooks.key()) >= 0;) out += static_cast<char>(k);
    return out;
  }

  std::vector<Request> requests;

 private:
  static Request request(Kind kind, std::string_view name, const std::vector<std::string>& args, ChildScreen screen) {
    Request r;
    r.kind = kind;
    r.name = name;
    r.args = args;
    r.screen = screen;
    return r;
  }
  int run(Request r) {
    screen_ = r.screen;
    const bool on_console = screen_ == ChildScreen::Console;
    if (hooks.port) r.port = hooks.port();
    if (!on_console) host_.release_terminal();
    int status = fallback;
    if (!children_.empty()) {
      status = children_.front()(r);
      children_.pop_front();
    }
    if (!on_console) {
      r.paused_with = pause_text_;
      r.shown_before = before_text_;
    }
    pause_text_.clear();
    before_text_.clear();
    requests.push_back(std::move(r));
    if (hooks.ended) hooks.ended();
    if (!on_console) host_.reclaim_terminal();
    screen_ = ChildScreen::Terminal;
    return status;
  }
  Host& host_;
  std::deque<Child> children_;
  OutputSink sink_;
  ChildScreen screen_ = ChildScreen::Terminal;
};

}  // namespace tw
