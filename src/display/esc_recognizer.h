// The recognizer as a table: the positions of all the sequence patterns
// together, after any bytes since ESC, are one of a few dozen combined
// states, so one lookup per byte gives the next state and what the walk of
// the patterns would report; and each pattern's value taking as a table of
// its own. The tables are built at compile time from the matcher itself
// (esc_recognizer.cpp), so they and the walk cannot disagree.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "display/esc_patterns.h"

namespace tw::esc {

struct Transition {
  uint8_t next = 0;  // the state after the byte
  bool alive = false;
  uint16_t complete = 0;
  uint16_t fault = 0;
};

struct Table {
  static constexpr int kMaxStates = 64;
  static constexpr int kMaxClasses = 16;
  // Bytes that every element of every pattern takes alike share a class.
  std::array<uint8_t, 256> byte_class{};
  int classes = 0;
  // State 0 is the start (every pattern at its beginning); walks[s] is the
  // patterns' positions in state s.
  std::array<Walk, kMaxStates> walks{};
  int states = 0;
  std::array<std::array<Transition, kMaxClasses>, kMaxStates> next{};
  bool closed = false;  // every state reached found room in the table
};

extern const Table kTable;

// What one byte does to the values one pattern collects.
enum class ValueOp : uint8_t { Zero, Number, Byte, Digit };
struct ValueStep {
  uint8_t next = 0;  // the pattern's state after the byte
  uint8_t ops = 0;   // how many of op apply, in order
  std::array<ValueOp, 2> op{};
};

// One pattern's own states (state 0 its start) and value steps, by the
// byte classes of the table above.
struct ValueTable {
  static constexpr int kMaxStates = 24;
  std::array<PatternState, kMaxStates> states{};
  int count = 0;
  std::array<std::array<ValueStep, Table::kMaxClasses>, kMaxStates> next{};
  bool closed = false;
};

extern const std::array<ValueTable, kPatterns> kValueTables;

// The values of the completed sequence seq of pattern i of the table, as
// take_values on the pattern gives them, by one lookup per byte.
bool take_values(int i, std::string_view seq, Values& out);

class Recognizer {
 public:
  // The patterns stepped one by one, as the table was built from: the
  // reference the differential tests run beside the table.
  bool reference_walk = false;

  Outcome feed(uint8_t c) {
    if (reference_walk) [[unlikely]]
      return walk(kCompiledPatterns, walk_, c);
    const Transition& t = kTable.next[state_][kTable.byte_class[c]];
    state_ = t.next;
    return {t.complete, t.fault, t.alive};
  }
  // How many leading bytes of a run only carry the sequence on: each keeps
  // a pattern going and completes or faults none. Those are taken (the
  // state is as if fed them one by one); the byte that would end or decide
  // something is not. The reference walk takes none.
  size_t feed_open(const uint8_t* bytes, size_t n) {
    if (reference_walk) return 0;
    size_t k = 0;
    uint8_t st = state_;
    for (; k < n; ++k) {
      const Transition& t = kTable.next[st][kTable.byte_class[bytes[k]]];
      if (t.complete != 0 || t.fault != 0 || !t.alive) break;
      st = t.next;
    }
    state_ = st;
    return k;
  }
  void reset() {
    state_ = 0;
    walk_ = Walk{};
  }

 private:
  uint8_t state_ = 0;
  Walk walk_{};
};

}  // namespace tw::esc
