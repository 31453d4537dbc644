// The privatize mode's temporary objects. All SQL text built here splices
// only names read from the schema, always quoted as identifiers, and the
// fixed refusal text; nothing of the tree's data reaches it.
#include "qvl/store/people/privatize.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/people/living_test.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// Hides the details of living persons by putting temporary views named person, person_name and
// fact in front of the tables, since SQLite looks up an unqualified name in temp before main.
// Temporary triggers refuse writes to the views and to the tables behind them. apply_mode clears
// older objects, reads the setting, stores the living ids in temp tables and then creates views
// and guards from generated scripts. unprivatize finds these objects again by type and name, and
// the table privatized_living doubles as the sign that the mode is on.
constexpr std::string_view refusal_body =
    "BEGIN SELECT RAISE(ABORT, 'This tree is privatized. Turn off File \xE2\x86\x92 Privatize File to make "
    "changes.'); END;";

constexpr std::array<std::string_view, 3> operations = {"INSERT", "UPDATE", "DELETE"};

constexpr std::string_view living_ids = "(SELECT id FROM temp.privatized_living)";

struct TempObject {
  std::string type;
  std::string name;
};

[[nodiscard]] std::expected<std::vector<std::string>, StoreError> text_column(TreeDocument& doc, std::string_view sql) {
  return collect_rows<std::string>(doc, sql, {}, [](const Row& row) { return row.get_text(0); });
}

// The condition of a guard: only the front end's "ui:" settings stay
// writable, and a protected setting cannot be renamed into one.
std::string_view guard_condition(std::string_view table, std::string_view operation) {
  // Other tables get no condition, so their triggers refuse every write. INSERT has only a NEW row
  // and DELETE only an OLD one; UPDATE tests both, so renaming 'ui:zoom' to 'privatized' is
  // refused too. The trailing space separates the condition from BEGIN.
  if (table != "setting") return "";
  if (operation == "INSERT") return "WHEN NEW.name NOT LIKE 'ui:%' ";
  if (operation == "UPDATE") return "WHEN OLD.name NOT LIKE 'ui:%' OR NEW.name NOT LIKE 'ui:%' ";
  return "WHEN OLD.name NOT LIKE 'ui:%' ";
}

// The view bodies name main explicitly, because an unqualified person inside the view person would
// not mean the table. The column lists start from what the schema reports, so they are not kept by
// hand here.
[[nodiscard]] std::expected<std::string, StoreError> view_script(TreeDocument& doc) {
  QVL_TRY(person_columns, table_columns(doc, "person"));
  QVL_TRY(name_columns, table_columns(doc, "person_name"));
  std::vector<std::string> person_list;
  for (const std::string& column : person_columns) person_list.push_back(privatized_person_column(column));
  std::string script =
      fmt::format("CREATE TEMP VIEW person AS SELECT {} FROM main.person t;\n", join_texts(person_list, ", "));
  // A living person shows one name: preferred first, then primary, then the
  // lowest id.
  script += fmt::format(
      "CREATE TEMP VIEW person_name AS SELECT {} FROM main.person_name t WHERE t.person_id NOT IN {} OR t.id = "
      "(SELECT n.id FROM main.person_name n WHERE n.person_id = t.person_id ORDER BY n.preferred DESC, "
      "CASE WHEN n.kind = 'primary' THEN 0 ELSE 1 END, n.id LIMIT 1);\n",
      join_texts(collect_privatized_columns(name_columns), ", "), living_ids);
  // Of a living person's own facts only SEX stays visible. A relationship's facts vanish, whatever
  // their tag, when its id is in privatized_relationship.
  script += fmt::format(
      "CREATE TEMP VIEW fact AS SELECT t.* FROM main.fact t WHERE NOT (t.target_kind = 'person' AND t.target_id IN "
      "{} AND t.tag <> 'SEX') AND NOT (t.target_kind = 'relationship' AND t.target_id IN "
      "(SELECT id FROM temp.privatized_relationship));\n",
      living_ids);
  // SQLite would refuse writes to a plain view with a message of its own; the INSTEAD OF triggers
  // give the refusal text in its place. Three views times three operations make nine triggers.
  for (std::string_view view : {"person", "person_name", "fact"})
    for (std::string_view operation : operations)
      script += fmt::format("CREATE TEMP TRIGGER privatized_{}_{} INSTEAD OF {} ON {} {}\n", view, operation, operation,
                            view, refusal_body);
  return script;
}

// Guards the tables themselves, because a statement that names main.person goes past the views.
// The triggers live in the temp schema although they watch tables of main, so the schema of the
// tree file stays as it is.
[[nodiscard]] std::expected<std::string, StoreError> guard_script(TreeDocument& doc) {
  QVL_TRY(tables, text_column(doc,
                              "SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                              "AND sql NOT LIKE 'CREATE VIRTUAL TABLE%'"));
  // Virtual tables are read apart, since SQLite allows no triggers on them; their names are still
  // needed to recognize the tables that belong to them.
  QVL_TRY(virtual_tables,
          text_column(doc, "SELECT name FROM main.sqlite_master WHERE sql LIKE 'CREATE VIRTUAL TABLE%'"));
  std::string script;
  for (const std::string& table : tables) {
    if (table == "schema_migrations" || table == "qvl_metadata") continue;
    bool shadow = false;
    // A virtual table can keep its data in ordinary tables named after it: with a virtual table
    // notes_fts, the table notes_fts_data starts with "notes_fts_" and gets no guard.
    for (const std::string& index : virtual_tables) shadow = shadow || table.starts_with(index + "_");
    if (shadow) continue;
    for (std::string_view operation : operations)
      script += fmt::format("CREATE TEMP TRIGGER {} BEFORE {} ON main.{} {}{}\n",
                            quote_identifier(fmt::format("privatized_main_{}_{}", table, operation)), operation,
                            quote_identifier(table), guard_condition(table, operation), refusal_body);
  }
  return script;
}

[[nodiscard]] std::expected<bool, StoreError> apply_mode(TreeDocument& doc) {
  // Must come first: the CREATE statements below have no IF NOT EXISTS and would fail on objects
  // left from an earlier call.
  QVL_CHECK(unprivatize(doc));
  QVL_TRY(on, privatized_setting(doc));
  if (!on) return false;
  QVL_TRY(today, query_row<std::string>(doc, "SELECT date('now')", {}, [](const Row& row) { return row.get_text(0); }));
  QVL_TRY(living, compute_living(doc, today));
  QVL_CHECK(
      doc.execute_batch("CREATE TEMP TABLE privatized_living(id INTEGER PRIMARY KEY);\n"
                        "CREATE TEMP TABLE privatized_relationship(id INTEGER PRIMARY KEY);"));
  for (std::int64_t id : living)
    QVL_CHECK(execute_sql(doc, "INSERT INTO temp.privatized_living(id) VALUES (?1)", {id}));
  // One living partner is enough: with person 4 living and person 9 not, a relationship between 4
  // and 9 is listed.
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO temp.privatized_relationship(id) SELECT id FROM main.relationship "
                        "WHERE person1_id IN (SELECT id FROM temp.privatized_living) "
                        "OR person2_id IN (SELECT id FROM temp.privatized_living)"));
  QVL_TRY(views, view_script(doc));
  QVL_TRY(guards, guard_script(doc));
  QVL_CHECK(doc.execute_batch(views + guards));
  return true;
}

}  // namespace

// Returns true when the mode was put on and false when the setting is off. After a failure the
// caller gets the error of apply_mode, not one from the dropping.
std::expected<bool, StoreError> privatize(TreeDocument& doc) {
  auto applied = apply_mode(doc);
  // A half-built mode would report itself as on while showing living
  // details and letting writes through.
  if (!applied) (void)unprivatize(doc);
  return applied;
}

std::expected<void, StoreError> unprivatize(TreeDocument& doc) {
  // Reads only the temp schema, so the real tables person, person_name and fact cannot match. A
  // new temporary object must fit this filter, a trigger by its privatized_ prefix, a view or
  // table by being listed, or it will stay behind.
  QVL_TRY(objects, collect_rows<TempObject>(
                       doc,
                       "SELECT type, name FROM sqlite_temp_master WHERE (type = 'trigger' AND name LIKE "
                       "'privatized_%') OR (type = 'view' AND name IN ('person', 'person_name', 'fact')) OR "
                       "(type = 'table' AND name IN ('privatized_living', 'privatized_relationship'))",
                       {}, [](const Row& row) -> std::expected<TempObject, StoreError> {
                         QVL_TRY(type, row.get_text(0));
                         QVL_TRY(name, row.get_text(1));
                         return TempObject{std::move(type), std::move(name)};
                       }));
  std::string script;
  // The query sets no order, so the outer loop does: triggers go first, then the views, then the
  // tables that the views read.
  for (std::string_view type : {"trigger", "view", "table"})
    for (const TempObject& object : objects)
      if (object.type == type)
        script +=
            fmt::format("DROP {} IF EXISTS temp.{};\n", core::ascii_to_upper(type), quote_identifier(object.name));
  if (script.empty()) return {};
  return doc.execute_batch(script);
}

std::expected<void, StoreError> switch_privatized(TreeDocument& doc, bool on) {
  // The guard on setting lets only 'ui:' names through, so an active mode has to go before the row
  // 'privatized' can be written or deleted.
  QVL_CHECK(unprivatize(doc));
  if (on)
    QVL_CHECK(execute_sql(doc,
                          "INSERT INTO setting(name, value) VALUES (?1, '1') ON CONFLICT(name) DO UPDATE SET value='1'",
                          {"privatized"}));
  else
    QVL_CHECK(execute_sql(doc, "DELETE FROM setting WHERE name = ?1", {"privatized"}));
  QVL_CHECK(privatize(doc));
  return {};
}

bool is_privatized(TreeDocument& doc) {
  // Asks for the temp table and not for the setting: this tells whether the mode is in force on
  // this connection, while privatized_setting tells what is stored in the tree.
  auto found = query_first_row<std::int64_t>(
      doc, "SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = 'privatized_living'", {},
      [](const Row& row) { return row.get_i64(0); });
  return found && found->has_value();
}

std::expected<bool, StoreError> privatized_setting(TreeDocument& doc) {
  QVL_TRY(value,
          query_first_row<std::optional<std::string>>(doc, "SELECT value FROM setting WHERE name=?1", {"privatized"},
                                                      [](const Row& row) { return row.get_optional_text(0); }));
  // A missing row, a NULL value and a text other than "1" all count as off.
  return value && *value && **value == "1";
}

std::expected<std::optional<std::unordered_set<std::int64_t>>, StoreError> living_person_ids(TreeDocument& doc) {
  // nullopt means that the mode is off; an empty set means that it is on and no person is listed
  // as living.
  if (!is_privatized(doc)) return std::optional<std::unordered_set<std::int64_t>>{};
  QVL_TRY(ids, query_id_column(doc, "SELECT id FROM temp.privatized_living", {}));
  return std::optional<std::unordered_set<std::int64_t>>(std::unordered_set<std::int64_t>(ids.begin(), ids.end()));
}

std::string privatized_person_column(std::string_view column) {
  std::string quoted = quote_identifier(column);
  // For example, birth_year turns into a CASE that yields NULL for living ids, while sex is passed
  // through. The alias keeps the column's own name, so readers that look it up by name still find
  // it.
  if (column.size() >= 6 && (column.starts_with("birth_") || column.starts_with("death_")))
    return fmt::format("CASE WHEN t.id IN {} THEN NULL ELSE t.{} END AS {}", living_ids, quoted, quoted);
  return "t." + quoted;
}

}  // namespace qvl::store
