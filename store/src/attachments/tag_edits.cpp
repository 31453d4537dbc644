// Tag edits. Creating looks the name up before the frame so the before
// snapshot of a new name is empty and that of an existing one equals the
// after snapshot; a link edit's scope is the one link row it may add or
// remove.
#include "qvl/store/attachments/tag_edits.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

constexpr std::string_view tag_by_name = "SELECT id FROM tag WHERE name=?1";

// Runs `sql` on the one link row of tag and target inside a frame labelled
// `label`; the parameters are ?1 tag id, ?2 kind text, ?3 target id.
[[nodiscard]] std::expected<void, StoreError> link_row_edit(TreeDocument& doc, std::string_view label,
                                                            std::string_view sql, std::int64_t tag_id,
                                                            const LinkTarget& target) {
  const std::string_view kind = core::target_kind_text(target.kind);
  const WorkspaceScope scope = [&](TreeDocument& d) {
    return snapshot_rows(d, "tag_link", "tag_id=?1 AND target_kind=?2 AND target_id=?3", {tag_id, kind, target.id});
  };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_CHECK(execute_sql(d, sql, {tag_id, kind, target.id}));
    return {};
  });
}

}  // namespace

std::expected<std::string, StoreError> checked_tag_name(std::string_view name) {
  std::string_view trimmed = core::trim_white_space(name);
  if (trimmed.empty()) return std::unexpected(StoreError::message("Tag name is required"));
  return std::string(trimmed);
}

std::expected<std::int64_t, StoreError> create_tag_edit(TreeDocument& doc, std::string_view name,
                                                        std::optional<std::int64_t> color) {
  QVL_TRY(stored_name, checked_tag_name(name));
  // A colour number holds red, green and blue in one byte each; any other
  // number is a caller's mistake, refused rather than stored as no colour.
  if (color && (*color < 0 || *color > 0xFFFFFF))
    return std::unexpected(StoreError::message("Tag color must be a whole number from 0 to 16777215."));
  QVL_TRY(existing, query_first_row<std::int64_t>(doc, tag_by_name, {stored_name},
                                                  [](const Row& row) { return row.get_i64(0); }));
  std::int64_t tag_id = existing.value_or(-1);
  const WorkspaceScope scope = [&tag_id](TreeDocument& d) { return snapshot_rows(d, "tag", "id=?1", {tag_id}); };
  return run_workspace_edit(
      doc, "Create research tag", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        QVL_CHECK(execute_sql(d, "INSERT INTO tag(name,color) VALUES(?1,?2) ON CONFLICT(name) DO NOTHING",
                              {stored_name, color}));
        QVL_TRY(id, query_integer(d, tag_by_name, {stored_name}));
        tag_id = id;
        return id;
      });
}

std::expected<void, StoreError> link_tag_edit(TreeDocument& doc, std::int64_t tag_id, const LinkTarget& target) {
  QVL_CHECK(target_exists(doc, target));
  return link_row_edit(doc, "Link research tag",
                       "INSERT OR IGNORE INTO tag_link(tag_id,target_kind,target_id) VALUES(?1,?2,?3)", tag_id, target);
}

std::expected<void, StoreError> unlink_tag_edit(TreeDocument& doc, std::int64_t tag_id, const LinkTarget& target) {
  // A missing link of an existing tag is nothing to do; a tag that is gone
  // is no success.
  QVL_CHECK(require_record(doc, "tag", tag_id, "Research tag"));
  return link_row_edit(doc, "Unlink research tag",
                       "DELETE FROM tag_link WHERE tag_id=?1 AND target_kind=?2 AND target_id=?3", tag_id, target);
}

}  // namespace qvl::store
