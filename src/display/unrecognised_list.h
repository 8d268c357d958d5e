// The list of escape sequences nobody recognised: at most ten distinct
// texts, each with a count, newest first (the pesc command prints it).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

class UnrecognisedList {
 public:
  static constexpr int kMaxEntries = 10;
  struct Entry {
    std::string text;
    int count = 0;
  };

  // A known text has its count raised; a new one goes in front while there
  // is room, and is otherwise not kept.
  void count(std::string_view text) {
    for (int i = 0; i < size_; ++i) {
      if (entries_[i].text == text) {
        ++entries_[i].count;
        return;
      }
    }
    if (size_ == kMaxEntries) return;
    for (int i = size_; i > 0; --i) entries_[i] = std::move(entries_[i - 1]);
    entries_[0] = Entry{std::string(text), 1};
    ++size_;
  }
  int size() const { return size_; }
  const Entry& operator[](int i) const { return entries_[i]; }

 private:
  std::array<Entry, kMaxEntries> entries_;
  int size_ = 0;
};

}  // namespace tw
