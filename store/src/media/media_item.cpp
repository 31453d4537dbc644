// Creating media items with their first link.
#include "qvl/store/media/media_item.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/db/uuid.hpp"

namespace qvl::store {

// Stores a media row under a fresh random guid, links it to the target if one is given, logs the
// creation and returns the new row's id. A link that already exists is ignored, not an error.
std::expected<std::int64_t, StoreError> insert_media_item(TreeDocument& doc, std::string_view file_name,
                                                          const std::optional<LinkTarget>& target) {
  QVL_TRY(guid, new_uuid_v4());
  QVL_CHECK(execute_sql(doc, "INSERT INTO media_item(file_name, guid) VALUES(?1,?2)", {file_name, guid}));
  // Read before the link insert, which can replace the connection's last rowid with its own.
  std::int64_t id = doc.last_insert_rowid();
  if (target) {
    QVL_CHECK(execute_sql(doc,
                          "INSERT OR IGNORE INTO media_link(media_item_id, target_kind, target_id) "
                          "VALUES(?1,?2,?3)",
                          {id, core::target_kind_text(target->kind), target->id}));
  }
  log_change(doc, "media_item", id, "create", file_name);
  return id;
}

}  // namespace qvl::store
