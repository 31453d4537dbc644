// Taking a tree of this program's own later schema back to version 20. The
// schema a file holds is compared as an inventory: every table with its
// columns (name, type, NOT NULL, default, key) and every virtual table,
// index, trigger and view with its SQL text, SQLite's own objects left out. The inventory a
// file of ours has at 21 or 22 is made afresh on a private in-memory
// database: the twenty scripts, then the later ones.
#include "qvl/store/schema/schema_return.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/schema/migrations.hpp"
#include "qvl/store/schema/setting.hpp"

namespace qvl::store {

namespace {

constexpr std::string_view script_21 = R"sql(
ALTER TABLE person_name ADD COLUMN surname_prefix TEXT;
)sql";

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

[[nodiscard]] std::expected<Inventory, StoreError> inventory_of(TreeDocument& doc) {
  std::vector<std::pair<std::string, std::string>> objects;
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
  QVL_CHECK(
      doc.execute_batch("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                        "applied_at TEXT NOT NULL DEFAULT (datetime('now')))"));
  for (const Migration& migration : migration_list()) QVL_CHECK(apply_migration(doc, migration));
  for (std::int64_t later = 21; later <= version; ++later) QVL_CHECK(doc.execute_batch(own_later_schema_script(later)));
  return inventory_of(doc);
}

std::string recorded_migrations_up_to(std::int64_t version) {
  std::string out;
  for (std::int64_t v = 1; v <= version; ++v) out += fmt::format("{}{}:migration_{}", v == 1 ? "" : ",", v, v);
  return out;
}

// The kept details' object with an SPFX line naming `particle` under the
// entry of name `name_id` (made when there is none, `occurrence` its place
// among the person's names); a line naming a particle already there wins.
void add_particle_line(nlohmann::json& details, std::int64_t name_id, std::int64_t occurrence,
                       const std::string& particle) {
  nlohmann::json& entries = details["nested_unknown"];
  if (!entries.is_array()) entries = nlohmann::json::array();
  nlohmann::json* entry = nullptr;
  for (nlohmann::json& candidate : entries)
    if (candidate.is_object() && candidate.value("tag", "") == "NAME" && candidate.contains("identity") &&
        candidate["identity"] == name_id)
      entry = &candidate;
  if (entry == nullptr) {
    entries.push_back({{"identity", name_id},
                       {"tag", "NAME"},
                       {"occurrence", occurrence},
                       {"value", nullptr},
                       {"children", nlohmann::json::array()},
                       {"nested", nlohmann::json::array()}});
    entry = &entries.back();
  }
  nlohmann::json& lines = (*entry)["children"];
  if (!lines.is_array()) lines = nlohmann::json::array();
  for (const nlohmann::json& line : lines)
    if (line.is_object() && line.value("tag", "") == "SPFX" && line.contains("value") && line["value"].is_string() &&
        !line["value"].get<std::string>().empty())
      return;
  lines.push_back(
      {{"level", 2}, {"xref", nullptr}, {"tag", "SPFX"}, {"value", particle}, {"children", nlohmann::json::array()}});
}

struct ParticleRow {
  std::int64_t name_id = 0;
  std::int64_t person_id = 0;
  std::int64_t occurrence = 0;
  std::string particle;
};

// Moves every name's particle into its person's kept details. Details that
// are not a JSON object (none of this program's writing) are left as they
// are.
[[nodiscard]] std::expected<void, StoreError> move_particles(TreeDocument& doc) {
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
  for (std::size_t first = 0; first < rows.size();) {
    const std::int64_t person_id = rows[first].person_id;
    const std::string name = fmt::format("gedcom-extra:person:{}", person_id);
    QVL_TRY(stored, query_first_row<std::optional<std::string>>(
                        doc, "SELECT value FROM setting WHERE name = ?1", {name},
                        [](const Row& row) { return row.get_optional_text(0); }, StatementSource::Plain));
    nlohmann::json details = nlohmann::json::object();
    if (stored && *stored) details = nlohmann::json::parse(**stored, nullptr, false);
    std::size_t last = first;
    while (last < rows.size() && rows[last].person_id == person_id) ++last;
    if (details.is_object()) {
      for (std::size_t k = first; k < last; ++k)
        add_particle_line(details, rows[k].name_id, rows[k].occurrence, rows[k].particle);
      QVL_CHECK(upsert_setting(doc, name, details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
    first = last;
  }
  return {};
}

}  // namespace

std::string_view own_later_schema_script(std::int64_t version) {
  if (version == 21) return script_21;
  if (version == 22) return script_22;
  return {};
}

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
  QVL_TRY(transaction, Transaction::begin(doc));
  if (version >= 22) QVL_CHECK(doc.execute_batch(drop_count));
  QVL_CHECK(move_particles(doc));
  QVL_CHECK(
      doc.execute_batch("ALTER TABLE person_name DROP COLUMN surname_prefix;"
                        "DELETE FROM schema_migrations WHERE version > 20"));
  return transaction.commit();
}

}  // namespace qvl::store
