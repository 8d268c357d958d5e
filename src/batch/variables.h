// The batch language's user variables: the local list of the running batch
// and the global list of the whole run, both in order of creation; the stack
// of saved register pairs; the text file that fread reads. Everything is
// charged to the batch heap.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_heap.h"
#include "platform/dos_files.h"

namespace tw {

class Variables {
 public:
  struct Variable {
    std::string name;
    std::string value;
  };
  using List = std::vector<Variable>;
  struct Registers {
    int32_t errorlevel;
    int32_t temp;
  };

  // Results of assign_variable and define_local.
  static constexpr int kDone = 0;
  static constexpr int kNothing = 1;    // empty name
  static constexpr int kNoMemory = 2;
  static constexpr int kDuplicate = 3;  // define_local: the name is local already

  explicit Variables(BatchHeap& heap) : heap_(heap) {}
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;
  ~Variables();

  // The value of name: a local variable first, then a global one; null when none.
  const std::string* lookup_variable(std::string_view name) const;
  // Replaces the value of an existing variable (local or global), else adds
  // a global one.
  int assign_variable(std::string_view name, std::string_view value);
  // Appends a local variable.
  int define_local(std::string_view name, std::string_view value);
  // Empties the local list.
  void free_locals();
  // Puts the current local list aside (the list becomes empty) and brings it back.
  List take_locals();
  void restore_locals(List saved);

  const List& globals() const { return globals_; }
  const List& locals() const { return locals_; }
  const std::string* global(std::string_view name) const;
  // True when the variable existed.
  bool delete_global(std::string_view name);
  void delete_all_globals();

  // The register stack; push is false when memory ran out, pop when it is empty.
  bool push(Registers r);
  bool pop(Registers& r);
  bool stack_empty() const { return stack_.empty(); }

  // The open file of fopen (null when none).
  FilePtr text_file;

 private:
  static size_t size_of(const Variable& v) { return v.name.size() + v.value.size() + 1; }
  Variable* find(List& list, std::string_view name);
  void give_all(List& list);

  BatchHeap& heap_;
  List locals_;
  List globals_;
  std::vector<Registers> stack_;
};

}  // namespace tw
