/*
 * Holds the hosts to dial in a vector walked as a ring from head_. New records go to the vector's
 * end, so once the head has moved they come before the hosts already passed.
 */
#include "dial/multi_dial_list.h"

namespace tw {

bool MultiDialList::add(int index) {
  if (records_.size() >= kMaxRecords) return false;
  DialRecord r;
  r.index = static_cast<int16_t>(index);
  records_.push_back(std::move(r));
  return true;
}

// The new head is found before erasing, then its position is lowered by the records erased in
// front of it. For indexes 5, 7, 5, 9 with the head on the second 5, removing 5 leaves 7, 9 with
// the head on 9.
void MultiDialList::remove(int index) {
  if (records_.empty()) return;
  // The head stays on its record, or moves to the first one after it that stays.
  size_t new_head = 0;
  bool found = false;
  for (size_t k = 0; k < records_.size() && !found; ++k) {
    const size_t at = (head_ + k) % records_.size();
    if (records_[at].index != index) {
      new_head = at;
      found = true;
    }
  }
  size_t kept_before_head = 0;
  for (size_t k = 0; k < new_head; ++k)
    if (records_[k].index != index) ++kept_before_head;
  std::erase_if(records_, [index](const DialRecord& r) { return r.index == index; });
  head_ = found ? kept_before_head : 0;
}

void MultiDialList::clear() {
  records_.clear();
  head_ = 0;
}

bool MultiDialList::contains(int index) const {
  for (const DialRecord& r : records_)
    if (r.index == index) return true;
  return false;
}

void MultiDialList::advance() {
  if (!records_.empty()) head_ = (head_ + 1) % records_.size();
}

std::vector<DialRecord*> MultiDialList::in_order() {
  std::vector<DialRecord*> out;
  for (size_t k = 0; k < records_.size(); ++k) out.push_back(&records_[(head_ + k) % records_.size()]);
  return out;
}

}  // namespace tw
