/*
 * Keeps the named texts of batches in two lists, locals and globals, and a stack of saved
 * registers, with their memory charged to the batch heap. Lookup and assignment try the locals
 * first, and a name found in neither list is created as a global. Around a nested batch the
 * caller's locals are taken out with take_locals and put back with restore_locals, so each batch
 * sees only its own.
 */
#include "batch/variables.h"

namespace tw {

Variables::~Variables() {
  give_all(locals_);
  give_all(globals_);
}

Variables::Variable* Variables::find(List& list, std::string_view name) {
  for (Variable& v : list)
    if (v.name == name) return &v;
  return nullptr;
}

void Variables::give_all(List& list) {
  for (const Variable& v : list) heap_.give(size_of(v));
  list.clear();
}

const std::string* Variables::lookup_variable(std::string_view name) const {
  for (const List* list : {&locals_, &globals_})
    for (const Variable& v : *list)
      if (v.name == name) return &v.value;
  return nullptr;
}

const std::string* Variables::global(std::string_view name) const {
  for (const Variable& v : globals_)
    if (v.name == name) return &v.value;
  return nullptr;
}

int Variables::assign_variable(std::string_view name, std::string_view value) {
  if (name.empty()) return kNothing;
  Variable* v = find(locals_, name);
  if (!v) v = find(globals_, name);
  if (v) {
    if (v->value == value) return kDone;
    // Only the difference in length is charged: "ab" to "abcde" takes 3 bytes more. When that
    // fails the old value stays.
    if (value.size() > v->value.size() && !heap_.take_raw(value.size() - v->value.size()))
      return kNoMemory;
    if (value.size() < v->value.size()) heap_.give_raw(v->value.size() - value.size());
    v->value.assign(value);
    return kDone;
  }
  Variable added{std::string(name), std::string(value)};
  if (!heap_.take(size_of(added))) return kNoMemory;
  globals_.push_back(std::move(added));
  return kDone;
}

int Variables::define_local(std::string_view name, std::string_view value) {
  // Only the locals are searched, so a local may hide a global of the same name.
  if (find(locals_, name)) return kDuplicate;
  Variable added{std::string(name), std::string(value)};
  if (!heap_.take(size_of(added))) return kNoMemory;
  locals_.push_back(std::move(added));
  return kDone;
}

void Variables::free_locals() { give_all(locals_); }

// Nothing is given back to the heap here, so the list must return through restore_locals or its
// charge is never released.
Variables::List Variables::take_locals() {
  List saved = std::move(locals_);
  locals_.clear();
  return saved;
}

void Variables::restore_locals(List saved) {
  give_all(locals_);
  locals_ = std::move(saved);
}

bool Variables::delete_global(std::string_view name) {
  for (auto it = globals_.begin(); it != globals_.end(); ++it) {
    if (it->name != name) continue;
    // Given back before the erase, because the size is worked out from the entry itself.
    heap_.give(size_of(*it));
    globals_.erase(it);
    return true;
  }
  return false;
}

void Variables::delete_all_globals() { give_all(globals_); }

bool Variables::push(Registers r) {
  if (!heap_.take(sizeof(Registers))) return false;
  stack_.push_back(r);
  return true;
}

// Returns the newest entry first; on an empty stack r is left untouched.
bool Variables::pop(Registers& r) {
  if (stack_.empty()) return false;
  r = stack_.back();
  stack_.pop_back();
  heap_.give(sizeof(Registers));
  return true;
}

}  // namespace tw
