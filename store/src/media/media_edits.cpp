// The media link and metadata edits, each scoped to exactly the rows it may
// touch so that its step holds them before and after.
#include "qvl/store/media/media_edits.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

constexpr std::string_view link_clause = "media_item_id=?1 AND target_kind=?2 AND target_id=?3";

// The one link row of an item and a record.
WorkspaceScope link_scope(const std::int64_t& media_id, const std::string_view& kind, const std::int64_t& target_id) {
  return [&](TreeDocument& d) { return snapshot_rows(d, "media_link", link_clause, {media_id, kind, target_id}); };
}

// Runs `sql` (?1 the item, ?2 the kind's text, ?3 the record) on the one
// link row as the step `label`.
std::expected<void, StoreError> edit_link_row(TreeDocument& doc, std::string_view label, std::string_view sql,
                                              std::int64_t media_id, const LinkTarget& target) {
  const std::string_view kind = core::target_kind_text(target.kind);
  return run_workspace_edit(doc, label, link_scope(media_id, kind, target.id),
                            [&](TreeDocument& d) -> std::expected<void, StoreError> {
                              QVL_TRY(changed, execute_sql(d, sql, {media_id, kind, target.id}));
                              (void)changed;  // no row changed is no step, not a failure
                              return {};
                            });
}

}  // namespace

std::expected<void, StoreError> link_media_edit(TreeDocument& doc, std::int64_t media_id, const LinkTarget& target) {
  QVL_CHECK(target_exists(doc, target));
  return edit_link_row(doc, "Link media",
                       "INSERT OR IGNORE INTO media_link(media_item_id,target_kind,target_id) VALUES(?1,?2,?3)",
                       media_id, target);
}

std::expected<void, StoreError> unlink_media_edit(TreeDocument& doc, std::string_view label, std::int64_t media_id,
                                                  const LinkTarget& target) {
  // A link of no item is no success: the caller named an item that is gone.
  QVL_CHECK(require_record(doc, "media_item", media_id, "Media"));
  return edit_link_row(doc, label, "DELETE FROM media_link WHERE media_item_id=?1 AND target_kind=?2 AND target_id=?3",
                       media_id, target);
}

std::expected<void, StoreError> media_metadata_edit(TreeDocument& doc, std::int64_t id, const MediaMetadata& metadata) {
  auto text = [](std::optional<std::string_view> value) { return value ? SqlParam(*value) : SqlParam(); };
  return run_workspace_edit(
      doc, "Edit media metadata", [&id](TreeDocument& d) { return snapshot_rows(d, "media_item", "id=?1", {id}); },
      [&](TreeDocument& d) -> std::expected<void, StoreError> {
        QVL_TRY(changed, execute_sql(d,
                                     "UPDATE media_item SET caption=?1,description=?2,date_text=?3,private=?4 "
                                     "WHERE id=?5",
                                     {text(metadata.caption), text(metadata.description), text(metadata.date_text),
                                      std::int64_t{metadata.is_private ? 1 : 0}, id}));
        (void)changed;  // an unknown id changes nothing and succeeds
        return {};
      });
}

}  // namespace qvl::store
