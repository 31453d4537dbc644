// Seeding of the built-in fact types and citation templates, run after every
// migration pass. Each statement commits on its own; what was seeded before a
// failure stays and the rest is tried again on the next open.
#include "qvl/store/schema/seeds.hpp"

#include "qvl/core/fact_types.hpp"
#include "qvl/core/source_template_catalog.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Fills the fact type and citation template tables from the built-in lists in core, adding what is
// absent and leaving rows already there as they are. Fact types leave that to INSERT OR IGNORE,
// which passes over a row that clashes with a stored one. Templates are looked up by their text id
// first, because each also has field rows that hang on the integer id of its own row. The first
// error ends either pass and is handed to the caller.
std::expected<void, StoreError> seed_fact_types(TreeDocument& doc) {
  constexpr std::string_view sql =
      "INSERT OR IGNORE INTO fact_type (tag, name, class, category, sentence_format, custom) "
      "VALUES (?1, ?2, ?3, ?4, ?5, 0)";
  for (const core::BuiltinFactType& type : core::fact_type_table()) {
    const SqlParam params[] = {type.tag, type.name, core::fact_class_text(type.fact_class), type.category,
                               type.sentence_format};
    if (auto done = execute_cached(doc, sql, params); !done) return std::unexpected(done.error());
  }
  return {};
}

namespace {

// Keeps two outcomes apart: an empty optional means no template has this text id, an error means
// the query itself failed.
[[nodiscard]] std::expected<std::optional<std::int64_t>, StoreError> template_row_id(TreeDocument& doc,
                                                                                     std::string_view text_id) {
  auto stmt = doc.cached("SELECT id FROM source_template WHERE template_id = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = (*stmt)->bind(text_id); !bound) return std::unexpected(bound.error());
  auto row = (*stmt)->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::int64_t>{};
  auto id = (*stmt)->row().get_i64(0);
  if (!id) return std::unexpected(id.error());
  return std::optional<std::int64_t>(*id);
}

// Writes the template row first, since its integer id is the owner stored in every field row.
[[nodiscard]] std::expected<void, StoreError> insert_template(TreeDocument& doc,
                                                              const core::SourceTemplate& source_template) {
  const SqlParam row_params[] = {source_template.id, source_template.name, source_template.category,
                                 source_template.bibliography_format, source_template.short_format};
  // On a clash the row is updated in place and keeps its integer id, where a REPLACE would delete
  // it and insert a new one.
  auto inserted = execute_cached(
      doc,
      "INSERT INTO source_template (template_id, name, category, bibliography_format, short_format, is_builtin, "
      "field_definitions) VALUES (?1, ?2, ?3, ?4, ?5, 1, '[]') "
      "ON CONFLICT(template_id) DO UPDATE SET name=?2, category=?3, bibliography_format=?4, short_format=?5, "
      "updated_at=datetime('now')",
      row_params);
  if (!inserted) return std::unexpected(inserted.error());
  // The id is looked up by text id because SQLite's last insert rowid is not set when the upsert
  // takes its update branch.
  auto row_id = template_row_id(doc, source_template.id);
  if (!row_id) return std::unexpected(row_id.error());
  if (!*row_id) return std::unexpected(StoreError::no_rows());
  const SqlParam owner[] = {**row_id};
  // An updated template may have fields from before; they are cleared so that the list below
  // replaces them instead of adding to them.
  if (auto cleared = execute_cached(doc, "DELETE FROM source_template_field WHERE template_id = ?1", owner); !cleared) {
    return std::unexpected(cleared.error());
  }
  // Fields are numbered from 0 in list order, so three fields get sort_order 0, 1 and 2.
  std::int64_t position = 0;
  for (const core::TemplateField& field : source_template.fields) {
    const SqlParam params[] = {**row_id,       field.key,  field.label, core::field_type_name(field.field_type),
                               field.required, position++, field.hint,  field.citation_specific};
    auto done = execute_cached(doc,
                               "INSERT INTO source_template_field (template_id, field_key, label, field_type, "
                               "required, sort_order, hint, citation_specific) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                               params);
    if (!done) return std::unexpected(done.error());
  }
  return {};
}

}  // namespace

std::expected<void, StoreError> seed_source_templates(TreeDocument& doc) {
  for (const core::SourceTemplate& source_template : core::builtin_source_templates()) {
    auto stmt = doc.cached("SELECT EXISTS(SELECT 1 FROM source_template WHERE template_id=?1)");
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = (*stmt)->bind(source_template.id); !bound) return std::unexpected(bound.error());
    auto row = (*stmt)->step();
    if (!row) return std::unexpected(row.error());
    // SELECT EXISTS yields one row holding 0 or 1 whether or not the template is there, so no row
    // at all is an error and not an absent template.
    if (!*row) return std::unexpected(StoreError::no_rows());
    auto exists = (*stmt)->row().get_bool(0);
    if (!exists) return std::unexpected(exists.error());
    // A stored template is not compared with the built-in one; its texts and fields stay as they
    // are.
    if (*exists) continue;
    if (auto done = insert_template(doc, source_template); !done) return done;
  }
  return {};
}

}  // namespace qvl::store
