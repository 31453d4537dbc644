// The rows the export reads for many owners at once (facts, notes, kept
// details, citation and media links, names, child links), held as one flat
// list in owner order with one range per owner. Persons and couples are
// built in id order, so each owner looked up lies at or just past the one
// found before it: the look-up walks on from there through two flat lists,
// where a hash map per table sent every look-up to a node of its own
// somewhere in memory, which made the export slow down faster than the tree
// grew once the tables no longer fitted in the processor's cache. Internal
// to the export.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "qvl/json/large_pages.hpp"

namespace qvl::migrate {

//! The owner of a row: its kind (by the target-kind codes, 8 for any other
//! text) and its id.
struct OwnerKey {
  std::uint8_t kind = 0;  //!< the kind's code
  std::int64_t id = 0;    //!< the owner's id in its table
  bool operator==(const OwnerKey&) const = default;
};

//! The owner of a row from its target kind's text and id.
inline OwnerKey key_of(std::string_view kind, std::int64_t id) {
  static constexpr std::string_view kinds[] = {"person",   "relationship", "fact",       "master_source",
                                               "citation", "repository",   "media_item", "place"};
  std::uint8_t code = 0;
  while (code < std::size(kinds) && kinds[code] != kind) ++code;
  return {code, id};
}

//! The order of the lists: by kind code, then by id.
inline bool owner_before(const OwnerKey& a, const OwnerKey& b) {
  return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
}

//! Rows of many owners. They are added in the order the table gives them,
//! then `finish` groups them by owner; only then are they looked up.
template <class Row>
class OwnerLists {
 public:
  //! Room for this many rows, so that a large list is made once instead of
  //! moved at each growth, and mapped in large steps as it is filled.
  void reserve(std::size_t rows) {
    rows_.reserve(rows);
    owners_.reserve(rows);
    json::ask_for_large_pages(rows_.data(), rows_.capacity() * sizeof(Row));
    json::ask_for_large_pages(owners_.data(), owners_.capacity() * sizeof(OwnerKey));
  }

  //! A new row of `owner`, after the rows added before it; the reference
  //! holds until the next row is added.
  Row& add(const OwnerKey& owner) {
    owners_.push_back(owner);
    return rows_.emplace_back();
  }

  //! Groups the rows by owner, each owner's rows in the order they were
  //! added. A table is nearly always in owner order already (a record's
  //! rows are made together), so the rows are moved only when it is not.
  void finish() {
    if (!std::is_sorted(owners_.begin(), owners_.end(), owner_before)) {
      std::vector<std::uint32_t> order(rows_.size());
      for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::uint32_t>(k);
      std::stable_sort(order.begin(), order.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return owner_before(owners_[a], owners_[b]); });
      move_into_order(order);
      std::stable_sort(owners_.begin(), owners_.end(), owner_before);
    }
    for (std::size_t begin = 0; begin < owners_.size();) {
      std::size_t end = begin + 1;
      while (end < owners_.size() && owners_[end] == owners_[begin]) ++end;
      runs_.push_back({owners_[begin], static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), false});
      begin = end;
    }
    std::vector<OwnerKey>().swap(owners_);
  }

  //! The same, then each owner's rows put in order by `before` (rows it
  //! holds equal keep the order they were added in).
  template <class Before>
  void finish(Before before) {
    finish();
    for (const Run& run : runs_) {
      auto begin = rows_.begin() + run.begin, end = rows_.begin() + run.end;
      if (!std::is_sorted(begin, end, before)) std::stable_sort(begin, end, before);
    }
  }

  //! The rows of `owner`; none when it has none or they were taken.
  std::span<Row> of(const OwnerKey& owner) {
    Run* run = run_of(owner);
    return run && !run->taken ? rows_of(*run) : std::span<Row>{};
  }

  //! The same, and the owner's rows are taken: later look-ups find none.
  std::span<Row> take(const OwnerKey& owner) {
    Run* run = run_of(owner);
    if (!run || run->taken) return {};
    run->taken = true;
    return rows_of(*run);
  }

  //! Calls `each(owner, rows)` for every owner whose rows were not taken,
  //! in owner order.
  template <class Each>
  void each_owner(Each&& each) {
    for (const Run& run : runs_)
      if (!run.taken) each(run.owner, rows_of(run));
  }

 private:
  // One owner's rows: a range of `rows_`.
  struct Run {
    OwnerKey owner;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    bool taken = false;  // the rows went to their record
  };

  std::span<Row> rows_of(const Run& run) { return {rows_.data() + run.begin, run.end - run.begin}; }

  // Puts row order[k] at place k, one cycle of places at a time, so that
  // the rows are never held twice.
  void move_into_order(std::vector<std::uint32_t>& order) {
    for (std::size_t start = 0; start < order.size(); ++start) {
      if (order[start] == start) continue;
      Row held = std::move(rows_[start]);
      std::size_t place = start;
      while (order[place] != start) {
        const std::size_t from = order[place];
        rows_[place] = std::move(rows_[from]);
        order[place] = static_cast<std::uint32_t>(place);
        place = from;
      }
      rows_[place] = std::move(held);
      order[place] = static_cast<std::uint32_t>(place);
    }
  }

  // The owner's range, looked for from where the last look-up of its kind
  // ended, in steps that double, towards it: records look up owners of
  // several kinds in turn (a person, its facts), each kind in nearly
  // rising order.
  Run* run_of(const OwnerKey& owner) {
    std::size_t& last = last_[std::min<std::size_t>(owner.kind, std::size(last_) - 1)];
    auto before = [](const Run& run, const OwnerKey& key) { return owner_before(run.owner, key); };
    std::size_t low = 0, high = runs_.size();
    if (last < runs_.size()) {
      std::size_t step = 1;
      if (owner_before(runs_[last].owner, owner)) {
        low = last;
        while (low + step < high && owner_before(runs_[low + step].owner, owner)) {
          low += step;
          step *= 2;
        }
        high = std::min(high, low + step + 1);
      } else {
        high = last + 1;
        while (step <= high - 1 && !owner_before(runs_[high - 1 - step].owner, owner)) {
          high -= step;
          step *= 2;
        }
        low = step <= high - 1 ? high - 1 - step : 0;
      }
    }
    auto found = std::lower_bound(runs_.begin() + static_cast<std::ptrdiff_t>(low),
                                  runs_.begin() + static_cast<std::ptrdiff_t>(high), owner, before);
    const auto at = static_cast<std::size_t>(found - runs_.begin());
    last = std::min(at, runs_.empty() ? 0 : runs_.size() - 1);
    return found != runs_.end() && found->owner == owner ? &*found : nullptr;
  }

  std::vector<Row> rows_;         // by owner once finished
  std::vector<OwnerKey> owners_;  // each row's owner, until finished
  std::vector<Run> runs_;         // by owner
  std::size_t last_[9] = {};      // by kind code: where the last look-up of that kind ended
};

}  // namespace qvl::migrate
