// The spelling correction. The check that the word is still in place and the
// write run under one tree lock held by the caller, so no other command can
// change the text between them. Positions are UTF-16 units because that is
// how the front end counts them; a range splitting a surrogate pair cannot
// have come from the scan of this text, so it is stale, never repaired.
#include "qvl/store/tools/spelling_correction.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/note_markup.hpp"
#include "qvl/core/utf16.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::tools {

namespace {

StoreError stale() { return StoreError::message(std::string(stale_spelling_text)); }

}  // namespace

std::expected<std::string, StoreError> apply_spelling_change(TreeDocument& doc, SpellField field, std::int64_t id,
                                                             std::uint32_t start, std::uint32_t end,
                                                             std::string_view word, std::string_view replacement) {
  const SpellFieldColumn where = spell_field_column(field);
  QVL_TRY(current, query_optional_text(doc, fmt::format("SELECT {} FROM {} WHERE id=?1", where.column, where.table),
                                       {id}, StatementSource::Plain));
  if (!current) return std::unexpected(stale());

  const std::u16string units = core::to_utf16(*current);
  if (end < start || end > units.size()) return std::unexpected(stale());
  const std::u16string_view view = units;
  const auto found = core::utf16_to_utf8_strict(view.substr(start, end - start));
  if (!found || *found != word) return std::unexpected(stale());
  const auto prefix = core::utf16_to_utf8_strict(view.substr(0, start));
  const auto suffix = core::utf16_to_utf8_strict(view.substr(end));
  if (!prefix || !suffix) return std::unexpected(stale());

  std::string text = *prefix;
  text.append(replacement);
  text.append(*suffix);
  const std::string label = fmt::format("Correct spelling of \u201C{}\u201D", word);
  QVL_CHECK(spelling_change_edit(doc, label, where.table, where.column, id, text));

  if (field != SpellField::Note && field != SpellField::RecordNote) return text;
  QVL_TRY(format, query_optional_text(doc, fmt::format("SELECT format FROM {} WHERE id=?1", where.table), {id},
                                      StatementSource::Plain));
  return core::note_masked_text(text, format.value_or(""));
}

std::expected<void, StoreError> spelling_change_edit(TreeDocument& doc, std::string_view label, std::string_view table,
                                                     std::string_view column, std::int64_t id, std::string_view text) {
  WorkspaceScope scope = [&](TreeDocument& d) { return snapshot_rows(d, table, "id=?1", {id}); };
  return run_workspace_frame(doc, label, scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_CHECK(execute_sql(d, fmt::format("UPDATE {} SET {}=?2, updated_at=datetime('now') WHERE id=?1", table, column),
                          {id, text}));
    return {};
  });
}

}  // namespace qvl::store::tools
