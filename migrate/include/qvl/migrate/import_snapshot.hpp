// The photographs a merge takes of the tree before and after its import
// pass, and their comparison into the before and after rows of the merge's
// one history step: exactly the rows the merge removed, added or changed.
// Undo writes the before rows back and deletes the added ones, so the
// comparison must not miss a change: a value stored as the integer 1 and
// later as the real 1.0 counts as changed.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvl/store/db/row_snapshot.hpp"

namespace qvl::store {
class TreeDocument;
}

namespace qvl::migrate {

//! One row of a photograph: its key (the name of a `setting` row, the id of
//! any other row) and the row's JSON object in its binary CBOR form, whose
//! members stand in byte order and whose numbers keep their kind.
struct PhotographedRow {
  std::string key;    //!< the key the row is found by
  std::string bytes;  //!< the row as CBOR
};

//! The rows of one table, and where each key stands among them. The rows
//! are held encoded: a photograph of a large tree is a fraction of the size
//! of its JSON values, and rows with equal bytes are equal rows. It can be
//! moved but not copied: the index points into the rows.
struct TablePhotograph {
  TablePhotograph() = default;
  TablePhotograph(TablePhotograph&&) = default;
  TablePhotograph& operator=(TablePhotograph&&) = default;
  TablePhotograph(const TablePhotograph&) = delete;
  TablePhotograph& operator=(const TablePhotograph&) = delete;

  std::vector<PhotographedRow> rows;                        //!< in the order read
  std::unordered_map<std::string_view, std::size_t> index;  //!< key (in rows) to its position
};

//! One TablePhotograph per photographed table, always in the same order.
using TreePhotograph = std::vector<TablePhotograph>;

//! Every row of the tables a merge photographs: every table a GEDCOM import
//! can write and the other record tables of a tree, but not the history,
//! the change log, the reference counters, the metadata or the search index
//! (a table the tree lacks has no rows).
//! A failing read is answered as its display text.
[[nodiscard]] std::expected<TreePhotograph, std::string> photograph_tree(store::TreeDocument& doc);

//! Deep equality of two snapshot values: null equals null, booleans,
//! texts, arrays (in order) and objects (same members) by content; two
//! reals by their value, two integers by their value, and an integer never
//! equals a real, not even 1 and 1.0.
bool snapshot_values_equal(const nlohmann::json& a, const nlohmann::json& b);

//! The two sides of one history step.
struct StepSnapshots {
  store::RowSnapshot before = store::RowSnapshot::object();  //!< rows as they were
  store::RowSnapshot after = store::RowSnapshot::object();   //!< rows as they are now
};

//! Compares `before` with the tree as it is now, one table at a time:
//! `before` gets the earlier rows whose key is gone or whose row changed,
//! `after` the current rows whose key is new or whose row changed, each
//! under its table's name; a table without such rows is left out of that
//! side. A failing read is answered as its display text.
[[nodiscard]] std::expected<StepSnapshots, std::string> changes_since(store::TreeDocument& doc,
                                                                      const TreePhotograph& before);

}  // namespace qvl::migrate
