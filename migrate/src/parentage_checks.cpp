// Parentage checks after import. The cycle walk reads the link table once
// and keeps the graph in memory, visiting parents in first-seen order and
// their links in id order, so the same tree always gives the same lines; it
// uses an explicit stack, so a family line of any depth is walked safely.
#include "qvl/migrate/parentage_checks.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "qvl/store/child_link.hpp"
#include "qvl/store/person.hpp"
#include "qvl/store/relationship.hpp"
#include "qvl/store/row_list.hpp"

namespace qvl::migrate {
namespace {

std::string display_name_or_missing(store::TreeDocument& doc, std::int64_t person_id) {
  auto summary = store::get_person_summary(doc, person_id);
  return summary ? summary->display_name : std::string("[missing person]");
}

std::string nature_text(const ChildNatures& natures) {
  return natures.first == natures.second ? natures.first : natures.first + " / " + natures.second;
}

// One parent-to-child edge and the relationship it comes from.
struct Edge {
  std::int64_t child = 0;
  std::int64_t relationship = 0;
};

std::string cycle_line(store::TreeDocument& doc, const Edge& edge,
                       const std::unordered_map<std::string, std::int64_t>& persons,
                       const std::unordered_map<std::string, std::int64_t>& families) {
  // Of several identifiers of one person the smallest names it, so the line
  // does not depend on the map's order.
  std::optional<std::string> child;
  for (const auto& [xref, id] : persons)
    if (id == edge.child && (!child || xref < *child)) child = xref;
  std::vector<std::string> family_xrefs;
  for (const auto& [xref, id] : families)
    if (id == edge.relationship) family_xrefs.push_back("@" + xref + "@");
  std::sort(family_xrefs.begin(), family_xrefs.end());
  std::string context = child ? "@" + *child + "@" : std::string("unknown INDI");
  context += " in ";
  for (std::size_t i = 0; i < family_xrefs.size(); ++i) context += (i ? ", " : "") + family_xrefs[i];
  return describe_child_link(doc, edge.child, edge.relationship, context) +
         ": ancestor cycle detected; source link retained for review";
}

}  // namespace

std::expected<std::optional<ChildNatures>, std::string> ensure_child_link(store::TreeDocument& doc,
                                                                          std::int64_t relationship_id,
                                                                          std::int64_t child_id,
                                                                          const std::string& first_nature,
                                                                          const std::string& second_nature) {
  auto existing = store::query_first_row<ChildNatures>(
      doc, "SELECT father_nature, mother_nature FROM child_link WHERE relationship_id=?1 AND child_id=?2",
      {relationship_id, child_id}, [](const store::Row& row) -> std::expected<ChildNatures, store::StoreError> {
        auto father = row.get_text(0);
        if (!father) return std::unexpected(father.error());
        auto mother = row.get_text(1);
        if (!mother) return std::unexpected(mother.error());
        return ChildNatures{*father, *mother};
      });
  if (!existing) return std::unexpected(store::format_store_error(existing.error()));
  if (*existing) return *existing;
  if (auto added = store::add_child_link(doc, relationship_id, child_id, first_nature); !added)
    return std::unexpected(store::format_store_error(added.error()));
  if (second_nature != first_nature) {
    auto updated = store::execute_sql(
        doc, "UPDATE child_link SET mother_nature=?3 WHERE relationship_id=?1 AND child_id=?2",
        {relationship_id, child_id, second_nature});
    if (!updated) return std::unexpected(store::format_store_error(updated.error()));
  }
  return std::optional<ChildNatures>();
}

std::string describe_child_link(store::TreeDocument& doc, std::int64_t child_id, std::int64_t relationship_id,
                                std::string_view context) {
  std::string parents;
  if (auto row = store::get_relationship_row(doc, relationship_id)) {
    for (const auto& partner : {row->person1_id, row->person2_id}) {
      if (!partner) continue;
      if (!parents.empty()) parents += " and ";
      parents += display_name_or_missing(doc, *partner);
    }
  }
  if (parents.empty()) parents = "no recorded parent";
  return display_name_or_missing(doc, child_id) + ", child of " + parents + " (" + std::string(context) + ")";
}

std::string describe_duplicate_attachment(store::TreeDocument& doc, std::int64_t child_id,
                                          std::int64_t relationship_id, std::string_view context,
                                          const ChildNatures& kept, std::string_view outcome) {
  return describe_child_link(doc, child_id, relationship_id, context) +
         ": duplicate attachment; kept the first link (parent type " + nature_text(kept) + "); " +
         std::string(outcome);
}

std::expected<void, std::string> report_ancestor_cycles(
    store::TreeDocument& doc, std::vector<std::string>& warnings,
    const std::unordered_map<std::string, std::int64_t>& persons,
    const std::unordered_map<std::string, std::int64_t>& families) {
  using Link = std::tuple<std::optional<std::int64_t>, std::optional<std::int64_t>, std::int64_t, std::int64_t>;
  auto links = store::collect_rows<Link>(
      doc,
      "SELECT r.person1_id, r.person2_id, cl.child_id, r.id\n"
      "         FROM child_link cl JOIN relationship r ON r.id=cl.relationship_id ORDER BY cl.id",
      {},
      [](const store::Row& row) -> std::expected<Link, store::StoreError> {
        auto first = row.get_optional_i64(0);
        if (!first) return std::unexpected(first.error());
        auto second = row.get_optional_i64(1);
        if (!second) return std::unexpected(second.error());
        auto child = row.get_i64(2);
        if (!child) return std::unexpected(child.error());
        auto relationship = row.get_i64(3);
        if (!relationship) return std::unexpected(relationship.error());
        return Link{*first, *second, *child, *relationship};
      });
  if (!links) return std::unexpected(store::format_store_error(links.error()));

  std::unordered_map<std::int64_t, std::vector<Edge>> edges;
  std::vector<std::int64_t> starts;
  for (const auto& [first, second, child, relationship] : *links) {
    for (const auto& parent : {first, second}) {
      if (!parent) continue;
      auto [slot, fresh] = edges.try_emplace(*parent);
      if (fresh) starts.push_back(*parent);
      slot->second.push_back({child, relationship});
    }
  }

  enum class State { InProgress, Finished };
  std::unordered_map<std::int64_t, State> states;
  std::vector<std::pair<std::int64_t, std::size_t>> stack;
  for (std::int64_t start : starts) {
    if (states.count(start)) continue;
    states[start] = State::InProgress;
    stack.emplace_back(start, 0);
    while (!stack.empty()) {
      auto& [person, next] = stack.back();
      auto out = edges.find(person);
      if (out == edges.end() || next >= out->second.size()) {
        states[person] = State::Finished;
        stack.pop_back();
        continue;
      }
      const Edge edge = out->second[next++];
      auto state = states.find(edge.child);
      if (state == states.end()) {
        states[edge.child] = State::InProgress;
        stack.emplace_back(edge.child, 0);
      } else if (state->second == State::InProgress) {
        warnings.push_back(cycle_line(doc, edge, persons, families));
      }
    }
  }
  return {};
}

}  // namespace qvl::migrate
