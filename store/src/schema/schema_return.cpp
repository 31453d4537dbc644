// Taking a tree of this program's own later schema back to version 20. The
// schema a file holds is compared as an inventory: every table with its
// columns (name, type, NOT NULL, default, key) and every virtual table,
// index, trigger and view with its SQL text, SQLite's own objects left out. The inventory a
// file of ours has at 21 or 22 is made afresh on a private in-memory
// database: the twenty scripts, then the later ones.
#include "qvl/store/schema/schema_return.hpp"

#include <fmt/format.h>
#include <map>
#include <string>
#include <vector>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/schema/migrations.hpp"
#include "qvl/store/people/surname_particles.hpp"

namespace qvl::store {

namespace {

// Tells whether a tree above version 20 was built by exactly the scripts kept here and, if it was,
// undoes them. return_to_schema_20 reads the highest recorded version and lets is_own_later_schema
// compare first the migration record, then the inventory; the tree is written to only after both
// agree. The undoing then runs in one transaction: drop the counter and its triggers, move the
// particles, drop their column, delete the records above 20.
constexpr std::string_view script_21 = R"sql(
ALTER TABLE person_name ADD COLUMN surname_prefix TEXT;
)sql";

// The CHECK holds the table to one row, so the updates need no WHERE. IS NOT also sees a change
// from or to NULL, where <> would yield NULL and leave the counter as it was. Trigger text is
// compared as written by the inventory, so even a changed space in a trigger here would stop
// existing files from matching.
constexpr std::string_view script_22 = R"sql(
CREATE TABLE person_name_version (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  version INTEGER NOT NULL
);
INSERT INTO person_name_version (id, version) VALUES (1, 0);
CREATE TRIGGER person_name_version_person_insert AFTER INSERT ON person BEGIN
  UPDATE person_name_version SET version = version + 1;
END;
CREATE TRIGGER person_name_version_person_delete AFTER DELETE ON person BEGIN
  UPDATE person_name_version SET version = version + 1;
END;
CREATE TRIGGER person_name_version_person_update AFTER UPDATE OF id, display_name ON person
WHEN old.id IS NOT new.id OR old.display_name IS NOT new.display_name BEGIN
  UPDATE person_name_version SET version = version + 1;
END;
CREATE TRIGGER person_name_version_name_insert AFTER INSERT ON person_name BEGIN
  UPDATE person_name_version SET version = version + 1;
END;
CREATE TRIGGER person_name_version_name_delete AFTER DELETE ON person_name BEGIN
  UPDATE person_name_version SET version = version + 1;
END;
CREATE TRIGGER person_name_version_name_update
AFTER UPDATE OF id, person_id, preferred, given, surname, surname_prefix ON person_name
WHEN old.id IS NOT new.id OR old.person_id IS NOT new.person_id OR old.preferred IS NOT new.preferred
  OR old.given IS NOT new.given OR old.surname IS NOT new.surname
  OR old.surname_prefix IS NOT new.surname_prefix BEGIN
  UPDATE person_name_version SET version = version + 1;
END;
)sql";

// The triggers hang on person and person_name, so dropping person_name_version alone would leave
// them behind, and the next write to either table would fail on the missing counter.
constexpr std::string_view drop_count = R"sql(
DROP TRIGGER person_name_version_person_insert;
DROP TRIGGER person_name_version_person_delete;
DROP TRIGGER person_name_version_person_update;
DROP TRIGGER person_name_version_name_insert;
DROP TRIGGER person_name_version_name_delete;
DROP TRIGGER person_name_version_name_update;
DROP TABLE person_name_version;
)sql";

using Inventory = std::map<std::string, std::string>;

[[nodiscard]] std::expected<std::string, StoreError> text_of(TreeDocument& doc, std::string_view sql,
                                                             Params params = {}) {
  return query_row<std::string>(
      doc, sql, params, [](const Row& row) { return row.get_text(0); }, StatementSource::Plain);
}

// Works in two passes: the first lists the objects, the second replaces each ordinary table's
// empty text with its column list. person_name_version becomes "columns person_name_version" with
// the text "id INTEGER 0 - 1|version INTEGER 1 - 0", where "-" stands for no default.
[[nodiscard]] std::expected<Inventory, StoreError> inventory_of(TreeDocument& doc) {
  std::vector<std::pair<std::string, std::string>> objects;
  // The underscore is escaped because LIKE takes a bare one for any character, which would also
  // leave out a table named, say, sqlitex.
  QVL_CHECK(for_each_row(
      doc, "SELECT type, name, COALESCE(sql, '') FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(type, row.get_text(0));
        QVL_TRY(name, row.get_text(1));
        QVL_TRY(sql, row.get_text(2));
        // A virtual table is told by its SQL: reading its columns would
        // start its module.
        const bool columns_apart = type == "table" && !sql.starts_with("CREATE VIRTUAL TABLE");
        objects.emplace_back((columns_apart ? "columns " : type + " ") + name,
                             columns_apart ? std::string() : std::move(sql));
        return {};
      },
      StatementSource::Plain));
  Inventory found;
  for (auto& [object, sql] : objects) {
    if (object.starts_with("columns ")) {
      // The prefix "columns " is eight characters long, so substr(8) is the bare table name.
      // "notnull" is quoted because it is also an SQL operator, and the order by cid makes column
      // order part of the comparison.
      QVL_TRY(columns, text_of(doc,
                               "SELECT COALESCE(group_concat(c, '|'), '') FROM (SELECT name || ' ' || type || ' ' || "
                               "\"notnull\" || ' ' || COALESCE(dflt_value, '-') || ' ' || pk AS c "
                               "FROM pragma_table_info(?1) ORDER BY cid)",
                               {object.substr(8)}));
      sql = std::move(columns);
    }
    found.emplace(object, std::move(sql));
  }
  return found;
}

// What a tree of ours holds at `version`: the scripts run on an empty
// in-memory database.
[[nodiscard]] std::expected<Inventory, StoreError> own_inventory_at(std::int64_t version) {
  QVL_TRY(doc, TreeDocument::open_raw(":memory:", OpenMode::ReadWriteCreate));
  // This table is listed in the inventory like any other, so its columns must agree with those in
  // a real file.
  QVL_CHECK(
      doc.execute_batch("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                        "applied_at TEXT NOT NULL DEFAULT (datetime('now')))"));
  for (const Migration& migration : migration_list()) QVL_CHECK(apply_migration(doc, migration));
  // The order matters: a trigger of script 22 names surname_prefix, which script 21 adds. Version
  // 21 runs the first script only.
  for (std::int64_t later = 21; later <= version; ++later) QVL_CHECK(doc.execute_batch(own_later_schema_script(later)));
  return inventory_of(doc);
}

// For version 3 this gives "1:migration_1,2:migration_2,3:migration_3", the form the query in
// is_own_later_schema builds. A gap, an extra record or another name makes the texts differ.
std::string recorded_migrations_up_to(std::int64_t version) {
  std::string out;
  for (std::int64_t v = 1; v <= version; ++v) out += fmt::format("{}{}:migration_{}", v == 1 ? "" : ",", v, v);
  return out;
}

struct ParticleRow {
  std::int64_t name_id = 0;
  std::int64_t person_id = 0;
  // How many names of the same person have a smaller id, those without a particle included: for
  // name ids 4, 7 and 9 it is 0, 1 and 2.
  std::int64_t occurrence = 0;
  std::string particle;
};

// Moves every name's particle into its person's kept details.
[[nodiscard]] std::expected<void, StoreError> move_particles(TreeDocument& doc) {
  // NULL and empty prefixes are passed over. The cast is there because a TEXT column can still
  // hold a blob, which SQLite stores unconverted.
  QVL_TRY(rows, collect_rows<ParticleRow>(
                    doc,
                    "SELECT n.id, n.person_id, (SELECT COUNT(*) FROM person_name m WHERE m.person_id = n.person_id "
                    "AND m.id < n.id), CAST(n.surname_prefix AS TEXT) FROM person_name n "
                    "WHERE n.surname_prefix IS NOT NULL AND CAST(n.surname_prefix AS TEXT) <> '' "
                    "ORDER BY n.person_id, n.id",
                    {},
                    [](const Row& row) -> std::expected<ParticleRow, StoreError> {
                      QVL_TRY(name_id, row.get_i64(0));
                      QVL_TRY(person_id, row.get_i64(1));
                      QVL_TRY(occurrence, row.get_i64(2));
                      QVL_TRY(particle, row.get_text(3));
                      return ParticleRow{name_id, person_id, occurrence, std::move(particle)};
                    },
                    StatementSource::Plain));
  for (const ParticleRow& row : rows)
    QVL_CHECK(keep_surname_particle(doc, row.person_id, row.name_id, row.occurrence, row.particle));
  return {};
}

}  // namespace

std::string_view own_later_schema_script(std::int64_t version) {
  if (version == 21) return script_21;
  if (version == 22) return script_22;
  return {};
}

// The cheap tests come first; the in-memory database is built only when the version is in range
// and the record agrees. The maps must be equal both ways, so one added index or one missing
// trigger gives false.
std::expected<bool, StoreError> is_own_later_schema(TreeDocument& doc, std::int64_t version) {
  if (version < 21 || version > last_own_later_version) return false;
  QVL_TRY(recorded, text_of(doc,
                            "SELECT COALESCE(group_concat(version || ':' || name, ','), '') FROM "
                            "(SELECT version, name FROM schema_migrations ORDER BY version)"));
  if (recorded != recorded_migrations_up_to(version)) return false;
  QVL_TRY(found, inventory_of(doc));
  QVL_TRY(ours, own_inventory_at(version));
  return found == ours;
}

// An empty migration table counts as version 0 and, like anything up to 20, is left as it is.
std::expected<void, StoreError> return_to_schema_20(TreeDocument& doc) {
  QVL_TRY(version, query_row<std::int64_t>(
                       doc, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {},
                       [](const Row& row) { return row.get_i64(0); }, StatementSource::Plain));
  if (version <= 20) return {};
  QVL_TRY(ours, is_own_later_schema(doc, version));
  if (!ours) {
    QVL_TRY(path, tree_file_path(doc));
    return std::unexpected(StoreError::message(newer_version_text(path.value_or(""), version)));
  }
  // Commit is the last step, so a failure on the way returns before anything is committed.
  QVL_TRY(transaction, Transaction::begin(doc));
  // This has to precede the column's removal: SQLite refuses to drop a column that a trigger still
  // names.
  if (version >= 22) QVL_CHECK(doc.execute_batch(drop_count));
  // The particles are read from surname_prefix, so they must be moved while the column exists.
  QVL_CHECK(move_particles(doc));
  QVL_CHECK(
      doc.execute_batch("ALTER TABLE person_name DROP COLUMN surname_prefix;"
                        "DELETE FROM schema_migrations WHERE version > 20"));
  return transaction.commit();
}

}  // namespace qvl::store
