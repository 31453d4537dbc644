// A set of record ids held as one sorted list: the export adds the ids of
// a table it reads in id order, then only asks whether an id is among them,
// which a search of the flat list answers without the node per id, spread
// over memory, that a hash set looks up. Internal to the export.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qvl::migrate {

//! Ids added in any order (ascending is the usual case and costs no sort),
//! looked up once `finish` has been called.
class SortedIds {
 public:
  void reserve(std::size_t ids) { ids_.reserve(ids); }
  void add(std::int64_t id) {
    sorted_ = sorted_ && (ids_.empty() || ids_.back() < id);
    ids_.push_back(id);
  }
  void finish() {
    if (!sorted_) std::sort(ids_.begin(), ids_.end());
    sorted_ = true;
  }
  bool contains(std::int64_t id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }
  std::size_t size() const { return ids_.size(); }

 private:
  std::vector<std::int64_t> ids_;
  bool sorted_ = true;  // each id added after a smaller one
};

}  // namespace qvl::migrate
