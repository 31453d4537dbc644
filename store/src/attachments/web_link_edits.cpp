// Web link normalisation, edits and readers. link_order is given once at
// insert (one past the record's largest) and never renumbered, so deleting
// a link leaves a gap that later links do not fill.
#include "qvl/store/attachments/web_link_edits.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// Gives web links their stored form, changes them and reads them back. An add or edit normalises
// its address before any workspace edit starts; the statement then runs inside run_workspace_edit,
// with a scope that takes in the one web_link row concerned. An update or delete that touches no
// row fails with the shared message, whereas a lookup of a missing id succeeds with an empty
// optional. Both readers build their query on the same column list and map rows with
// map_web_link_row.
constexpr std::string_view missing_link = "The web link no longer exists in this tree";
constexpr std::string_view link_columns = "SELECT id, target_kind, target_id, title, url FROM web_link ";

// Covers U+0000 to U+001F, DEL and U+0080 to U+009F, so tabs and line breaks are in it.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool starts_with_mailto(std::string_view text) {
  constexpr std::string_view prefix = "mailto:";
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Holds the id by reference: an insert passes a variable that is -1 until its row exists, and a
// scope call after that sees the new id. The variable must therefore outlive the scope; a copy
// would stay at -1.
WorkspaceScope link_scope(const std::int64_t& id) {
  return [&id](TreeDocument& d) { return snapshot_rows(d, "web_link", "id=?1", {id}); };
}

}  // namespace

bool web_address_has_space(std::string_view address) {
  for (char32_t c : core::to_utf32(address))
    if (core::is_white_space(c) || is_control(c)) return true;
  return false;
}

std::expected<std::string, StoreError> normalize_web_address(std::string_view address) {
  // Trimmed first, so that space around an address is dropped and only space within it is refused.
  std::string_view trimmed = core::trim_white_space(address);
  if (trimmed.empty()) return std::unexpected(StoreError::message("Web address is required"));
  if (web_address_has_space(trimmed))
    return std::unexpected(StoreError::message("A web address cannot contain spaces"));
  if (trimmed.find("://") != std::string_view::npos || starts_with_mailto(trimmed)) return std::string(trimmed);
  return "https://" + std::string(trimmed);
}

std::expected<std::int64_t, StoreError> web_link_edit(TreeDocument& doc, std::optional<std::int64_t> id,
                                                      std::optional<LinkTarget> target, std::string_view title,
                                                      std::string_view address) {
  QVL_TRY(url, normalize_web_address(address));
  std::string_view trimmed_title = core::trim_white_space(title);
  if (id) {
    const std::int64_t link_id = *id;
    return run_workspace_edit(
        doc, "Edit web link", link_scope(link_id), [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
          QVL_TRY(changed,
                  execute_cached(d, "UPDATE web_link SET title=?1, url=?2, updated_at=datetime('now') WHERE id=?3",
                                 Params{trimmed_title, url, link_id}.span()));
          // SQLite counts a matched row as changed even when its values stay equal, so zero means
          // that no row has this id.
          if (changed == 0) return std::unexpected(StoreError::message(std::string(missing_link)));
          return link_id;
        });
  }
  if (!target) return std::unexpected(StoreError::message("Choose the record this web link belongs to"));
  QVL_CHECK(target_exists(doc, *target));
  std::int64_t new_id = -1;
  return run_workspace_edit(
      doc, "Add web link", link_scope(new_id), [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        // MAX over no rows is NULL, which COALESCE turns to 0, so a record's first link gets 1;
        // after orders 1 and 3 the next is 4.
        QVL_CHECK(execute_cached(d,
                                 "INSERT INTO web_link(target_kind, target_id, title, url, link_order) "
                                 "VALUES(?1, ?2, ?3, ?4, (SELECT COALESCE(MAX(link_order), 0) + 1 FROM web_link "
                                 "WHERE target_kind=?1 AND target_id=?2))",
                                 Params{core::target_kind_text(target->kind), target->id, trimmed_title, url}.span()));
        // Set before the body returns, because the scope refers to this variable.
        new_id = d.last_insert_rowid();
        return new_id;
      });
}

std::expected<void, StoreError> delete_web_link_edit(TreeDocument& doc, std::int64_t id) {
  return run_workspace_edit(
      doc, "Delete web link", link_scope(id), [id](TreeDocument& d) -> std::expected<void, StoreError> {
        QVL_TRY(deleted, execute_cached(d, "DELETE FROM web_link WHERE id=?1", Params{id}.span()));
        if (deleted == 0) return std::unexpected(StoreError::message(std::string(missing_link)));
        return {};
      });
}

std::expected<std::optional<WebLink>, StoreError> web_link_by_id(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(statement, doc.cached(std::string(link_columns) + "WHERE id=?1"));
  QVL_CHECK(statement->bind(id));
  QVL_TRY(has_row, statement->step());
  if (!has_row) return std::optional<WebLink>{};
  QVL_TRY(link, map_web_link_row(statement->row()));
  return std::optional<WebLink>{std::move(link)};
}

// Ties in link_order fall back to the id, which keeps the order the same from one read to the
// next.
std::expected<std::vector<WebLink>, StoreError> web_links_of(TreeDocument& doc, const LinkTarget& target) {
  return collect_rows<WebLink>(
      doc, std::string(link_columns) + "WHERE target_kind=?1 AND target_id=?2 ORDER BY link_order, id",
      {core::target_kind_text(target.kind), target.id}, map_web_link_row);
}

}  // namespace qvl::store
