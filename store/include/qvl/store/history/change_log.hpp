// The tree's durable change log: record rows written by the store's record
// operations and edit rows written by the triggers on op_history, and the
// page of edit rows the Change Log view shows, newest first.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::store {

class TreeDocument;

//! One row of the Change Log view.
struct ChangeLogEntry {
  std::int64_t id = 0;                    //!< "id": order of writing
  std::string timestamp;                  //!< "timestamp": UTC time of writing
  std::string action;                     //!< "action": what happened
  std::string label;                      //!< "label": the detail, "" when none
  std::optional<std::int64_t> person_id;  //!< "person_id": the named person if it still exists
  std::string person_name;                //!< "person_name": that person's display name; "Person #7 (deleted)"
                                          //!< for one deleted since; "" when the entry names none
  bool operator==(const ChangeLogEntry&) const = default;
};

//! Writes one record row (entity, id, action, detail). A failure is dropped:
//! the caller goes on as if the row had been written.
void log_change(TreeDocument& doc, std::string_view entity, std::int64_t entity_id, std::string_view action,
                std::string_view detail);

//! The edit rows, newest first, `limit` rows from `offset` (used unchanged);
//! the SQLite error on failure.
[[nodiscard]] std::expected<std::vector<ChangeLogEntry>, StoreError> change_log_page(TreeDocument& doc,
                                                                                     std::int64_t limit,
                                                                                     std::int64_t offset);

//! Writes the entry as a JSON object, keys in declared order.
void write_json(json::Writer& writer, const ChangeLogEntry& entry);

}  // namespace qvl::store
