// The relationship finder on top of the blood search. Marriages are looked at
// one step deep only: partners of A and partners of B, never partners of
// partners, so at most one relationship by marriage is reported.
#include "qvl/core/kinship_finder.hpp"

#include <algorithm>

#include "qvl/core/kinship_terms.hpp"

namespace qvl::core {

namespace {

const std::vector<std::int64_t>& partners_of(const KinshipGraph& graph, std::int64_t person) {
  static const std::vector<std::int64_t> none;
  const auto found = graph.couples.find(person);
  return found == graph.couples.end() ? none : found->second;
}

// A relationship by marriage. The blood tie it goes through is between a
// partner and the other person, so its common ancestors are theirs, not
// the two persons': an in-law has none.
KinshipResult in_law_from(const KinshipResult& blood, std::string term, std::vector<std::int64_t> path) {
  KinshipResult result;
  result.term = std::move(term);
  result.kind = "in-law";
  result.generations = blood.generations;
  result.nature = blood.nature;
  result.path = std::move(path);
  return result;
}

std::uint64_t rank_of(const KinshipResult& result) {
  return static_cast<std::uint64_t>(result.generations->first) + result.generations->second;
}

}  // namespace

std::vector<KinshipResult> find_relationships(const KinshipGraph& graph, std::int64_t a, std::int64_t b) {
  if (a == b) {
    return {KinshipResult{"same person", "self", std::pair<std::uint32_t, std::uint32_t>{0, 0}, std::nullopt, {}, {a}}};
  }
  std::vector<KinshipResult> blood = find_blood_relationships(graph, a, b);
  if (!blood.empty()) return blood;

  const Sex b_sex = kinship_sex(graph, b);
  const std::vector<std::int64_t>& a_partners = partners_of(graph, a);
  if (std::find(a_partners.begin(), a_partners.end(), b) != a_partners.end()) {
    return {KinshipResult{
        std::string(kinship_word(KinshipRole::Spouse, b_sex)), "spouse", std::nullopt, std::nullopt, {}, {a, b}}};
  }

  std::vector<KinshipResult> candidates;
  for (std::int64_t spouse : a_partners) {
    for (const KinshipResult& r : find_blood_relationships(graph, spouse, b)) {
      const auto [up, down] = *r.generations;
      std::vector<std::int64_t> path{a};
      path.insert(path.end(), r.path.begin(), r.path.end());
      candidates.push_back(
          in_law_from(r, spouse_relative_name(up, down, r.term, b_sex, kinship_sex(graph, spouse)), std::move(path)));
    }
  }
  for (std::int64_t spouse : partners_of(graph, b)) {
    for (const KinshipResult& r : find_blood_relationships(graph, a, spouse)) {
      const auto [up, down] = *r.generations;
      std::vector<std::int64_t> path = r.path;
      path.push_back(b);
      candidates.push_back(in_law_from(r, relative_spouse_name(up, down, r.term, b_sex), std::move(path)));
    }
  }
  if (candidates.empty()) return {};
  // The closest; among equally close ones the first found.
  const auto closest =
      std::min_element(candidates.begin(), candidates.end(),
                       [](const KinshipResult& x, const KinshipResult& y) { return rank_of(x) < rank_of(y); });
  return {*closest};
}

}  // namespace qvl::core
