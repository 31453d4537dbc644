// The frame every workspace edit runs in: the savepoint "workspace_edit", a
// snapshot of the rows in the edit's scope before and after its body, and
// one history step of kind "workspace" with the edit's label when the two
// snapshots differ. Undo and redo replay those snapshots, so the scope must
// cover every row the body may touch.
//
// Also here: the snapshot of one table, the existence checks the edits run
// before they open the frame, and the snapshot of a record's GEDCOM extras.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! The scope of an edit: evaluated before and after the body, reading its
//! parameters anew each time. A failing read is the edit's error.
using WorkspaceScope = std::function<std::expected<nlohmann::json, StoreError>(TreeDocument&)>;

//! The body of an edit without a value of its own.
using WorkspaceBody = std::function<std::expected<void, StoreError>(TreeDocument&)>;

//! The rows of "SELECT * FROM <table> WHERE <clause>" (parameters bound as
//! ?1, ?2, …) as a snapshot with the single key `table`. A table the tree
//! lacks gives an empty list; a query that fails while it runs is the error,
//! so a step is never recorded from a short snapshot.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_rows(TreeDocument& doc, std::string_view table,
                                                                      std::string_view clause, Params params);

//! Copies each table of `part` into `into`; a table already there is
//! replaced. Both must be snapshots (JSON objects).
void merge_snapshot(nlohmann::json& into, nlohmann::json part);

//! Runs `body` in the workspace frame with the history label `label`.
//! Returns the SAVEPOINT's error before anything runs; an error of a
//! snapshot, the body, the recording or the RELEASE after rolling the edit
//! back. Equal snapshots record no step.
[[nodiscard]] std::expected<void, StoreError> run_workspace_frame(TreeDocument& doc, std::string_view label,
                                                                  const WorkspaceScope& scope,
                                                                  const WorkspaceBody& body);

//! The frame for a body that answers a value (TreeDocument& ->
//! std::expected<T, StoreError>); answers that value, or the frame's error.
template <class Body>
auto run_workspace_edit(TreeDocument& doc, std::string_view label, const WorkspaceScope& scope, Body&& body)
    -> std::invoke_result_t<Body&, TreeDocument&> {
  using Result = std::invoke_result_t<Body&, TreeDocument&>;
  using Value = typename Result::value_type;
  if constexpr (std::is_void_v<Value>) {
    return run_workspace_frame(doc, label, scope, [&](TreeDocument& d) { return body(d); });
  } else {
    std::optional<Value> value;
    auto framed = run_workspace_frame(doc, label, scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
      auto answer = body(d);
      if (!answer) return std::unexpected(std::move(answer).error());
      value = std::move(*answer);
      return {};
    });
    if (!framed) return std::unexpected(std::move(framed).error());
    return std::move(*value);
  }
}

//! Succeeds when the record `target` exists; fails with "The selected
//! record no longer exists in this tree" when it does not, or with the
//! query's SQLite error. A kind outside the eight is treated as missing.
[[nodiscard]] std::expected<void, StoreError> target_exists(TreeDocument& doc, const LinkTarget& target);

//! Succeeds when `table` (one of the store's own table names) holds a row
//! with this id; fails with "{label} no longer exists", or the SQLite error.
[[nodiscard]] std::expected<void, StoreError> require_record(TreeDocument& doc, std::string_view table, std::int64_t id,
                                                             std::string_view label);

//! The `setting` row "gedcom-extra:<kind>:<id>" of a record, as a snapshot.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_gedcom_extra(TreeDocument& doc, std::string_view kind,
                                                                              std::int64_t id);

}  // namespace qvl::store
