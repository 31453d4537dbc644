// The citation lists. The three enriched lists share one statement, shaped
// only from the fixed fragments below, whose rows are completed with each
// citation's template values and extra. A failing statement answers
// SQLite's own text; a failing completion answers the store error's text,
// and no partial list is answered.
#include "qvl/app/commands/sources/citation_list_commands.hpp"

#include <fmt/format.h>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/citation_extras.hpp"

namespace qvl::app::commands {

using store::Row;
using store::StoreError;
using store::TreeDocument;

namespace {

// Lists citations by source, by link target or by having no link, and also answers plain citations
// and usage rows. The first three commands choose a ListShape with its parameters; citation_list
// then takes the tree, and query_citation_list runs the statement and completes each row under
// that same hold. The column order here and the positions in item_from_row depend on each other
// and must change together. The last two commands use store queries of their own.
constexpr std::string_view citation_list_statement =
    "SELECT c.id,c.master_source_id,m.title,c.page_number,c.comment,c.footnote,c.abbreviated,c.include_comment,"
    "(SELECT COUNT(*) FROM citation_link x WHERE x.citation_id=c.id),{},(SELECT COUNT(*) FROM media_link y WHERE "
    "y.target_kind='citation' AND y.target_id=c.id) FROM citation c JOIN master_source m ON m.id=c.master_source_id "
    "{} ORDER BY c.id";

// Which list: its certainty expression and its clause.
struct ListShape {
  std::string_view certainty;  //!< "NULL" or the asked link's certainty
  std::string_view clause;     //!< the join and filter after the FROM part
};

// This list is not reached through a link, so there is no one certainty to show and the column is
// filled with NULL.
constexpr ListShape of_source{"NULL", "WHERE m.id=?1"};
// The join gives one row per matching link and shows that link's certainty. The link count still
// covers all links of the citation: one linked to three records shows 3 here, not 1. The kind
// binds to ?1 and the id to ?2.
constexpr ListShape of_target{"l.certainty",
                              "JOIN citation_link l ON l.citation_id=c.id WHERE l.target_kind=?1 AND l.target_id=?2"};
// The link count of every row in this list is 0, as the filter keeps only citations without links.
constexpr ListShape of_none{"NULL", "WHERE NOT EXISTS(SELECT 1 FROM citation_link x WHERE x.citation_id=c.id)"};

// Positions count from 0: the eight citation columns are 0 to 7, the link count is 8, the shape's
// certainty 9 and the media count 10.
std::expected<CitationListItem, StoreError> item_from_row(const Row& row) {
  CitationListItem item;
  QVL_TRY(citation, store::citation_from_row(row));
  QVL_TRY(links, row.get_i64(8));
  // Read as optional because two of the three shapes select NULL here.
  QVL_TRY(certainty, row.get_optional_i64(9));
  QVL_TRY(media, row.get_i64(10));
  item.citation = std::move(citation);
  item.link_count = links;
  item.certainty = certainty;
  item.media_count = media;
  return item;
}

// Fills in the citation's template values and extra.
std::expected<void, StoreError> complete_item(TreeDocument& doc, CitationListItem& item) {
  QVL_TRY(values, store::templates::citation_template_values(doc, item.citation.id));
  // A citation without template values keeps the item's initial template id and field values; that
  // is not an error.
  if (values) {
    item.template_id = std::move(values->template_id);
    item.field_values = std::move(values->values);
  }
  QVL_TRY(extra, store::templates::load_citation_extra(doc, item.citation.id));
  item.guidance = std::move(extra.guidance);
  item.web_address = std::move(extra.web_address);
  item.include_web = extra.include_web;
  item.reference_note = std::move(extra.reference_note);
  return {};
}

std::expected<std::vector<CitationListItem>, std::string> query_citation_list(TreeDocument& doc, ListShape shape,
                                                                              store::Params params) {
  // The first placeholder takes the certainty and the second the clause, so of_source yields
  // "...,NULL,(SELECT COUNT(*)..." and ends in "WHERE m.id=?1 ORDER BY c.id". Ids and kinds are
  // never formatted in; they travel as bound parameters.
  const std::string sql = fmt::format(fmt::runtime(citation_list_statement), shape.certainty, shape.clause);
  auto items = store::collect_rows<CitationListItem>(doc, sql, params, item_from_row, store::StatementSource::Plain);
  if (!items) return std::unexpected(items.error().text());
  // Completing an item takes two more store look-ups, so a list of 50 citations makes 100 calls
  // after the main statement.
  for (auto& item : *items) {
    auto completed = complete_item(doc, item);
    if (!completed) return std::unexpected(store_error_to_string(completed.error()));
  }
  return std::move(*items);
}

std::expected<std::vector<CitationListItem>, std::string> citation_list(AppState& state, ListShape shape,
                                                                        store::Params params) {
  // Held until the completed list is returned, so the rows and their template values come from the
  // same state of the tree.
  auto tree = lock_open_tree(state);
  if (!tree) return std::unexpected(std::move(tree.error()));
  return query_citation_list(tree->document(), shape, params);
}

}  // namespace

void write_json(json::Writer& writer, const CitationListItem& item) {
  writer.begin_object();
  writer.member("guidance", item.guidance);
  // Adds the citation's own members to the object already begun, between the guidance and the
  // template id, rather than nesting them.
  store::write_citation_members(writer, item.citation);
  writer.member("template_id", item.template_id);
  writer.member("field_values", item.field_values);
  writer.member("web_address", item.web_address);
  writer.member("include_web", item.include_web);
  writer.member("reference_note", item.reference_note);
  writer.member("link_count", item.link_count);
  writer.member("certainty", item.certainty);
  writer.member("media_count", item.media_count);
  writer.end_object();
}

std::expected<std::vector<CitationListItem>, std::string> source_citations(std::int64_t source_id, AppState& state) {
  return citation_list(state, of_source, {source_id});
}

std::expected<std::vector<CitationListItem>, std::string> target_citations(store::LinkTarget target, AppState& state) {
  // The order of the parameters must follow the clause of of_target: kind first, then id.
  return citation_list(state, of_target, {core::target_kind_text(target.kind), target.id});
}

std::expected<std::vector<CitationListItem>, std::string> unlinked_citations(AppState& state) {
  return citation_list(state, of_none, {});
}

// Answers bare citations, without the counts, certainty, template values and extra that
// target_citations gives for the same target.
std::expected<std::vector<store::Citation>, std::string> citations_for(store::LinkTarget target, AppState& state) {
  return read_open_tree(
      state, [&target](TreeDocument& doc) { return store::citations_of_target(doc, target.kind, target.id); });
}

std::expected<std::vector<store::UsageRow>, std::string> citation_usage(std::int64_t id, AppState& state) {
  auto tree = lock_open_tree(state);
  // The lock is taken by hand here, as in citation_list, so that a failed query can answer the
  // error's own text() below.
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto rows = store::query_usage_rows(tree->document(), store::UsageLinks::Citation, id);
  if (!rows) return std::unexpected(rows.error().text());
  return std::move(*rows);
}

}  // namespace qvl::app::commands
