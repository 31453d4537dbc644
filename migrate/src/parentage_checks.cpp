// Parentage checks after import. The cycle walk reads the link table once
// (or only the links older than those its caller knows) and keeps the graph
// in memory, visiting parents in first-seen order and their links in id
// order, so the same tree always gives the same lines; it uses an explicit
// stack, so a family line of any depth is walked safely.
#include "qvl/migrate/parentage_checks.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "qvl/store/families/child_link.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"

namespace qvl::migrate {
namespace {

// A person without a summary still gets a line, so a broken link is reported under a placeholder
// and not dropped.
std::string display_name_or_missing(store::TreeDocument& doc, std::int64_t person_id) {
  auto summary = store::get_person_summary(doc, person_id);
  return summary ? summary->display_name : std::string("[missing person]");
}

// Equal natures are shown once; differing ones are joined in first, second order, as in "birth /
// adopted".
std::string nature_text(const ChildNatures& natures) {
  return natures.first == natures.second ? natures.first : natures.first + " / " + natures.second;
}

// Parents are numbered from 0 upward, so the largest value can serve as the mark for "not a
// parent".
constexpr std::uint32_t no_parent = std::numeric_limits<std::uint32_t>::max();

// One parent-to-child edge, the relationship it comes from, and the child's
// number among the parents (no_parent: none).
struct Edge {
  std::int64_t child = 0;
  std::int64_t relationship = 0;
  std::uint32_t child_number = no_parent;
};

// Both maps are searched from end to end by value, a cost paid only for an edge that closes a
// cycle.
std::string cycle_line(store::TreeDocument& doc, const Edge& edge,
                       const std::unordered_map<std::string, std::int64_t>& persons,
                       const std::unordered_map<std::string, std::int64_t>& families) {
  // Of several identifiers of one person the smallest names it, so the line
  // does not depend on the map's order.
  std::optional<std::string> child;
  for (const auto& [xref, id] : persons)
    if (id == edge.child && (!child || xref < *child)) child = xref;
  std::vector<std::string> family_xrefs;
  // Several source families may map to one relationship. All are listed, and sorted because the
  // map's own order is not fixed.
  for (const auto& [xref, id] : families)
    if (id == edge.relationship) family_xrefs.push_back("@" + xref + "@");
  std::sort(family_xrefs.begin(), family_xrefs.end());
  // Gives for example "@I3@ in @F1@, @F2@", which describe_child_link puts in brackets after the
  // names.
  std::string context = child ? "@" + *child + "@" : std::string("unknown INDI");
  context += " in ";
  for (std::size_t i = 0; i < family_xrefs.size(); ++i) context += (i ? ", " : "") + family_xrefs[i];
  return describe_child_link(doc, edge.child, edge.relationship, context) +
         ": ancestor cycle detected; source link retained for review";
}

}  // namespace

// The result has three states: an error text, the natures of a link that already exists (nothing
// is written then), or an empty optional when the link was newly added.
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
  // The first link wins: the natures passed in are ignored, and the stored ones go back so the
  // caller can name them as kept.
  if (*existing) return *existing;
  if (auto added = store::add_child_link(doc, relationship_id, child_id, first_nature); !added)
    return std::unexpected(store::format_store_error(added.error()));
  // add_child_link takes a single nature, so a differing second one needs its own update. Skipping
  // the update for equal natures relies on the added link holding that one nature for both
  // parents.
  if (second_nature != first_nature) {
    auto updated =
        store::execute_sql(doc, "UPDATE child_link SET mother_nature=?3 WHERE relationship_id=?1 AND child_id=?2",
                           {relationship_id, child_id, second_nature});
    if (!updated) return std::unexpected(store::format_store_error(updated.error()));
  }
  return std::optional<ChildNatures>();
}

// Builds "A, child of B and C (context)", with the partners in person1, person2 order. An empty
// partner slot is passed over; if no name is left, or the relationship can't be read, the text
// says "no recorded parent".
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

std::string describe_duplicate_attachment(store::TreeDocument& doc, std::int64_t child_id, std::int64_t relationship_id,
                                          std::string_view context, const ChildNatures& kept,
                                          std::string_view outcome) {
  return describe_child_link(doc, child_id, relationship_id, context) +
         ": duplicate attachment; kept the first link (parent type " + nature_text(kept) + "); " + std::string(outcome);
}

// Runs in three steps: count the edges of each parent, place them in one array, then walk that
// array depth first. Cycles only add lines to warnings and change no link; the error return is for
// a failed read of the link table.
std::expected<void, std::string> report_ancestor_cycles(store::TreeDocument& doc, std::vector<std::string>& warnings,
                                                        const std::unordered_map<std::string, std::int64_t>& persons,
                                                        const std::unordered_map<std::string, std::int64_t>& families,
                                                        const std::optional<KnownChildLinks>& known) {
  // The links the caller knows are the last ones; only those before them
  // are read.
  std::string sql =
      "SELECT r.person1_id, r.person2_id, cl.child_id, r.id FROM child_link cl "
      "JOIN relationship r ON r.id=cl.relationship_id";
  std::vector<store::SqlParam> below;
  // Without known links the whole table is read. With them, first_id is the bound, so no link is
  // taken both from the table and from the caller.
  if (known) {
    sql += " WHERE cl.id<?1";
    below.push_back(known->first_id);
  }
  sql += " ORDER BY cl.id";
  auto read = store::collect_rows<ParentageLink>(
      doc, sql, below, [](const store::Row& row) -> std::expected<ParentageLink, store::StoreError> {
        // Either partner of a relationship may be null, so both are read as optional; child and
        // relationship ids are required.
        auto first = row.get_optional_i64(0);
        if (!first) return std::unexpected(first.error());
        auto second = row.get_optional_i64(1);
        if (!second) return std::unexpected(second.error());
        auto child = row.get_i64(2);
        if (!child) return std::unexpected(child.error());
        auto relationship = row.get_i64(3);
        if (!relationship) return std::unexpected(relationship.error());
        return ParentageLink{*first, *second, *child, *relationship};
      });
  if (!read) return std::unexpected(store::format_store_error(read.error()));
  // The links read come before the known ones, which keeps id order over both parts without
  // copying them together. The spans only point into read and known, so neither may change while
  // they are in use.
  const std::span<const ParentageLink> parts[] = {*read,
                                                  known ? std::span(known->links) : std::span<const ParentageLink>()};

  // The parents in first-seen order, numbered, with the number of their
  // edges; the edges of parent k are then edges[begin[k]] up to
  // edges[begin[k + 1]], in link order.
  std::unordered_map<std::int64_t, std::uint32_t> numbers;
  std::vector<std::uint32_t> counts;
  // Two edges per link is the upper bound, reached when both partners are recorded. It also bounds
  // the number of parents, so numbers need not grow later.
  std::size_t edge_count = 0;
  for (const auto& part : parts) edge_count += 2 * part.size();
  numbers.reserve(edge_count);
  for (const auto& part : parts)
    for (const ParentageLink& link : part)
      for (const auto& parent : {link.person1, link.person2}) {
        if (!parent) continue;
        // The next free number is the current size of counts. It is used only if the parent is
        // new, and counts then grows by one, so the two containers stay in step.
        auto [slot, fresh] = numbers.try_emplace(*parent, static_cast<std::uint32_t>(counts.size()));
        if (fresh) counts.push_back(0);
        ++counts[slot->second];
      }
  const std::size_t parent_count = counts.size();
  // Running totals with one extra slot at the end: counts 2, 1, 3 give begin 0, 2, 3, 6, so parent
  // 1 owns only edges[2] and the last parent needs no special case.
  std::vector<std::uint32_t> begin(parent_count + 1, 0);
  for (std::size_t k = 0; k < parent_count; ++k) begin[k + 1] = begin[k] + counts[k];
  std::vector<Edge> edges(begin.back());
  // One write position per parent, starting at the front of its range; the closing total is left
  // out because it belongs to no parent.
  std::vector<std::uint32_t> filled(begin.begin(), begin.end() - 1);
  for (const auto& part : parts)
    for (const ParentageLink& link : part)
      for (const auto& parent : {link.person1, link.person2}) {
        if (!parent) continue;
        // This pass must visit the same links and skip the same empty partners as the counting
        // pass, or a parent's edges would run into the next range. The lookup can't fail, since
        // the first pass numbered every parent. Child numbers wait until all edges are placed.
        edges[filled[numbers.find(*parent)->second]++] = {link.child, link.relationship, no_parent};
      }
  // A child who is no one's parent has no links to follow, so reaching it
  // closes no cycle.
  for (Edge& edge : edges)
    if (auto found = numbers.find(edge.child); found != numbers.end()) edge.child_number = found->second;

  // InProgress means the parent is on the stack now, so it is an ancestor of whatever is being
  // visited. Finished means all its edges have been followed.
  enum class State : std::uint8_t { Unvisited, InProgress, Finished };
  std::vector<State> states(parent_count, State::Unvisited);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
  // Every parent is tried as a start, so family lines not connected to each other are covered too.
  for (std::uint32_t start = 0; start < parent_count; ++start) {
    if (states[start] != State::Unvisited) continue;
    states[start] = State::InProgress;
    stack.emplace_back(start, begin[start]);
    while (!stack.empty()) {
      // These are references into the stack, so advancing next is remembered when the walk comes
      // back to this parent. They must not be used after the emplace_back below, which may move
      // the stack's storage.
      auto& [parent, next] = stack.back();
      if (next == begin[parent + 1]) {
        states[parent] = State::Finished;
        stack.pop_back();
        continue;
      }
      const Edge& edge = edges[next++];
      if (edge.child_number == no_parent) continue;
      // The state is set before the push, so no parent is ever stacked twice and the walk ends
      // even in a cycle. A Finished child is passed over without a warning: two lines meeting in
      // one descendant are not a cycle.
      if (states[edge.child_number] == State::Unvisited) {
        states[edge.child_number] = State::InProgress;
        stack.emplace_back(edge.child_number, begin[edge.child_number]);
      } else if (states[edge.child_number] == State::InProgress) {
        // With A parent of B and B parent of A, the walk from A stacks B, then B's edge finds A
        // InProgress, and the line names A as child of B. A person linked as their own child is
        // caught the same way.
        warnings.push_back(cycle_line(doc, edge, persons, families));
      }
    }
  }
  return {};
}

}  // namespace qvl::migrate
