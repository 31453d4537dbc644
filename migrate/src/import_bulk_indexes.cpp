// Which indexes an import of a new tree sets aside, and how they come back:
// each with the statement the schema made it with, read from the schema
// itself, so the finished tree has the same text for every object.
#include "import_bulk_indexes.hpp"

#include <array>
#include <string_view>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate::detail {
namespace {

// The indexes no statement of the import pass reads, with the tables they
// serve. Those it reads stay, as do the unique ones, which hold constraints
// (and SQLite's own of UNIQUE and PRIMARY KEY, which cannot be dropped): a
// group's names by person (ix_person_name_person), the facts of an owner by
// tag when a family's fact is marked preferred (ix_fact_preferred), media
// and web links by owner. The closing phases, which delete facts and walk
// the links, run after the indexes are back.
constexpr std::array<std::string_view, 12> unread_indexes = {
    "ix_person_name_ci", "ix_person_dup",  "ix_fact_target",       "ix_fact_tag",
    "ix_rel_p1",         "ix_rel_p2",      "ix_child_child",       "ix_child_rel",
    "ix_cit_target",     "ix_note_target", "ix_change_log_entity", "ix_change_log_ts",
};

// The triggers that keep the full-text index of persons beside the table;
// with them away it is filled from the finished table instead.
constexpr std::array<std::string_view, 3> full_text_triggers = {"person_fts_ai", "person_fts_ad", "person_fts_au"};

// A tree is new for the bulk write when no table an index above serves, nor
// the persons, holds a row: every row those indexes would hold is one the
// import writes.
constexpr std::string_view tables_hold_rows =
    "SELECT EXISTS (SELECT 1 FROM person) OR EXISTS (SELECT 1 FROM person_name) OR EXISTS (SELECT 1 FROM fact) "
    "OR EXISTS (SELECT 1 FROM relationship) OR EXISTS (SELECT 1 FROM child_link) "
    "OR EXISTS (SELECT 1 FROM citation_link) OR EXISTS (SELECT 1 FROM note) OR EXISTS (SELECT 1 FROM change_log)";

template <std::size_t N>
void add_names(std::string& list, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names) {
    if (!list.empty()) list += ',';
    list += '\'';
    list += name;
    list += '\'';
  }
}

struct SchemaObject {
  std::string type;  //!< "index" or "trigger"
  std::string name;  //!< its name
  std::string sql;   //!< the statement that made it
};

}  // namespace

std::expected<BulkIndexes, std::string> BulkIndexes::set_aside(store::TreeDocument& doc, IndexBuild build) {
  BulkIndexes aside;
  if (build == IndexBuild::RowByRow) return aside;
  auto held = store::query_integer(doc, tables_hold_rows, {}, store::StatementSource::Plain);
  if (!held) return std::unexpected(held.error().text());
  if (*held != 0) return aside;
  std::string names;
  add_names(names, unread_indexes);
  add_names(names, full_text_triggers);
  auto objects = store::collect_rows<SchemaObject>(
      doc, "SELECT type, name, sql FROM sqlite_master WHERE name IN (" + names + ") ORDER BY rowid", {},
      [](const store::Row& row) -> std::expected<SchemaObject, store::StoreError> {
        QVL_TRY(type, row.get_text(0));
        QVL_TRY(name, row.get_text(1));
        QVL_TRY(sql, row.get_text(2));
        return SchemaObject{std::move(type), std::move(name), std::move(sql)};
      },
      store::StatementSource::Plain);
  if (!objects) return std::unexpected(objects.error().text());
  for (const SchemaObject& object : *objects) {
    const std::string drop =
        (object.type == "index" ? "DROP INDEX " : "DROP TRIGGER ") + store::quote_identifier(object.name);
    if (auto dropped = doc.execute_batch(drop); !dropped) return std::unexpected(dropped.error().text());
    aside.statements_.push_back(object.sql);
    if (object.type == "trigger") aside.full_text_ = true;
  }
  return aside;
}

std::expected<void, std::string> BulkIndexes::restore(store::TreeDocument& doc) {
  for (const std::string& statement : statements_)
    if (auto made = doc.execute_batch(statement); !made) return std::unexpected(made.error().text());
  statements_.clear();
  if (full_text_) {
    if (auto filled = doc.execute_batch("INSERT INTO person_fts(person_fts) VALUES('rebuild')"); !filled)
      return std::unexpected(filled.error().text());
    full_text_ = false;
  }
  return {};
}

}  // namespace qvl::migrate::detail
