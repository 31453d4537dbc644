// The fact-type tools. Checks run before any edit opens its savepoint, in
// the order the user should learn of them: the name, the class, the
// uniqueness of the name, then the rules of the stored type. Names are
// unique without regard to ASCII case only (COLLATE NOCASE), as the tags
// the import adds rely on.
#include "qvl/store/tools/fact_type_tools.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/facts/custom_fact_type.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::tools {

namespace {

// Shared by save and delete, for a tag that no longer has a row.
constexpr std::string_view no_such_type = "That fact type no longer exists";

// The stored facts of a type that the save and delete checks read.
struct StoredType {
  std::int64_t id = 0;
  std::string name;
  // Filled by read_type_for_edit only; after read_type_for_delete it is empty.
  std::string fact_class;
  bool custom = false;
  // The number of facts that carry this type's tag. Above zero it blocks deletion and the change
  // between individual and shared.
  std::int64_t usage = 0;
};

// Goes by the prefix alone: a class that does not start with "person" counts as shared.
bool is_individual_class(std::string_view fact_class) { return fact_class.starts_with("person"); }

// Reads the one row that an edit touches. An id without a row is allowed, and the insert and
// delete edits rely on that.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_type(TreeDocument& doc, std::int64_t id) {
  return snapshot_rows(doc, "fact_type", "id=?1", {id});
}

// An unknown tag gives an empty optional and not an error, so the caller can choose the message.
[[nodiscard]] std::expected<std::optional<StoredType>, StoreError> read_type_for_edit(TreeDocument& doc,
                                                                                      std::string_view tag) {
  return query_first_row<StoredType>(doc,
                                     "SELECT id, name, class, custom, (SELECT COUNT(*) FROM fact f WHERE f.tag=t.tag)\n"
                                     "FROM fact_type t WHERE tag=?1",
                                     {tag}, [](const Row& row) -> std::expected<StoredType, StoreError> {
                                       StoredType out;
                                       QVL_TRY(id, row.get_i64(0));
                                       QVL_TRY(name, row.get_text(1));
                                       QVL_TRY(fact_class, row.get_text(2));
                                       QVL_TRY(custom, row.get_bool(3));
                                       QVL_TRY(usage, row.get_i64(4));
                                       out.id = id;
                                       out.name = std::move(name);
                                       out.fact_class = std::move(fact_class);
                                       out.custom = custom;
                                       out.usage = usage;
                                       return out;
                                     });
}

// Leaves the class out, since the delete checks do not look at it. The column numbers therefore
// differ from those in read_type_for_edit.
[[nodiscard]] std::expected<std::optional<StoredType>, StoreError> read_type_for_delete(TreeDocument& doc,
                                                                                        std::string_view tag) {
  return query_first_row<StoredType>(
      doc, "SELECT id, name, custom, (SELECT COUNT(*) FROM fact f WHERE f.tag=t.tag) FROM fact_type t WHERE tag=?1",
      {tag}, [](const Row& row) -> std::expected<StoredType, StoreError> {
        StoredType out;
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(name, row.get_text(1));
        QVL_TRY(custom, row.get_bool(2));
        QVL_TRY(usage, row.get_i64(3));
        out.id = id;
        out.name = std::move(name);
        out.custom = custom;
        out.usage = usage;
        return out;
      });
}

// The column numbers follow the SELECT in fact_type_usage_rows and must change with it. Category
// and sentence may be NULL, the other columns are read as required.
[[nodiscard]] std::expected<FactTypeUsage, StoreError> usage_from_row(const Row& row) {
  FactTypeUsage out;
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(tag, row.get_text(1));
  QVL_TRY(name, row.get_text(2));
  QVL_TRY(fact_class, row.get_text(3));
  QVL_TRY(category, row.get_optional_text(4));
  QVL_TRY(sentence_format, row.get_optional_text(5));
  QVL_TRY(custom, row.get_bool(6));
  QVL_TRY(usage, row.get_i64(7));
  out.id = id;
  out.tag = std::move(tag);
  out.name = std::move(name);
  out.fact_class = std::move(fact_class);
  out.category = std::move(category);
  out.sentence_format = std::move(sentence_format);
  out.custom = custom;
  out.usage = usage;
  return out;
}

}  // namespace

std::expected<std::vector<FactTypeUsage>, StoreError> fact_type_usage_rows(TreeDocument& doc) {
  // The count is a subquery per type, so a type that no fact uses is still listed, with 0. NAME
  // and SEX are kept out of the list.
  return collect_rows<FactTypeUsage>(doc,
                                     "SELECT t.id, t.tag, t.name, t.class, t.category, t.sentence_format, t.custom,\n"
                                     "(SELECT COUNT(*) FROM fact f WHERE f.tag=t.tag)\n"
                                     "FROM fact_type t WHERE t.tag NOT IN ('NAME','SEX')\n"
                                     "ORDER BY t.name COLLATE NOCASE",
                                     {}, usage_from_row);
}

// Without a tag a new type is added, with a tag that type is edited. Returns the tag the type is
// stored under: a new one after an insert, the given one after an edit.
std::expected<std::string, StoreError> save_fact_type_row(TreeDocument& doc, const std::optional<std::string>& tag,
                                                          const FactTypeInput& input) {
  // The trimmed name is the one checked, stored and shown in the edit label, so " Census " and
  // "Census" are the same name.
  const std::string name(core::trim_white_space(input.name));
  if (name.empty()) return std::unexpected(StoreError::message("Enter a fact name"));
  if (!fact_class_family_pattern(input.fact_class))
    return std::unexpected(StoreError::message(fmt::format("Unknown fact type \u201c{}\u201d", input.fact_class)));
  // Stays empty for a missing or blank sentence, so NULL is stored and a blank input clears an
  // existing sentence.
  std::optional<std::string> sentence;
  if (input.sentence_format) {
    std::string_view trimmed = core::trim_white_space(*input.sentence_format);
    if (!trimmed.empty()) sentence = std::string(trimmed);
  }
  // IS NOT, unlike !=, also works with a NULL tag: for a new type it holds for each tagged row, so
  // all names are compared. For an edit it leaves out the type itself, so "Census" can be renamed
  // to "census".
  QVL_TRY(clash, query_optional_text(doc, "SELECT tag FROM fact_type WHERE name=?1 COLLATE NOCASE AND tag IS NOT ?2",
                                     {name, tag}));
  if (clash)
    return std::unexpected(StoreError::message(fmt::format("A fact named \u201c{}\u201d already exists", name)));
  if (!tag) return insert_fact_type_edit(doc, fmt::format("Add fact {}", name), name, input.fact_class, sentence);

  QVL_TRY(stored, read_type_for_edit(doc, *tag));
  if (!stored) return std::unexpected(StoreError::message(std::string(no_such_type)));
  // The comparison is exact, so even a change of case in a built-in name is refused. If name and
  // class are unchanged the edit goes on and can change the sentence.
  if (!stored->custom && (name != stored->name || input.fact_class != stored->fact_class))
    return std::unexpected(
        StoreError::message("Built-in facts keep their name and type; only the sentence can change"));
  // Only a move across the line between individual and shared is refused. A type used by 3 facts
  // may still change to another class on its own side, and an unused custom type may change
  // freely.
  if (stored->usage > 0 && is_individual_class(stored->fact_class) != is_individual_class(input.fact_class))
    return std::unexpected(StoreError::message(
        fmt::format("{} is used by {} fact(s); it cannot change between individual and shared facts", stored->name,
                    stored->usage)));
  // The row is updated by id and its tag is left alone. Facts refer to their type by tag, so they
  // stay attached after a rename.
  QVL_CHECK(
      update_fact_type_edit(doc, fmt::format("Edit fact {}", name), stored->id, name, input.fact_class, sentence));
  return *tag;
}

// Refuses in turn a type that is gone, a built-in one and one still in use.
std::expected<void, StoreError> delete_fact_type_row(TreeDocument& doc, std::string_view tag) {
  QVL_TRY(stored, read_type_for_delete(doc, tag));
  if (!stored) return std::unexpected(StoreError::message(std::string(no_such_type)));
  if (!stored->custom)
    return std::unexpected(
        StoreError::message(fmt::format("{} is a built-in fact and cannot be deleted", stored->name)));
  // Facts hold the tag and not the row id, so deleting a used type would leave them with a tag
  // that no type describes.
  if (stored->usage > 0)
    return std::unexpected(StoreError::message(
        fmt::format("{} is used by {} fact(s). Delete or change those facts first.", stored->name, stored->usage)));
  return delete_fact_type_edit(doc, fmt::format("Delete fact {}", stored->name), stored->id);
}

// Performs the insert and returns the new tag. It checks neither the name nor the class;
// save_fact_type_row does that first.
std::expected<std::string, StoreError> insert_fact_type_edit(TreeDocument& doc, std::string_view label,
                                                             std::string_view name, std::string_view fact_class,
                                                             const std::optional<std::string>& sentence_format) {
  // Before the insert the scope names no row; afterwards the new one.
  std::int64_t scope_id = -1;
  // Captured by reference so that the scope sees the id set during the edit; a copy would stay at
  // -1 and miss the new row.
  auto scope = [&scope_id](TreeDocument& d) { return snapshot_type(d, scope_id); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::string, StoreError> {
    QVL_TRY(tag, new_custom_fact_tag(d, name));
    // The row is marked custom, which is what later allows it to be renamed, reclassed or deleted.
    QVL_CHECK(execute_sql(d,
                          "INSERT INTO fact_type(tag, name, class, category, sentence_format, custom)\n"
                          "VALUES(?1,?2,?3,'Custom',?4,1)",
                          {tag, name, fact_class, sentence_format}));
    // Has to be read straight after the insert, since another insert on the same connection would
    // replace the value.
    scope_id = d.last_insert_rowid();
    return tag;
  });
}

// Overwrites name, class and sentence together, so the caller must pass the values to keep as
// well; an empty sentence_format sets the column to NULL. Tag, category and the custom mark are
// not touched.
std::expected<void, StoreError> update_fact_type_edit(TreeDocument& doc, std::string_view label, std::int64_t id,
                                                      std::string_view name, std::string_view fact_class,
                                                      const std::optional<std::string>& sentence_format) {
  auto scope = [id](TreeDocument& d) { return snapshot_type(d, id); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_CHECK(execute_sql(d, "UPDATE fact_type SET name=?2, class=?3, sentence_format=?4 WHERE id=?1",
                          {id, name, fact_class, sentence_format}));
    return {};
  });
}

// Deletes by id without looking at usage or the custom mark; delete_fact_type_row checks both
// beforehand.
std::expected<void, StoreError> delete_fact_type_edit(TreeDocument& doc, std::string_view label, std::int64_t id) {
  // The reverse of the insert: the scope names the row before the edit and no row afterwards, so a
  // fixed id is enough.
  auto scope = [id](TreeDocument& d) { return snapshot_type(d, id); };
  return run_workspace_edit(doc, label, scope, [id](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_CHECK(execute_sql(d, "DELETE FROM fact_type WHERE id=?1", {id}));
    return {};
  });
}

void write_json(json::Writer& writer, const FactTypeUsage& usage) {
  writer.begin_object();
  writer.member("id", usage.id);
  writer.member("tag", usage.tag);
  writer.member("name", usage.name);
  writer.member("class", usage.fact_class);
  writer.member("category", usage.category);
  writer.member("sentence_format", usage.sentence_format);
  writer.member("custom", usage.custom);
  writer.member("usage", usage.usage);
  writer.end_object();
}

}  // namespace qvl::store::tools
