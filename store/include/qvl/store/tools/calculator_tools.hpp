// What the Soundex and relationship calculators read from the open tree:
// the persons who share a phonetic key, and the kinship picture of the whole
// tree with the persons on each relationship path. The keys, the kinship
// search and the date calculators themselves are core values
// (qvl/core/phonetic.hpp, kinship_finder.hpp, date_calc.hpp). Failures are
// the texts the calculators show.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvl/core/kinship_graph.hpp"
#include "qvl/store/people/person_summary.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! The most persons the Soundex calculator lists.
inline constexpr std::int64_t soundex_match_limit = 200;

//! The answer of the Soundex calculator.
struct SoundexResult {
  std::string code;                    //!< the key of the typed name; '' when it has none
  std::vector<PersonSummary> matches;  //!< persons of the tree with that key

  bool operator==(const SoundexResult&) const = default;
};

//! One way in which the second person is related to the first, with the
//! persons the finding names.
struct RelationshipFinding {
  std::string term;                                                    //!< the second person is the first's term
  std::string kind;                                                    //!< "self", "blood", "spouse" or "in-law"
  std::optional<std::pair<std::uint32_t, std::uint32_t>> generations;  //!< steps up from each to the common ancestor
  std::optional<std::string> nature;                                   //!< non-birth nature colouring it
  std::vector<PersonSummary> common_ancestors;                         //!< in the finding's order
  std::vector<PersonSummary> path;                                     //!< from the first person to the second

  bool operator==(const RelationshipFinding&) const = default;
};

//! The answer of the relationship calculator.
struct RelationshipToolResult {
  PersonSummary first;                             //!< the first person
  PersonSummary second;                            //!< the second person
  std::vector<RelationshipFinding> relationships;  //!< in the order the kinship search finds them

  bool operator==(const RelationshipToolResult&) const = default;
};

//! The key of `name` and, when a tree is given, up to 200 persons whose
//! stored key equals it, by display name without regard to case. Never
//! fails: without a tree, or when the tree cannot be read, the key comes
//! with no matches.
SoundexResult tools_soundex(TreeDocument* doc, std::string_view name);

//! Up to `limit` persons whose stored key is `key`, by display name without
//! regard to case; none for an empty key, without a query. Fails with
//! "person not found", or the database's error text.
[[nodiscard]] std::expected<std::vector<PersonSummary>, std::string> persons_with_soundex(TreeDocument& doc,
                                                                                          std::string_view key,
                                                                                          std::int64_t limit);

//! The kinship picture of the whole tree: every person's sex, a parent link
//! for each partner of each child's couple (the first partner with the
//! link's father nature, the second with its mother nature), and every
//! couple with both partners. Fails with the database's error text, also
//! for a NULL sex or nature.
[[nodiscard]] std::expected<core::KinshipGraph, std::string> build_kinship_graph(TreeDocument& doc);

//! Both persons' summaries, then every relationship of the second person
//! to the first with the summaries of the persons it names. Fails with
//! "person not found" (either person, or a person of a finding) or the
//! database's error text.
[[nodiscard]] std::expected<RelationshipToolResult, std::string> relationship_tool_result(TreeDocument& doc,
                                                                                          std::int64_t first,
                                                                                          std::int64_t second);

//! Writes {"code","matches"}.
void write_json(json::Writer& writer, const SoundexResult& result);

//! Writes {"term","kind","generations","nature","common_ancestors","path"}.
void write_json(json::Writer& writer, const RelationshipFinding& finding);

//! Writes {"first","second","relationships"}.
void write_json(json::Writer& writer, const RelationshipToolResult& result);

}  // namespace qvl::store::tools
