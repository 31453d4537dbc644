// The tree reads behind the Soundex and relationship calculators. The
// relationship calculator reads the whole tree into a kinship graph on every
// call; nothing is kept between calls.
#include "qvl/store/tools/calculator_tools.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/core/kinship_finder.hpp"
#include "qvl/core/phonetic.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

namespace {

// A person's summary for a calculator: its own message when the person is
// gone, else the store error as the user sees it.
[[nodiscard]] std::expected<PersonSummary, std::string> summary_of(TreeDocument& doc, std::int64_t id) {
  // The store error becomes plain text here, so the functions above this one can hand the message
  // on without knowing about StoreError.
  auto summary = get_person_summary(doc, id);
  if (!summary) return std::unexpected(format_store_error(summary.error()));
  return std::move(*summary);
}

// Looks the ids up one by one and keeps their order and repeats, so {7, 3, 7} gives three
// summaries. It is all or nothing: the first id that fails ends the call with that id's message
// and drops the summaries gathered so far. An empty list gives an empty vector.
[[nodiscard]] std::expected<std::vector<PersonSummary>, std::string> summaries_of(
    TreeDocument& doc, const std::vector<std::int64_t>& ids) {
  std::vector<PersonSummary> out;
  out.reserve(ids.size());
  for (std::int64_t id : ids) {
    auto summary = summary_of(doc, id);
    if (!summary) return std::unexpected(std::move(summary).error());
    out.push_back(std::move(*summary));
  }
  return out;
}

struct ParentRow {
  std::int64_t child;
  std::optional<std::int64_t> person1;
  std::optional<std::int64_t> person2;
  std::string father_nature;
  std::string mother_nature;
};

// Fills the graph in three passes: the sex of each person, then the child-to-parent links, then
// the couples. The first error ends the filling and leaves the graph half built, so the caller
// must drop it and not search it.
[[nodiscard]] std::expected<void, StoreError> fill_kinship_graph(TreeDocument& doc, core::KinshipGraph& graph) {
  QVL_CHECK(for_each_row(
      doc, "SELECT id, sex FROM person", {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(sex, row.get_text(1));
        core::kinship_set_sex(graph, id, core::parse_sex_letter(sex));
        return {};
      },
      StatementSource::Plain));
  QVL_CHECK(for_each_row(
      doc,
      "SELECT cl.child_id, r.person1_id, r.person2_id, cl.father_nature, cl.mother_nature\n"
      "  FROM child_link cl JOIN relationship r ON r.id = cl.relationship_id",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(child, row.get_i64(0));
        QVL_TRY(person1, row.get_optional_i64(1));
        QVL_TRY(person2, row.get_optional_i64(2));
        QVL_TRY(father_nature, row.get_text(3));
        QVL_TRY(mother_nature, row.get_text(4));
        // The nature follows the column, not the sex of the person: father_nature goes with
        // person1 and mother_nature with person2. A family with one partner gives its child one
        // parent link, and a child linked to two families gets the parents of both.
        if (person1) core::kinship_add_parent(graph, child, *person1, father_nature);
        if (person2) core::kinship_add_parent(graph, child, *person2, mother_nature);
        return {};
      },
      StatementSource::Plain));
  // A couple needs both partners, so a relationship with one empty side adds nothing here,
  // although its children were already linked to the one known parent above.
  return for_each_row(
      doc,
      "SELECT person1_id, person2_id FROM relationship "
      "WHERE person1_id IS NOT NULL AND person2_id IS NOT NULL",
      {},
      [&](const Row& row) -> std::expected<void, StoreError> {
        QVL_TRY(first, row.get_i64(0));
        QVL_TRY(second, row.get_i64(1));
        core::kinship_add_couple(graph, first, second);
        return {};
      },
      StatementSource::Plain);
}

}  // namespace

// The code comes from the name alone, so it can be computed with no tree open; a null doc just
// skips the lookup.
SoundexResult tools_soundex(TreeDocument* doc, std::string_view name) {
  SoundexResult result;
  result.code = core::soundex_key(name);
  if (doc == nullptr) return result;
  auto matches = persons_with_soundex(*doc, result.code, soundex_match_limit);
  // A failed lookup is not reported: the caller still gets the code, with the matches left as they
  // were constructed.
  if (matches) result.matches = std::move(*matches);
  return result;
}

std::expected<std::vector<PersonSummary>, std::string> persons_with_soundex(TreeDocument& doc, std::string_view key,
                                                                            std::int64_t limit) {
  // An empty key would be compared like any other and match the persons stored with an empty
  // soundex, so it is answered without a query.
  if (key.empty()) return std::vector<PersonSummary>{};
  // The limit applies after the ordering, so the result is the first names in the alphabet and not
  // an arbitrary choice. Only ids are read here; summaries_of then fetches the persons in the same
  // order.
  auto ids = collect_rows_lenient<std::int64_t>(
      doc, "SELECT id FROM person WHERE soundex=?1 ORDER BY display_name COLLATE NOCASE LIMIT ?2", {key, limit},
      [](const Row& row) { return row.get_i64(0); });
  if (!ids) return std::unexpected(ids.error().text());
  return summaries_of(doc, *ids);
}

// Hands out a graph only when all three passes succeeded; on an error the partly filled one is
// dropped here.
std::expected<core::KinshipGraph, std::string> build_kinship_graph(TreeDocument& doc) {
  core::KinshipGraph graph = core::kinship_graph_new();
  auto filled = fill_kinship_graph(doc, graph);
  if (!filled) return std::unexpected(filled.error().text());
  return graph;
}

std::expected<RelationshipToolResult, std::string> relationship_tool_result(TreeDocument& doc, std::int64_t first,
                                                                            std::int64_t second) {
  RelationshipToolResult result;
  // Both persons are looked up before the graph is built, so an id that is gone ends the call
  // before the costly read of the whole tree.
  auto first_summary = summary_of(doc, first);
  if (!first_summary) return std::unexpected(std::move(first_summary).error());
  auto second_summary = summary_of(doc, second);
  if (!second_summary) return std::unexpected(std::move(second_summary).error());
  result.first = std::move(*first_summary);
  result.second = std::move(*second_summary);
  auto graph = build_kinship_graph(doc);
  if (!graph) return std::unexpected(std::move(graph).error());
  // Taken by non-const reference so that the strings can be moved out of each result. The id lists
  // are not moved, as they are still read below. With no results the loop does not run and the
  // answer holds just the two persons.
  for (core::KinshipResult& found : core::find_relationships(*graph, first, second)) {
    RelationshipFinding finding;
    finding.term = std::move(found.term);
    finding.kind = std::move(found.kind);
    finding.generations = found.generations;
    finding.nature = std::move(found.nature);
    auto ancestors = summaries_of(doc, found.common_ancestors);
    // One ancestor or path person that cannot be read fails the whole call; a finding is not
    // returned with gaps in its lists.
    if (!ancestors) return std::unexpected(std::move(ancestors).error());
    auto path = summaries_of(doc, found.path);
    if (!path) return std::unexpected(std::move(path).error());
    finding.common_ancestors = std::move(*ancestors);
    finding.path = std::move(*path);
    result.relationships.push_back(std::move(finding));
  }
  return result;
}

void write_json(json::Writer& writer, const SoundexResult& result) {
  writer.begin_object();
  writer.member("code", result.code);
  writer.member("matches", result.matches);
  writer.end_object();
}

void write_json(json::Writer& writer, const RelationshipFinding& finding) {
  writer.begin_object();
  writer.member("term", finding.term);
  writer.member("kind", finding.kind);
  writer.member("generations", finding.generations);
  writer.member("nature", finding.nature);
  writer.member("common_ancestors", finding.common_ancestors);
  writer.member("path", finding.path);
  writer.end_object();
}

void write_json(json::Writer& writer, const RelationshipToolResult& result) {
  writer.begin_object();
  writer.member("first", result.first);
  writer.member("second", result.second);
  writer.member("relationships", result.relationships);
  writer.end_object();
}

}  // namespace qvl::store::tools
