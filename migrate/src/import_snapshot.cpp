// Photographing the record tables and comparing two photographs row by row,
// for the one history step of a merge.
#include "qvl/migrate/import_snapshot.hpp"

#include <array>
#include <cstdint>

#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/row_list_sql.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate {
namespace {

using Json = nlohmann::json;

constexpr std::array<std::string_view, 26> tables = {"source_template",
                                                     "source_template_field",
                                                     "repository",
                                                     "master_source",
                                                     "source_template_link",
                                                     "source_template_conflict",
                                                     "source_template_legacy",
                                                     "citation",
                                                     "place",
                                                     "fact_type",
                                                     "person",
                                                     "person_name",
                                                     "relationship",
                                                     "child_link",
                                                     "fact",
                                                     "note",
                                                     "media_item",
                                                     "media_link",
                                                     "tag",
                                                     "tag_link",
                                                     "task",
                                                     "web_link",
                                                     "record_note",
                                                     "citation_link",
                                                     "historical_event",
                                                     "setting"};

// The key a row is found by in the other photograph. Any text serves as
// long as both photographs use the same.
std::string row_key(std::string_view table, const Json& row) {
  const char* member = table == "setting" ? "name" : "id";
  auto it = row.find(member);
  if (it == row.end()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The rows of "SELECT * FROM <table>"; a table this tree lacks has none.
// Any other failure is an error: a table read as empty by mistake would
// make its rows look removed, and redoing the step would delete them.
[[nodiscard]] std::expected<TablePhotograph, std::string> photograph_table(store::TreeDocument& doc,
                                                                           std::string_view table) {
  TablePhotograph photograph;
  auto present =
      store::query_integer(doc, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", {table});
  if (!present) return std::unexpected(store::format_store_error(present.error()));
  if (*present == 0) return photograph;
  auto read = store::for_each_row(
      doc, "SELECT * FROM " + store::quote_identifier(table), {},
      [&](const store::Row& statement_row) -> std::expected<void, store::StoreError> {
        store::RowObject row = store::row_object(statement_row);
        PhotographedRow& kept = photograph.rows.emplace_back(PhotographedRow{row_key(table, row), {}});
        Json::to_cbor(row, kept.bytes);
        return {};
      },
      store::StatementSource::Plain);
  if (!read) return std::unexpected(store::format_store_error(read.error()));
  // Built once the rows stand still: the index looks at their keys.
  photograph.index.reserve(photograph.rows.size());
  for (std::size_t i = 0; i < photograph.rows.size(); ++i) photograph.index.emplace(photograph.rows[i].key, i);
  return photograph;
}

Json decoded(const std::string& bytes) { return Json::from_cbor(bytes, true, false); }

// Whether `row` has a twin in `other`: a row of the same key with equal
// content. Equal bytes are equal rows (the encoding tells an integer from a
// real); only differing bytes are compared as values, where 0.0 and -0.0
// are still equal.
bool unchanged_in(const PhotographedRow& row, const TablePhotograph& other) {
  auto found = other.index.find(row.key);
  if (found == other.index.end()) return false;
  const std::string& twin = other.rows[found->second].bytes;
  return twin == row.bytes || snapshot_values_equal(decoded(row.bytes), decoded(twin));
}

// Integers of either storage (signed or unsigned) by their value.
bool integers_equal(const Json& a, const Json& b) {
  if (a.is_number_unsigned() == b.is_number_unsigned())
    return a.is_number_unsigned() ? a.get<std::uint64_t>() == b.get<std::uint64_t>()
                                  : a.get<std::int64_t>() == b.get<std::int64_t>();
  const Json& unsigned_side = a.is_number_unsigned() ? a : b;
  const Json& signed_side = a.is_number_unsigned() ? b : a;
  auto value = signed_side.get<std::int64_t>();
  return value >= 0 && static_cast<std::uint64_t>(value) == unsigned_side.get<std::uint64_t>();
}

}  // namespace

std::expected<TreePhotograph, std::string> photograph_tree(store::TreeDocument& doc) {
  TreePhotograph photograph;
  photograph.reserve(tables.size());
  for (std::string_view table : tables) {
    auto rows = photograph_table(doc, table);
    if (!rows) return std::unexpected(rows.error());
    photograph.push_back(std::move(*rows));
  }
  return photograph;
}

bool snapshot_values_equal(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() != b.is_number_float()) return false;
    return a.is_number_float() ? a.get<double>() == b.get<double>() : integers_equal(a, b);
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!snapshot_values_equal(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto twin = b.find(it.key());
      if (twin == b.end() || !snapshot_values_equal(it.value(), *twin)) return false;
    }
    return true;
  }
  return a == b;
}

std::expected<StepSnapshots, std::string> changes_since(store::TreeDocument& doc, const TreePhotograph& before) {
  StepSnapshots step;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    std::string_view table = tables[t];
    static const TablePhotograph none;
    const TablePhotograph& earlier = t < before.size() ? before[t] : none;
    auto now = photograph_table(doc, table);
    if (!now) return std::unexpected(now.error());
    Json gone = Json::array();
    for (const PhotographedRow& row : earlier.rows)
      if (!unchanged_in(row, *now)) gone.push_back(decoded(row.bytes));
    Json fresh = Json::array();
    for (const PhotographedRow& row : now->rows)
      if (!unchanged_in(row, earlier)) fresh.push_back(decoded(row.bytes));
    if (!gone.empty()) step.before[std::string(table)] = std::move(gone);
    if (!fresh.empty()) step.after[std::string(table)] = std::move(fresh);
  }
  return step;
}

}  // namespace qvl::migrate
