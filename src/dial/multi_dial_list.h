// The multi-dial list: the hosts marked in the phone-book menu, a ring in the
// order they were added, with a head that the dial run takes next. Each
// record carries what a dial of its entry needs once it has been filled, and
// its own redial counters.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dial/phone_book_file.h"

namespace tw {

struct DialRecord {
  int16_t index = 0;   // the entry's index in the phone book
  uint16_t speed = 0;  // 0: not filled yet
  std::string rsmode;        // 7 characters
  std::string modem_command;  // relccmd or unrelcmd, then modemcmd: 55 characters
  std::string dial_command;   // dialcmd: 23 characters
  std::array<std::string, kEntryNumbers> numbers;
  uint16_t dial_count = 0;
  uint16_t nocarrier_count = 0;
};

class MultiDialList {
 public:
  // Far more than the 92 entries a menu shows; an entry may be added twice.
  static constexpr size_t kMaxRecords = 256;
  static constexpr size_t kRsmodeMax = 7;
  static constexpr size_t kModemCommandMax = 55;
  static constexpr size_t kDialCommandMax = 23;

  bool empty() const { return records_.empty(); }
  size_t size() const { return records_.size(); }
  // False when the list is full (the caller beeps).
  bool add(int index);
  // Every record of index goes; when the head goes, the next record is the head.
  void remove(int index);
  void clear();
  bool contains(int index) const;
  // The record the run takes next (the list must not be empty).
  DialRecord& head() { return records_[head_]; }
  // The next record becomes the head.
  void advance();
  // The records in ring order from the head.
  std::vector<DialRecord*> in_order();

 private:
  std::vector<DialRecord> records_;
  size_t head_ = 0;
};

}  // namespace tw
