// Reads and upserts of the tree's metadata rows.
#include "qvl/store/schema/metadata.hpp"

#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/db/uuid.hpp"

namespace qvl::store {

namespace {

// Stores facts about the tree as key and value rows in qvl_metadata, one row per key. Writes go
// through one upsert, so setting a key again replaces its value; reads fetch one key and separate
// a missing row from an error. The table has this name only after migration 18, so migrate must
// have run first.
constexpr std::string_view upsert_sql =
    "INSERT INTO qvl_metadata(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value=excluded.value";

[[nodiscard]] std::expected<void, StoreError> upsert(TreeDocument& doc, std::string_view key, std::string_view value) {
  const SqlParam params[] = {key, value};
  auto done = execute_cached(doc, upsert_sql, params);
  if (!done) return std::unexpected(done.error());
  return {};
}

}  // namespace

// Rows are written one by one and the first error ends the run. Calling this on a tree that has
// these rows replaces them, tree_id and created_at included.
std::expected<void, StoreError> init_metadata(TreeDocument& doc, std::string_view tree_name) {
  auto tree_id = new_uuid_v4();
  if (!tree_id) return std::unexpected(tree_id.error());
  // Taken once, so created_at and modified_at start out equal.
  const std::string now = now_timestamp();
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"format_version", "1"}, {"tree_id", *tree_id}, {"tree_name", tree_name},
      {"created_at", now},     {"modified_at", now},  {"app_version", app_version},
  };
  for (const auto& [key, value] : rows) {
    if (auto done = upsert(doc, key, value); !done) return done;
  }
  return {};
}

std::expected<void, StoreError> touch_metadata(TreeDocument& doc) {
  const std::string now = now_timestamp();
  if (auto done = upsert(doc, "modified_at", now); !done) return done;
  return stamp_app_version(doc);
}

std::expected<void, StoreError> stamp_app_version(TreeDocument& doc) { return upsert(doc, "app_version", app_version); }

std::expected<std::optional<std::string>, StoreError> read_metadata(TreeDocument& doc, std::string_view key) {
  auto stmt = doc.cached("SELECT value FROM qvl_metadata WHERE key = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = (*stmt)->bind(key); !bound) return std::unexpected(bound.error());
  auto row = (*stmt)->step();
  if (!row) return std::unexpected(row.error());
  // A missing key is a success holding nullopt; read_tree_id and read_tree_name then put their
  // fallback text in its place.
  if (!*row) return std::optional<std::string>{};
  auto value = (*stmt)->row().get_text(0);
  if (!value) return std::unexpected(value.error());
  return std::optional<std::string>(std::move(*value));
}

std::expected<std::string, StoreError> read_tree_id(TreeDocument& doc) {
  auto value = read_metadata(doc, "tree_id");
  if (!value) return std::unexpected(value.error());
  return value->value_or("unknown");
}

std::expected<std::string, StoreError> read_tree_name(TreeDocument& doc) {
  auto value = read_metadata(doc, "tree_name");
  if (!value) return std::unexpected(value.error());
  return value->value_or("Untitled Tree");
}

}  // namespace qvl::store
