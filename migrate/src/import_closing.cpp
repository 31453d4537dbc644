// The closing phases of a GEDCOM import: media objects nothing linked and
// the pointers of media records, the review of the tree's parentage, identifiers shared by records of
// different kinds, facts whose value points at a record, the rewriting of
// record pointers inside the kept details this pass stored, and the kept
// header lines and custom records.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import_context.hpp"
#include "qvl/migrate/exchange_json.hpp"
#include "qvl/migrate/parentage_checks.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/db/tree_document.hpp"

#include <nlohmann/json.hpp>

namespace qvl::migrate::detail {
namespace {

using Json = nlohmann::json;

// Points kept lines at the new rows; a kept line pointing at a record that is
// not in the file is dropped with its sub-lines.
void rewrite_imported_pointers(Json& value, const std::unordered_map<std::string, std::string>& pointers) {
  // A line can be dropped only here, where the array holding it is rebuilt. With only "@I1@" in
  // the map, [{"value":"@I1@"},{"value":"@I9@"}] loses its second element and everything nested in
  // it, while the first gets its new reference in the object branch below.
  if (value.is_array()) {
    Json kept = Json::array();
    for (auto& element : value) {
      if (element.is_object()) {
        auto text = element.find("value");
        if (text != element.end() && text->is_string()) {
          const auto& pointer = text->get_ref<const std::string&>();
          // "@VOID@" does not count as a record pointer, so such a line stays although the map has
          // no entry for it.
          if (is_record_pointer(pointer) && !pointers.count(pointer)) continue;
        }
      }
      rewrite_imported_pointers(element, pointers);
      kept.push_back(std::move(element));
    }
    value = std::move(kept);
  } else if (value.is_object()) {
    // The whole text must equal a pointer to be replaced; a pointer in the middle of a longer text
    // is left alone. An unknown pointer is also left here, because an object cannot remove itself
    // from its parent.
    auto text = value.find("value");
    if (text != value.end() && text->is_string()) {
      auto found = pointers.find(text->get_ref<const std::string&>());
      if (found != pointers.end()) *text = found->second;
    }
    for (auto& [name, member] : value.items()) rewrite_imported_pointers(member, pointers);
  }
}

std::string json_error_text(const Json::exception& error) { return error.what(); }

// Identifiers are counted over all record lists of the file, and those met twice or more lose
// their entry in `pointers`. Later steps then treat a pointer to one of them like a pointer to a
// record that is not there, instead of picking one of its records.
[[nodiscard]] Outcome report_collisions(ImportContext& context) {
  // Only the number of shared identifiers is reported, so the order they are
  // counted in does not matter.
  const gedcom::GedcomDocument& document = context.document;
  std::unordered_map<std::string_view, unsigned> counts;
  counts.reserve(context.grouped.persons.xrefs.size() + context.grouped.families.xrefs.size() +
                 document.sources.size() + document.repositories.size() + document.media.size() +
                 document.unknown_records.size());
  // Reserved up front: the counts keep views of these texts.
  std::vector<std::string> custom_xrefs;
  custom_xrefs.reserve(document.unknown_records.size());
  // Records without an identifier are passed over, or they would all count as sharing the empty
  // one.
  auto count = [&](std::string_view xref) {
    if (!xref.empty()) ++counts[xref];
  };
  for (const auto& xref : context.grouped.persons.xrefs) count(xref);
  for (const auto& xref : context.grouped.families.xrefs) count(xref);
  for (const auto& record : document.sources) count(record.xref);
  for (const auto& record : document.repositories) count(record.xref);
  for (const auto& record : document.media)
    if (record.id) count(*record.id);
  // At most one text is added per custom record, so the reserved room is never outgrown. If the
  // vector moved its strings, the views already used as keys would dangle.
  for (const auto& record : document.unknown_records)
    if (record.xref) count(custom_xrefs.emplace_back(gedcom::strip_at_signs(*record.xref)));
  unsigned shared = 0;
  for (const auto& [xref, times] : counts) {
    if (times < 2) continue;
    ++shared;
    // The counts use bare identifiers and the map keeps the at signs: "X1" on a source and on a
    // custom record counts 2 and takes out "@X1@". Three uses still add only one to `shared`.
    context.pointers.erase("@" + std::string(xref) + "@");
  }
  if (shared > 0)
    context.tally.report.push_back(std::to_string(shared) + " record identifier" + (shared == 1 ? " is" : "s are") +
                                   " used by records of different kinds. People, families and sources were linked "
                                   "by the kind each pointer names; custom lines pointing at such an identifier "
                                   "were left out.");
  return {};
}

// Each fact was stored earlier with its pointer noted beside it, because the record it names could
// come later in the file. Now its description becomes the new reference, or the fact is removed.
[[nodiscard]] Outcome resolve_pointer_facts(ImportContext& context) {
  unsigned dropped = 0;
  for (const auto& [fact, pointer] : context.pointer_facts) {
    auto found = context.pointers.find(pointer);
    if (found != context.pointers.end()) {
      QVL_CHECK_AS(store::execute_sql(context.doc, "UPDATE fact SET description=?1 WHERE id=?2", {found->second, fact}),
                   store::format_store_error);
      continue;
    }
    QVL_CHECK_AS(store::delete_facts_cascade(context.doc, {store::LinkTarget{core::TargetKind::Fact, fact}}),
                 store::format_store_error);
    ++dropped;
  }
  if (dropped > 0)
    context.tally.report.push_back(std::to_string(dropped) + " line" + (dropped == 1 ? " points" : "s point") +
                                   " at a record that is not in the file and " + (dropped == 1 ? "was" : "were") +
                                   " left out.");
  return {};
}

// Covers two places where kept details lie: the settings named during the pass and the extra
// column of the new media links. Rows are read into memory first and written back only when their
// text changed.
[[nodiscard]] Outcome rewrite_kept_details(ImportContext& context) {
  using Pair = std::pair<std::string, std::string>;
  auto read_pair = [](const store::Row& row) -> std::expected<Pair, store::StoreError> {
    auto name = row.get_text(0);
    if (!name) return std::unexpected(name.error());
    auto value = row.get_text(1);
    if (!value) return std::unexpected(value.error());
    return Pair{*name, *value};
  };
  // A pointer is a JSON string beginning with "@"; without one nothing
  // changes, so only the texts of this pass that held one are read, in the
  // order of the table (not every kept detail of the tree at once).
  std::vector<Pair> settings;
  if (!context.pointer_detail_names.empty()) {
    // The names go in as one JSON array that json_each unfolds, so the statement has a single
    // parameter however many names there are.
    const std::string names = Json(context.pointer_detail_names).dump();
    QVL_TRY_AS(read,
               store::collect_rows<Pair>(context.doc,
                                         "SELECT name,value FROM setting WHERE name IN "
                                         "(SELECT value FROM json_each(?1)) AND instr(value, '\"@') > 0 "
                                         "ORDER BY rowid",
                                         {names}, read_pair, store::StatementSource::Plain),
               store::format_store_error);
    settings = std::move(read);
  }
  std::vector<Pair> changed;
  for (const auto& [name, text] : settings) {
    // A setting older than the pass stays untouched even when named here: the map knows this
    // file's identifiers, and an older text may use the same ones for other records.
    if (context.kept_names_before.count(name)) continue;
    Json value;
    // The parser throws, while the phases report failure by return value, so the exception is
    // turned into the error text here and ends the import step.
    try {
      value = Json::parse(text);
    } catch (const Json::exception& error) {
      return std::unexpected(json_error_text(error));
    }
    rewrite_imported_pointers(value, context.pointers);
    std::string rewritten = compact_json_text(value);
    if (rewritten != text) changed.emplace_back(name, std::move(rewritten));
  }
  for (const auto& [name, text] : changed)
    QVL_CHECK_AS(store::upsert_setting(context.doc, name, text), store::format_store_error);

  using Link = std::pair<std::int64_t, std::string>;
  // The mark is the largest link id before the pass, so only links made by this import are read.
  // The search for "@ at the start of a string is a coarse filter; it also lets "@VOID@" through,
  // which the rewriting leaves as it is.
  QVL_TRY_AS(links,
             store::collect_rows<Link>(
                 context.doc, "SELECT id,gedcom_extra FROM media_link WHERE id>?1 AND instr(gedcom_extra, '\"@') > 0",
                 {context.media_link_mark},
                 [](const store::Row& row) -> std::expected<Link, store::StoreError> {
                   auto id = row.get_i64(0);
                   if (!id) return std::unexpected(id.error());
                   auto text = row.get_text(1);
                   if (!text) return std::unexpected(text.error());
                   return Link{*id, *text};
                 },
                 store::StatementSource::Plain),
             store::format_store_error);
  for (const auto& [id, text] : links) {
    Json value;
    try {
      value = Json::parse(text);
    } catch (const Json::exception& error) {
      return std::unexpected(json_error_text(error));
    }
    rewrite_imported_pointers(value, context.pointers);
    std::string rewritten = compact_json_text(value);
    if (rewritten == text) continue;
    // Only a non-empty array is stored. If the single kept line of a link pointed at an unknown
    // record, the array is now empty and the column is given no value rather than "[]".
    std::optional<std::string> stored;
    if (value.is_array() && !value.empty()) stored = rewritten;
    QVL_CHECK_AS(store::execute_sql(context.doc, "UPDATE media_link SET gedcom_extra=?1 WHERE id=?2", {stored, id}),
                 store::format_store_error);
  }
  return {};
}

// These lines are still in memory, so they are rewritten before their only write and need no
// second pass. An empty list leaves no setting behind.
[[nodiscard]] Outcome store_kept_lines(ImportContext& context, const std::string& name,
                                       const std::vector<gedcom::Node>& nodes) {
  if (nodes.empty()) return {};
  Json value = nodes_to_json(nodes);
  rewrite_imported_pointers(value, context.pointers);
  QVL_CHECK_AS(store::upsert_setting(context.doc, name, compact_json_text(value)), store::format_store_error);
  return {};
}

}  // namespace

// The order matters: shared identifiers must leave `pointers` before facts, kept details and kept
// lines look anything up, or some of those would already point at one of the records sharing the
// identifier. The first failure ends the sequence, and the steps after it do not run.
Outcome import_closing_phases(ImportContext& context) {
  QVL_CHECK(import_unlinked_media(context));
  QVL_CHECK(
      report_ancestor_cycles(context.doc, context.tally.report, context.persons, context.families, context.made_links));
  QVL_CHECK(report_collisions(context));
  QVL_CHECK(resolve_pointer_facts(context));
  QVL_CHECK(rewrite_kept_details(context));
  QVL_CHECK(store_kept_lines(context, context.header_setting, context.document.header_extensions));
  return store_kept_lines(context, context.records_setting, context.custom_records);
}

}  // namespace qvl::migrate::detail
