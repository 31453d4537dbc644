// The family structure of a tree held in memory for the relationship tool,
// and the search for every blood relationship between two persons through
// their lowest common ancestors. A graph is filled once, then only read; the
// same graph always gives the same results in the same order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvl/core/record_codes.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::core {

//! One parent of a child, with the nature text stored on the child link
//! ("birth", "adopted", "step", …).
struct ParentLink {
  std::string nature;   //!< the link's nature as stored
  std::int64_t parent;  //!< the parent's person id
};

//! Every person's sex, parent links and partners, keyed by person id.
struct KinshipGraph {
  std::unordered_map<std::int64_t, std::vector<ParentLink>> parents;     //!< child → links in the order added
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> children;  //!< parent → children in the order added
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> couples;   //!< person → partners, each once
  std::unordered_map<std::int64_t, Sex> sex;                             //!< person → sex code
};

//! One relationship of B to A.
struct KinshipResult {
  std::string term;  //!< B is A's term
  std::string kind;  //!< "self", "blood", "spouse" or "in-law"
  //! Parent steps from the first and from the second person of the underlying
  //! blood relationship up to the common ancestor; absent for a marriage.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> generations;
  std::optional<std::string> nature;           //!< non-birth nature colouring the relationship
  std::vector<std::int64_t> common_ancestors;  //!< the common ancestor or ancestral couple
  std::vector<std::int64_t> path;              //!< persons from A to B, both included

  bool operator==(const KinshipResult&) const = default;
};

//! Writes the JSON form of a result: term, kind, generations ([up, down] or
//! null), nature (or null), common_ancestors and path.
void write_json(json::Writer& writer, const KinshipResult& result);

//! Whether a child-link nature counts as birth: empty, "birth", "natural" or
//! "biological" after trimming and ASCII lower-casing.
bool is_birth_nature(std::string_view nature);

//! The person's sex in the graph; Sex::Unknown when none is recorded.
Sex kinship_sex(const KinshipGraph& graph, std::int64_t person);

//! An empty graph.
KinshipGraph kinship_graph_new();

//! Records a person's sex, replacing an earlier one.
void kinship_set_sex(KinshipGraph& graph, std::int64_t person, Sex sex);

//! Records that `parent` is a parent of `child` with the given nature. A link
//! of a person to itself is ignored; a repeated link adds nothing, but a
//! birth nature then replaces the nature of the earlier link.
void kinship_add_parent(KinshipGraph& graph, std::int64_t child, std::int64_t parent, std::string_view nature);

//! Records two persons as partners of each other (a person with itself is
//! ignored).
void kinship_add_couple(KinshipGraph& graph, std::int64_t a, std::int64_t b);

//! Every blood relationship of B to A, one per lowest common ancestor or
//! ancestral couple, closest first; empty when they share no ancestor.
std::vector<KinshipResult> find_blood_relationships(const KinshipGraph& graph, std::int64_t a, std::int64_t b);

}  // namespace qvl::core
