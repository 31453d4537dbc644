// Row mappers of record-shaped rows that several readers share: research
// tasks and web links.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/sqlite.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

//! One research task.
struct Task {
  std::int64_t id = 0;                  //!< row id
  std::optional<LinkTarget> target;     //!< the record it is about, when known
  std::int64_t category = 0;            //!< category code
  std::int64_t priority = 0;            //!< priority code
  std::optional<std::string> due_date;  //!< due date text
  bool complete = false;                //!< done
  std::string text;                     //!< what to do

  bool operator==(const Task&) const = default;
};

//! One web link of a record.
struct WebLink {
  std::int64_t id = 0;  //!< row id
  LinkTarget target;    //!< the record it belongs to
  std::string title;    //!< shown text
  std::string url;      //!< address

  bool operator==(const WebLink&) const = default;
};

//! Maps a row of id, target_kind, target_id, category, priority, due_date,
//! complete, text (by position). The target is present only when the id is
//! present and the kind text names a kind. A column of the wrong storage
//! class is the access layer's error.
[[nodiscard]] std::expected<Task, StoreError> task_from_row(const Row& row);

//! Writes {"id","target","category","priority","due_date","complete","text"};
//! absent values as null.
void write_json(json::Writer& writer, const Task& task);

//! Maps a row of id, target_kind, target_id, title, url (by position). A
//! kind text that names no kind fails with "unknown web link target {text}";
//! a column of the wrong storage class is the access layer's error.
[[nodiscard]] std::expected<WebLink, StoreError> map_web_link_row(const Row& row);

//! Writes {"id","target","title","url"}.
void write_json(json::Writer& writer, const WebLink& link);

}  // namespace qvl::store
