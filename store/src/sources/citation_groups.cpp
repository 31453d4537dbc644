// Creating many citations at once.
#include "qvl/store/sources/citation_groups.hpp"

#include <algorithm>

#include "qvl/base/expected_try.hpp"
#include "db/row_groups.hpp"
#include "qvl/store/db/id_block.hpp"
#include "qvl/store/history/change_log_groups.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Inserts many citations in a few grouped statements by choosing their ids in advance.
// insert_citations asks for the next free id, numbers the inputs from there, collects flat value
// lists for citations, links and log, and then writes the three in that order.
std::expected<std::int64_t, StoreError> next_citation_id(TreeDocument& doc) {
  return next_autoincrement_id(doc, "citation");
}

std::expected<std::vector<std::int64_t>, StoreError> insert_citations(TreeDocument& doc,
                                                                      std::span<const CitationInput> inputs) {
  if (inputs.empty()) return std::vector<std::int64_t>{};
  QVL_TRY(first, next_citation_id(doc));
  // The whole range of ids is checked before any row is built or written.
  QVL_CHECK(check_id_block("citation", first, inputs.size()));
  std::vector<std::int64_t> ids;
  ids.reserve(inputs.size());
  // The values view the inputs, which stay unchanged from here.
  std::vector<SqlParam> citations, links;
  std::vector<ChangeLogRow> log;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const CitationInput& input = inputs[k];
    // Ids follow input order: with first at 41, three inputs get 41, 42 and 43, and the returned
    // list matches the inputs by position.
    const std::int64_t id = first + static_cast<std::int64_t>(k);
    ids.push_back(id);
    // Five values per citation in the order of the column list below; the count passed there must
    // change with them.
    citations.insert(citations.end(), {id, input.master_source_id, input.page_number, input.comment,
                                       input.include_comment.value_or(false)});
    if (input.target) {
      const std::int64_t certainty = std::clamp<std::int64_t>(input.certainty.value_or(0), 0, 3);
      links.insert(links.end(), {id, core::target_kind_text(input.target->kind), input.target->id, certainty});
    }
    log.push_back({"citation", id, "create", ""});
  }
  QVL_CHECK(insert_row_groups(doc, "INSERT INTO citation(id, master_source_id, page_number, comment, include_comment)",
                              5, citations, {"created_at", "updated_at"}));
  // Four values per link. Inputs without a target add none, so this list may be shorter than the
  // citations or empty.
  QVL_CHECK(insert_row_groups(
      doc, "INSERT OR IGNORE INTO citation_link(citation_id, target_kind, target_id, certainty)", 4, links));
  log_changes(doc, log);
  return ids;
}

}  // namespace qvl::store
