// The history steps of op_history, the snapshot JSON text and its decoding,
// and the restore that undo and redo replay.
#include "qvl/store/history/history.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <map>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/hex_digit.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// Keeps undo and redo steps as JSON snapshots of the rows before and after an edit, and puts rows
// back from them. record_operation adds a step, and replay picks the next one, applies the wanted
// side through apply_snapshot and flips its applied flag in the same transaction. Deletions walk
// this table list from front to back and insertions from back to front, so a table must stand
// before the tables its rows refer to, as child_link stands before relationship and person. Tables
// not listed here are not restored.
constexpr std::array<std::string_view, 27> restore_tables = {"setting",
                                                             "historical_event",
                                                             "citation_link",
                                                             "record_note",
                                                             "web_link",
                                                             "task",
                                                             "tag_link",
                                                             "tag",
                                                             "media_link",
                                                             "media_item",
                                                             "note",
                                                             "fact",
                                                             "child_link",
                                                             "relationship",
                                                             "person_name",
                                                             "person",
                                                             "fact_type",
                                                             "place",
                                                             "citation",
                                                             "source_template_legacy",
                                                             "source_template_conflict",
                                                             "source_template_link",
                                                             "templated_citation",
                                                             "master_source",
                                                             "repository",
                                                             "source_template_field",
                                                             "source_template"};

// JSON has no type for bytes, so a binary value travels as a string with this prefix and hex
// digits after it: "__blob_hex__0aff" stands for the bytes 10 and 255.
constexpr std::string_view blob_marker = "__blob_hex__";

// Gives the column that identifies a row. Deleting, upserting and re-reading all depend on it, so
// a table with another key needs a case here.
std::string_view key_of(std::string_view table) { return table == "setting" ? "name" : "id"; }

// The bytes of a string in the binary form, or nothing when it is not one.
std::optional<Blob> decode_blob(const std::string& text) {
  // A missing prefix, an odd number of digits or a character that is not hex all give nothing, and
  // the caller then keeps the string as text. The prefix alone is valid and gives an empty blob.
  if (text.size() < blob_marker.size() || text.compare(0, blob_marker.size(), blob_marker) != 0) return std::nullopt;
  std::size_t digits = text.size() - blob_marker.size();
  if (digits % 2 != 0) return std::nullopt;
  Blob bytes;
  bytes.reserve(digits / 2);
  for (std::size_t i = blob_marker.size(); i < text.size(); i += 2) {
    int high = core::hex_digit_value(text[i]);
    int low = core::hex_digit_value(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Each pair of digits makes one byte: "4f" gives 4 * 16 + 15 = 79.
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

// Text and blob parameters are views into the given value, which must therefore stay alive and
// unchanged until the statement has run.
SqlParam as_param(const SqlValue& value) {
  struct Visit {
    SqlParam operator()(std::monostate) const { return {}; }
    SqlParam operator()(std::int64_t v) const { return v; }
    SqlParam operator()(double v) const { return v; }
    SqlParam operator()(const std::string& v) const { return std::string_view(v); }
    SqlParam operator()(const Blob& v) const { return std::span<const std::uint8_t>(v); }
  };
  return std::visit(Visit{}, value);
}

// Reports an unexpected row count in the form of an SQLite failure, so callers handle it like
// other SQL errors.
StoreError changed_rows_error(std::int64_t count) {
  SqlError error;
  error.kind = SqlError::Kind::SqliteFailure;
  error.code = SQLITE_MISMATCH;
  error.message = fmt::format("Query changed {} rows", count);
  error.has_message = true;
  return StoreError::sql(std::move(error));
}

// The columns of a restorable table, each with whether a binary value may
// live in it (declared BLOB or without a type). They are read from a kept
// statement over the table instead of the table_info pragma, which compiles
// a statement of its own at every call; stepping it first re-reads the
// schema when it changed since the statement was compiled.
[[nodiscard]] std::expected<std::map<std::string, bool, std::less<>>, StoreError> column_kinds(TreeDocument& doc,
                                                                                               std::string_view table) {
  std::map<std::string, bool, std::less<>> out;
  // A table this tree lacks has no columns, as the pragma would say.
  auto statement = doc.cached("SELECT * FROM main." + quote_identifier(table) + " LIMIT 0");
  // The empty map is not an error yet. If the snapshot has rows for such a table, insert_row
  // rejects their first column as unknown.
  if (!statement) return out;
  QVL_CHECK(statement->get().step());
  sqlite3_stmt* raw = statement->get().row().raw();
  for (int i = 0; i < statement->get().column_count(); ++i) {
    const char* name = sqlite3_column_name(raw, i);
    const char* type = sqlite3_column_decltype(raw, i);
    // SQLite returns a null type for a column declared without one. It becomes an empty text here,
    // which the test below counts as able to hold binary values.
    std::string upper = type != nullptr ? type : "";
    // toupper is undefined for negative values, so each char goes through unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool binary = upper.empty() || upper.find("BLOB") != std::string::npos;
    out.emplace(name != nullptr ? name : "", binary);
  }
  return out;
}

// A null result means that the snapshot does not name the table, which apply_snapshot tells apart
// from a table with an empty list. The pointer leads into the snapshot and is valid only while
// that is unchanged.
const nlohmann::json* table_rows(const RowSnapshot& snapshot, std::string_view table) {
  if (!snapshot.is_object()) return nullptr;
  auto it = snapshot.find(table);
  if (it == snapshot.end()) return nullptr;
  return &*it;
}

// The rows of a table member; a member that is not an array holds none.
const nlohmann::json& rows_or_empty(const nlohmann::json* rows) {
  // The static array lets the function return a reference even when there are no rows to refer to.
  static const nlohmann::json empty = nlohmann::json::array();
  return rows && rows->is_array() ? *rows : empty;
}

// Deletes the rows that other names and target does not. With ids 1 and 2 in target and 2 and 3 in
// other, only row 3 goes. Rows in neither snapshot are left alone.
[[nodiscard]] std::expected<void, StoreError> delete_pass(TreeDocument& doc, std::string_view table,
                                                          const nlohmann::json& target, const nlohmann::json& other) {
  if (table == "setting") {
    std::set<std::string> keep;
    for (const auto& row : target)
      if (row.is_object())
        if (auto it = row.find("name"); it != row.end() && it->is_string()) keep.insert(it->get<std::string>());
    // The names are bound as one JSON array that json_each unfolds, so the statement text stays
    // the same for any number of rows and no limit on parameters applies.
    nlohmann::json names = nlohmann::json::array();
    for (const auto& row : other)
      if (row.is_object())
        if (auto it = row.find("name"); it != row.end() && it->is_string() && !keep.contains(it->get<std::string>()))
          names.push_back(*it);
    // With the replace handler, invalid UTF-8 is substituted; the default handler would throw.
    std::string list = names.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    QVL_CHECK(execute_sql(doc, "DELETE FROM setting WHERE name IN (SELECT value FROM json_each(?1))", {list}));
    return {};
  }
  std::set<std::int64_t> keep;
  for (const auto& row : target)
    if (auto id = json_row_id(row)) keep.insert(*id);
  std::set<std::int64_t> gone;
  // Rows from which json_row_id gets no id are passed over, and the set removes repeated ids.
  for (const auto& row : other)
    if (auto id = json_row_id(row); id && !keep.contains(*id)) gone.insert(*id);
  if (gone.empty()) return {};
  std::string list = nlohmann::json(std::vector<std::int64_t>(gone.begin(), gone.end())).dump();
  std::string sql = "DELETE FROM " + quote_identifier(table) + " WHERE id IN (SELECT value FROM json_each(?1))";
  const SqlParam params[] = {SqlParam(list)};
  QVL_CHECK(execute_cached(doc, sql, params));
  return {};
}

// Writes one snapshot row, whether or not a row with its key exists. The upsert changes an
// existing row in place, where INSERT OR REPLACE would delete it first and could set off
// foreign-key actions. Columns that the snapshot row lacks keep their value in an existing row.
[[nodiscard]] std::expected<void, StoreError> insert_row(TreeDocument& doc, std::string_view table,
                                                         const std::map<std::string, bool, std::less<>>& known,
                                                         const nlohmann::json& row) {
  std::vector<std::string> columns;
  std::vector<bool> binary;
  // nlohmann::json iterates an object in sorted key order, so rows with the same columns give the
  // same statement text, and the cached statement can be used again.
  for (const auto& [name, value] : row.items()) {
    auto it = known.find(name);
    if (it == known.end())
      return std::unexpected(StoreError::message(fmt::format("table {} has no column named {}", table, name)));
    columns.push_back(name);
    binary.push_back(it->second);
  }
  std::string_view key = key_of(table);
  std::vector<std::string> quoted = bracket_column_names(columns);
  // The key is left out of the SET list because it is what the conflict was found on. For the
  // others, "excluded." names the value that the insert tried to write.
  std::vector<std::string> updates;
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] != key) updates.push_back(quoted[i] + "=excluded." + quoted[i]);
  std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", quote_identifier(table), join_texts(quoted, ", "),
                                join_texts(sql_placeholders(1, static_cast<int>(columns.size())), ", "));
  // A row made of the key alone leaves nothing to set, and DO UPDATE with an empty SET list would
  // be a syntax error.
  if (updates.empty())
    sql += fmt::format(" ON CONFLICT({}) DO NOTHING", key);
  else
    sql += fmt::format(" ON CONFLICT({}) DO UPDATE SET {}", key, join_texts(updates, ", "));
  // This vector owns the texts and blobs that the parameters below only view, so it must outlive
  // the execute call.
  std::vector<SqlValue> values = json_row_to_sql_values(columns, row, binary);
  std::vector<SqlParam> params;
  params.reserve(values.size());
  for (const SqlValue& value : values) params.push_back(as_param(value));
  // One text per table and column set: kept compiled across undo and redo.
  QVL_TRY(changed, execute_cached(doc, sql, params));
  // Each row is expected to change exactly one row. Any other count becomes an error, which makes
  // replay return before its commit.
  if (changed != 1) return std::unexpected(changed_rows_error(changed));
  return {};
}

// One op_history row, copied out in full so that the select is finished before the restore starts
// changing tables.
struct StepRow {
  std::int64_t seq = 0;
  std::string kind;
  std::string label;
  std::string affected;
  std::string before;
  std::string after;
};

// Carries out one undo or redo step and returns its description. The two directions differ in the
// step they choose, in which snapshot is the target and in the flag they leave behind.
[[nodiscard]] std::expected<std::optional<OpInfo>, StoreError> replay(TreeDocument& doc, bool undo) {
  // Undo takes the newest applied step and redo the oldest undone one. With steps 1 to 3 and step
  // 3 undone, undo takes 2 and redo takes 3.
  std::string_view select = undo ? "SELECT seq, kind, label, affected, before_json, after_json FROM op_history "
                                   "WHERE applied = 1 ORDER BY seq DESC LIMIT 1"
                                 : "SELECT seq, kind, label, affected, before_json, after_json FROM op_history "
                                   "WHERE applied = 0 ORDER BY seq ASC LIMIT 1";
  QVL_TRY(step, query_first_row<StepRow>(doc, select, {}, [](const Row& row) -> std::expected<StepRow, StoreError> {
            StepRow out;
            QVL_TRY(seq, row.get_i64(0));
            QVL_TRY(kind, row.get_text(1));
            QVL_TRY(label, row.get_text(2));
            QVL_TRY(affected, row.get_text(3));
            QVL_TRY(before, row.get_text(4));
            QVL_TRY(after, row.get_text(5));
            return StepRow{
                seq, std::move(kind), std::move(label), std::move(affected), std::move(before), std::move(after)};
          }));
  // Having nothing to undo or redo is a normal result, an empty optional and not an error.
  if (!step) return std::optional<OpInfo>{};
  RowSnapshot before = parse_snapshot(step->before);
  RowSnapshot after = parse_snapshot(step->after);
  // The restored rows and the applied flag are committed together, so the history cannot claim a
  // step that the tables do not show. An error in between returns before the commit.
  QVL_TRY(transaction, Transaction::begin(doc));
  // The first snapshot is the state to reach and the second the state to leave, so redo swaps
  // them.
  QVL_CHECK(undo ? apply_snapshot(doc, before, after) : apply_snapshot(doc, after, before));
  // The step is marked and not deleted, which keeps it available for the opposite direction.
  QVL_CHECK(execute_sql(
      doc,
      undo ? "UPDATE op_history SET applied = 0 WHERE seq = ?1" : "UPDATE op_history SET applied = 1 WHERE seq = ?1",
      {step->seq}));
  QVL_CHECK(transaction.commit());
  return OpInfo{std::move(step->kind), std::move(step->label), parse_affected_ids(step->affected)};
}

}  // namespace

std::span<const std::string_view> restore_order() { return restore_tables; }

// Writes compact text, and substitutes invalid UTF-8 so that a damaged string in a row does not
// throw.
std::string snapshot_text(const RowSnapshot& snapshot) {
  return snapshot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Parsing runs with exceptions turned off, so malformed text gives a discarded value. That is not
// an object, and the result is then an empty snapshot. Members that are not arrays are dropped, so
// in a parsed snapshot every table holds an array.
RowSnapshot parse_snapshot(std::string_view text) {
  RowSnapshot parsed = nlohmann::json::parse(text, nullptr, false);
  RowSnapshot out = RowSnapshot::object();
  if (!parsed.is_object()) return out;
  for (auto& [table, rows] : parsed.items())
    if (rows.is_array()) out[table] = std::move(rows);
  return out;
}

// All or nothing: if one element is not usable as an id, the whole list comes back empty and not
// shortened.
std::vector<std::int64_t> parse_affected_ids(std::string_view text) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return {};
  std::vector<std::int64_t> ids;
  for (const auto& value : parsed) {
    // The value is wrapped as a small row so that json_row_id applies the same rule to it as to
    // the ids in snapshots.
    auto id = json_row_id(nlohmann::json{{"id", value}});
    if (!id) return {};
    ids.push_back(*id);
  }
  return ids;
}

// Maps a JSON value to what SQLite can store. Booleans become 1 or 0, and arrays and objects fall
// to the default case and are stored as their JSON text.
SqlValue json_to_sql_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return std::monostate{};
    case nlohmann::json::value_t::boolean: return std::int64_t{value.get<bool>() ? 1 : 0};
    case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>();
    // The parser gives whole numbers without a minus sign this type, so ordinary ids pass through
    // here. Up to 9223372036854775807 they stay integers; anything larger does not fit SQLite's
    // signed 64 bits and becomes a double, which may lose the last digits.
    case nlohmann::json::value_t::number_unsigned: {
      auto unsigned_value = value.get<std::uint64_t>();
      if (unsigned_value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(unsigned_value);
      return static_cast<double>(unsigned_value);
    }
    case nlohmann::json::value_t::number_float: return value.get<double>();
    case nlohmann::json::value_t::string: return value.get<std::string>();
    default: return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

// The result has one value for each entry of columns, in the same order, because insert_row binds
// by position.
std::vector<SqlValue> json_row_to_sql_values(const std::vector<std::string>& columns, const nlohmann::json& row,
                                             const std::vector<bool>& blob_columns) {
  std::vector<SqlValue> values;
  values.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    auto it = row.is_object() ? row.find(columns[i]) : row.end();
    if (!row.is_object() || it == row.end()) {
      // A column missing from the row still takes a place, as null, or the values after it would
      // shift to the wrong columns.
      values.emplace_back(std::monostate{});
      continue;
    }
    // Only columns that may hold binary are decoded, so a text that happens to start with the
    // marker is left as it is in a text column. Positions beyond the end of blob_columns count as
    // not binary.
    if (it->is_string() && i < blob_columns.size() && blob_columns[i]) {
      if (auto bytes = decode_blob(it->get_ref<const std::string&>())) {
        values.emplace_back(std::move(*bytes));
        continue;
      }
    }
    values.push_back(json_to_sql_value(*it));
  }
  return values;
}

// Brings the listed tables from the state in other to the state in target. It opens no transaction
// of its own, so a caller that wants all or nothing must hold one, as replay does.
std::expected<void, StoreError> apply_snapshot(TreeDocument& doc, const RowSnapshot& target, const RowSnapshot& other) {
  // All deletions run before the first insertion, so a row that goes away cannot clash over a
  // unique value with one that comes back.
  for (std::string_view table : restore_tables) {
    const nlohmann::json* target_rows = table_rows(target, table);
    const nlohmann::json* other_rows = table_rows(other, table);
    // A table that neither snapshot names was not part of the step and costs no statement.
    if (!target_rows && !other_rows) continue;
    QVL_CHECK(delete_pass(doc, table, rows_or_empty(target_rows), rows_or_empty(other_rows)));
  }
  if (!target.is_object() || target.empty()) return {};
  // The reverse order puts back the rows that others refer to first: person before relationship,
  // and relationship before child_link.
  for (auto table = restore_tables.rbegin(); table != restore_tables.rend(); ++table) {
    const nlohmann::json& rows = rows_or_empty(table_rows(target, *table));
    if (rows.empty()) continue;
    // The columns are looked up once per table and then used for all of its rows.
    QVL_TRY(known, column_kinds(doc, *table));
    for (const auto& row : rows) {
      if (!row.is_object() || row.empty()) continue;
      QVL_CHECK(insert_row(doc, *table, known, row));
    }
  }
  return {};
}

// Reads the present state of the rows that a snapshot names. The result keeps the same tables, and
// a row that no longer exists is simply absent from its table's list, so a table can end up with
// an empty array.
std::expected<RowSnapshot, StoreError> reread_snapshot(TreeDocument& doc, const RowSnapshot& snapshot) {
  RowSnapshot out = RowSnapshot::object();
  if (!snapshot.is_object()) return out;
  for (const auto& [table, rows] : snapshot.items()) {
    std::string_view key = key_of(table);
    std::vector<nlohmann::json> keys;
    if (rows.is_array())
      for (const auto& row : rows)
        if (row.is_object())
          if (auto it = row.find(key); it != row.end()) keys.push_back(*it);
    // std::unique only removes neighbours that are equal, so the keys have to be sorted first.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::string list = nlohmann::json(keys).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string clause = std::string(key) + " IN (SELECT value FROM json_each(?1))";
    QVL_TRY(found, rows_as_json(doc, table, clause, {list}));
    out[table] = nlohmann::json(std::move(found));
  }
  return out;
}

// Adds one finished edit to the history as an applied step. Its three statements run in whatever
// transaction the caller holds, as it begins none.
std::expected<void, StoreError> record_operation(TreeDocument& doc, std::string_view kind, std::string_view label,
                                                 std::span<const std::int64_t> affected, const RowSnapshot& before,
                                                 const RowSnapshot& after) {
  std::string ids = nlohmann::json(std::vector<std::int64_t>(affected.begin(), affected.end())).dump();
  std::string before_text = snapshot_text(before);
  std::string after_text = snapshot_text(after);
  // Undone steps describe a state that the new edit has left behind, so they can no longer be
  // redone and are removed before the insert.
  QVL_CHECK(execute_sql(doc, "DELETE FROM op_history WHERE applied = 0", {}));
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO op_history (kind, label, affected, before_json, after_json, applied) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, 1)",
                        {kind, label, ids, before_text, after_text}));
  // Trims by sequence number and not by counting. If the limit were 100 and the newest step 250,
  // steps up to 150 would go and 151 to 250 would stay.
  QVL_CHECK(execute_sql(doc, "DELETE FROM op_history WHERE seq <= (SELECT MAX(seq) FROM op_history) - ?1",
                        {history_step_limit}));
  return {};
}

std::expected<std::optional<OpInfo>, StoreError> undo_step(TreeDocument& doc) { return replay(doc, true); }

std::expected<std::optional<OpInfo>, StoreError> redo_step(TreeDocument& doc) { return replay(doc, false); }

// The first number is how many steps can be undone, the second how many can be redone. Both are
// plain integers, so swapping them would go unnoticed by the compiler.
std::expected<std::pair<std::int64_t, std::int64_t>, StoreError> history_step_counts(TreeDocument& doc) {
  QVL_TRY(applied, query_integer(doc, "SELECT COUNT(*) FROM op_history WHERE applied = 1", {}));
  QVL_TRY(undone, query_integer(doc, "SELECT COUNT(*) FROM op_history WHERE applied = 0", {}));
  return std::pair{applied, undone};
}

}  // namespace qvl::store
