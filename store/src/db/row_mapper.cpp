// Row mappers of research tasks and web links.
#include "qvl/store/db/row_mapper.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store {

// Turns result rows into tasks and web links by column position, and writes both as JSON objects.
// A query feeding a mapper must select its columns in the order of the indexes read here, and the
// first column that fails to read ends the mapping with its error. The two mappers differ on an
// unknown target kind: a task is kept without its target, a web link is refused.
std::expected<Task, StoreError> task_from_row(const Row& row) {
  Task task;
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(kind_text, row.get_optional_text(1));
  QVL_TRY(target_id, row.get_optional_i64(2));
  QVL_TRY(category, row.get_i64(3));
  QVL_TRY(priority, row.get_i64(4));
  QVL_TRY(due_date, row.get_optional_text(5));
  QVL_TRY(complete, row.get_i64(6));
  QVL_TRY(text, row.get_text(7));
  task.id = id;
  // A target needs both its kind and its id; with either one NULL the task stands alone.
  if (kind_text && target_id) {
    core::TargetKind kind = core::parse_target_kind(*kind_text);
    if (kind != core::TargetKind::NoKind) task.target = LinkTarget{kind, *target_id};
  }
  task.category = category;
  task.priority = priority;
  task.due_date = std::move(due_date);
  // Any nonzero number counts as complete.
  task.complete = complete != 0;
  task.text = std::move(text);
  return task;
}

void write_json(json::Writer& writer, const Task& task) {
  writer.begin_object();
  writer.member("id", task.id);
  writer.member("target", task.target);
  writer.member("category", task.category);
  writer.member("priority", task.priority);
  writer.member("due_date", task.due_date);
  writer.member("complete", task.complete);
  writer.member("text", task.text);
  writer.end_object();
}

std::expected<WebLink, StoreError> map_web_link_row(const Row& row) {
  QVL_TRY(kind_text, row.get_text(1));
  core::TargetKind kind = core::parse_target_kind(kind_text);
  // A link has no meaning without its target, so an unknown kind fails the row before the other
  // columns are read. The error is shaped like a failed column conversion, with index 1 pointing
  // at the kind column.
  if (kind == core::TargetKind::NoKind) {
    SqlError error;
    error.kind = SqlError::Kind::FromSqlConversionFailure;
    error.index = 1;
    error.type = StorageClass::Text;
    error.message = "unknown web link target " + kind_text;
    return std::unexpected(StoreError::sql(std::move(error)));
  }
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(target_id, row.get_i64(2));
  QVL_TRY(title, row.get_text(3));
  QVL_TRY(url, row.get_text(4));
  return WebLink{id, {kind, target_id}, std::move(title), std::move(url)};
}

void write_json(json::Writer& writer, const WebLink& link) {
  writer.begin_object();
  writer.member("id", link.id);
  writer.member("target", link.target);
  writer.member("title", link.title);
  writer.member("url", link.url);
  writer.end_object();
}

}  // namespace qvl::store
