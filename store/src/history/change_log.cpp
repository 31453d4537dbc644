// Record rows of the change log and the page of edit rows.
#include "qvl/store/history/change_log.hpp"

#include "qvl/json/writer.hpp"
#include "qvl/store/history/change_log_groups.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Writes change-log rows and reads back a page of those whose entity is 'edit', newest first.
// log_change either hands its row to the hold set on the document, which writes it later in a
// group, or inserts it at once. change_log_page joins each edit to its person, and write_json
// turns one entry into an object.
void log_change(TreeDocument& doc, std::string_view entity, std::int64_t entity_id, std::string_view action,
                std::string_view detail) {
  if (ChangeLogHold* hold = doc.change_log_hold()) {
    // The row takes its own copies of the texts, because the caller's views may be gone by the
    // time the held rows are written.
    hold->add({std::string(entity), entity_id, std::string(action), std::string(detail)});
    return;
  }
  const SqlParam params[] = {entity, entity_id, action, detail};
  // The log must never fail the edit it describes.
  (void)execute_cached(doc, "INSERT INTO change_log(entity, entity_id, action, detail) VALUES(?1,?2,?3,?4)", params);
}

// A row that cannot be read ends the page with an error, and the entries gathered so far are
// dropped. The numbers passed to the getters are positions in the select list, so both must change
// together.
std::expected<std::vector<ChangeLogEntry>, StoreError> change_log_page(TreeDocument& doc, std::int64_t limit,
                                                                       std::int64_t offset) {
  std::vector<ChangeLogEntry> entries;
  // The left join keeps an edit whose person row is gone. Its p.id is then null, while COALESCE
  // turns the missing name into an empty text that get_text can read.
  auto read = for_each_row(doc,
                           "SELECT c.id, c.ts, c.action, COALESCE(c.detail, ''), p.id, COALESCE(p.display_name, ''), "
                           "c.entity_id FROM change_log c LEFT JOIN person p ON p.id = c.entity_id "
                           "WHERE c.entity = 'edit' ORDER BY c.id DESC LIMIT ?1 OFFSET ?2",
                           {limit, offset}, [&](const Row& row) -> std::expected<void, StoreError> {
                             auto id = row.get_i64(0);
                             if (!id) return std::unexpected(id.error());
                             auto ts = row.get_text(1);
                             if (!ts) return std::unexpected(ts.error());
                             auto action = row.get_text(2);
                             if (!action) return std::unexpected(action.error());
                             auto label = row.get_text(3);
                             if (!label) return std::unexpected(label.error());
                             auto person_id = row.get_optional_i64(4);
                             if (!person_id) return std::unexpected(person_id.error());
                             auto person_name = row.get_text(5);
                             if (!person_name) return std::unexpected(person_name.error());
                             // This id comes from the log row and not from the joined person, so
                             // it survives the person's deletion. With entity id 42 and no person
                             // row, the name becomes "Person #42 (deleted)"; without an entity id
                             // it stays empty.
                             auto entity_id = row.get_optional_i64(6);
                             if (!entity_id) return std::unexpected(entity_id.error());
                             // A person deleted since is still named, as a
                             // record description names a missing record.
                             if (!*person_id && *entity_id)
                               *person_name = "Person #" + std::to_string(**entity_id) + " (deleted)";
                             // The values are given in the order of the fields of ChangeLogEntry,
                             // so reordering that struct would mix them up.
                             entries.push_back({*id, std::move(*ts), std::move(*action), std::move(*label), *person_id,
                                                std::move(*person_name)});
                             return {};
                           });
  if (!read) return std::unexpected(read.error());
  return entries;
}

// Two keys differ from the column names: timestamp carries ts, and label carries detail.
void write_json(json::Writer& writer, const ChangeLogEntry& entry) {
  writer.begin_object();
  writer.member("id", entry.id);
  writer.member("timestamp", entry.timestamp);
  writer.member("action", entry.action);
  writer.member("label", entry.label);
  writer.member("person_id", entry.person_id);
  writer.member("person_name", entry.person_name);
  writer.end_object();
}

}  // namespace qvl::store
