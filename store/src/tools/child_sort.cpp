// Child sorting. A family counts as sorted when its links already stand in
// birth order, whatever numbers their child_order holds; only unsorted
// families are renumbered, so gaps elsewhere stay as they are.
#include "qvl/store/tools/child_sort.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/tools/id_list_snapshots.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::tools {

namespace {

// One child of one family, in the family's current order.
struct ChildEntry {
  // The family the link belongs to. Rows are cut into families by this id.
  std::int64_t relationship_id = 0;
  // The id of the child_link row, not of the person. The order belongs to the link, so a child of
  // two families has a separate place in each.
  std::int64_t link_id = 0;
  std::string name;
  std::optional<std::string> birth_sort;
};

// Children with a key first, by key bytes; equal and missing keys keep
// their order because the sort is stable.
bool born_before(const ChildEntry& a, const ChildEntry& b) {
  // Reached when at least one key is missing: true only if a has a key and b has none. Two missing
  // keys give false both ways, which makes them equal and keeps the ordering valid for the sort.
  if (!a.birth_sort || !b.birth_sort) return a.birth_sort.has_value() && !b.birth_sort.has_value();
  return *a.birth_sort < *b.birth_sort;
}

// Compares one family's current order with its birth order and returns a row only if they differ.
// For links 11 (key 1850), 12 (no key) and 13 (key 1848) the sorted order is 13, 11, 12, and
// new_orders becomes (13,1), (11,2), (12,3).
[[nodiscard]] std::expected<std::optional<ChildOrderPreview>, StoreError> family_row(
    TreeDocument& doc, const std::vector<ChildEntry>& current) {
  // A single child cannot be out of order. The check also guarantees that front() below has an
  // element.
  if (current.size() < 2) return std::optional<ChildOrderPreview>{};
  std::vector<ChildEntry> sorted = current;
  std::stable_sort(sorted.begin(), sorted.end(), born_before);
  // Compares link ids and not names, so two siblings of the same name that change places still
  // count as unsorted.
  bool same = std::equal(current.begin(), current.end(), sorted.begin(),
                         [](const ChildEntry& a, const ChildEntry& b) { return a.link_id == b.link_id; });
  if (same) return std::optional<ChildOrderPreview>{};
  ChildOrderPreview row;
  row.relationship_id = current.front().relationship_id;
  // A missing partner matches no person, so a family with one known parent shows just that name,
  // without the separator. With no parent at all the text is empty.
  QVL_TRY(parents, query_optional_text(doc,
                                       "SELECT COALESCE(group_concat(p.display_name, ' & '), '') FROM relationship r\n"
                                       "JOIN person p ON p.id IN (r.person1_id, r.person2_id) WHERE r.id=?1",
                                       {row.relationship_id}));
  row.parents = parents.value_or("");
  std::int64_t order = 0;
  for (const ChildEntry& child : current) row.before.push_back(child.name);
  for (const ChildEntry& child : sorted) {
    row.after.push_back(child.name);
    // Numbers run from 1 without gaps and cover the whole family, including children whose place
    // did not change.
    row.new_orders.emplace_back(child.link_id, ++order);
  }
  return row;
}

}  // namespace

std::expected<std::vector<ChildOrderPreview>, StoreError> child_sort_preview_rows(TreeDocument& doc) {
  // The ordering does two jobs: it puts the links of one family next to each other, which the loop
  // below relies on, and it gives the current order, with the link id deciding between equal
  // child_order values.
  QVL_TRY(children, collect_rows<ChildEntry>(doc,
                                             "SELECT cl.relationship_id, cl.id, p.display_name, p.birth_sort\n"
                                             "FROM child_link cl JOIN person p ON p.id=cl.child_id\n"
                                             "ORDER BY cl.relationship_id, cl.child_order, cl.id",
                                             {}, [](const Row& row) -> std::expected<ChildEntry, StoreError> {
                                               ChildEntry out;
                                               QVL_TRY(relationship_id, row.get_i64(0));
                                               QVL_TRY(link_id, row.get_i64(1));
                                               QVL_TRY(name, row.get_optional_text(2));
                                               QVL_TRY(birth_sort, row.get_optional_text(3));
                                               out.relationship_id = relationship_id;
                                               out.link_id = link_id;
                                               out.name = name.value_or("");
                                               out.birth_sort = std::move(birth_sort);
                                               return out;
                                             }));
  std::vector<ChildOrderPreview> rows;
  auto begin = children.begin();
  while (begin != children.end()) {
    // Finds the first child of another family. The element at begin belongs to its own family, so
    // the range holds at least one child and the loop moves forward each time.
    auto end = std::find_if(begin, children.end(),
                            [&](const ChildEntry& child) { return child.relationship_id != begin->relationship_id; });
    QVL_TRY(row, family_row(doc, std::vector<ChildEntry>(begin, end)));
    if (row) rows.push_back(std::move(*row));
    begin = end;
  }
  return rows;
}

// Works out the rows afresh from the tree instead of taking an earlier preview, so the numbers fit
// the links as they stand now. Returns the number of families renumbered.
std::expected<std::uint64_t, StoreError> apply_child_sort(TreeDocument& doc) {
  QVL_TRY(rows, child_sort_preview_rows(doc));
  // With all families in order no edit is opened at all.
  if (rows.empty()) return 0;
  std::vector<std::int64_t> link_ids;
  for (const ChildOrderPreview& row : rows)
    for (const auto& [link_id, order] : row.new_orders) link_ids.push_back(link_id);
  return sort_children_edit(doc, child_sort_label, link_ids, rows);
}

// Writes the new numbers of all rows as one edit. link_ids must name each link that the rows
// renumber, because the scope is snapshotted from link_ids alone and a link left out would change
// outside it.
std::expected<std::uint64_t, StoreError> sort_children_edit(TreeDocument& doc, std::string_view label,
                                                            const std::vector<std::int64_t>& link_ids,
                                                            const std::vector<ChildOrderPreview>& rows) {
  auto scope = [&link_ids](TreeDocument& d) { return snapshot_child_link_rows(d, link_ids); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::uint64_t, StoreError> {
    for (const ChildOrderPreview& row : rows)
      for (const auto& [link_id, order] : row.new_orders)
        QVL_CHECK(execute_sql(d, "UPDATE child_link SET child_order=?2 WHERE id=?1", {link_id, order}));
    // Counts families, not links: two families of five children each give 2.
    return rows.size();
  });
}

// new_orders is left out: the preview shows names, and apply_child_sort computes its own numbers.
void write_json(json::Writer& writer, const ChildOrderPreview& row) {
  writer.begin_object();
  writer.member("relationship_id", row.relationship_id);
  writer.member("parents", row.parents);
  writer.member("before", row.before);
  writer.member("after", row.after);
  writer.end_object();
}

}  // namespace qvl::store::tools
