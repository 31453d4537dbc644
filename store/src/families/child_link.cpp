// Child links of couples.
#include "qvl/store/families/child_link.hpp"

#include <algorithm>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Adds, lists and edits the rows that tie a child to a couple. A new link becomes preferred when
// the child has no preferred link yet, and an edit that sets the flag first clears it on the
// child's other links. The children of a couple are placed by child_order, where a new child goes
// last and a moved one causes the couple's children to be renumbered from 1. The update runs
// inside with_genealogy_edit, while the add and the two reads work directly on the document they
// get.
std::expected<void, StoreError> add_child_link(TreeDocument& doc, std::int64_t relationship_id, std::int64_t child_id,
                                               std::string_view nature) {
  // The highest order plus one: after 1, 2 and 5 the new child gets 6. A couple without children
  // starts at 1, because MAX over no rows is NULL and COALESCE turns that into 0.
  QVL_TRY(place, query_integer(doc, "SELECT COALESCE(MAX(child_order),0)+1 FROM child_link WHERE relationship_id=?1",
                               {relationship_id}));
  std::string_view trimmed = core::trim_white_space(nature);
  // A blank nature is stored as birth. The same text then fills both the father's and the mother's
  // column.
  std::string_view stored = trimmed.empty() ? std::string_view("birth") : trimmed;
  // OR IGNORE skips a row that would break a uniqueness constraint instead of failing.
  QVL_CHECK(execute_sql(doc,
                        "INSERT OR IGNORE INTO child_link(child_id, relationship_id, father_nature, "
                        "mother_nature, child_order, preferred) VALUES(?1,?2,?3,?4,?5,"
                        "CASE WHEN NOT EXISTS(SELECT 1 FROM child_link WHERE child_id=?1 AND preferred=1) "
                        "THEN 1 ELSE 0 END)",
                        {child_id, relationship_id, stored, stored, place}));
  log_change(doc, "child_link", child_id, "add", std::to_string(relationship_id));
  return {};
}

// A true include_private lets each row pass the privacy test; otherwise the links with private = 0
// remain. The id settles equal child orders, so the list comes out the same each time.
std::expected<std::vector<ChildLinkEntry>, StoreError> child_links_of_relationship(TreeDocument& doc,
                                                                                   std::int64_t relationship_id,
                                                                                   bool include_private) {
  return collect_rows<ChildLinkEntry>(doc,
                                      "SELECT child_id, father_nature, mother_nature, child_order FROM child_link "
                                      "WHERE relationship_id=?1 AND (?2 OR private = 0) ORDER BY child_order, id",
                                      {relationship_id, include_private},
                                      [](const Row& row) -> std::expected<ChildLinkEntry, StoreError> {
                                        QVL_TRY(child, row.get_i64(0));
                                        QVL_TRY(father, row.get_text(1));
                                        QVL_TRY(mother, row.get_text(2));
                                        QVL_TRY(order, row.get_i64(3));
                                        return ChildLinkEntry{child, std::move(father), std::move(mother), order};
                                      });
}

// The person may stand in either partner slot. DISTINCT lists a child once even when several rows
// lead to it, and the last condition leaves out a person linked as their own child.
std::expected<std::vector<std::int64_t>, StoreError> preferred_children(TreeDocument& doc, std::int64_t person_id) {
  return query_id_column(doc,
                         "SELECT DISTINCT cl.child_id FROM child_link cl JOIN relationship r "
                         "ON r.id=cl.relationship_id WHERE cl.preferred=1 AND "
                         "(r.person1_id=?1 OR r.person2_id=?1) AND cl.child_id<>?1",
                         {person_id});
}

std::expected<void, StoreError> apply_child_link_update(TreeDocument& doc, const ChildLinkEdit& edit) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    if (edit.preferred == true) {
      QVL_CHECK(execute_sql(d,
                            "UPDATE child_link SET preferred=0 WHERE child_id=?1 AND relationship_id<>?2 "
                            "AND preferred<>0",
                            {edit.child_id, edit.relationship_id}));
    }
    // Only fixed column names enter the statement; every value is bound.
    std::string set_list;
    std::vector<SqlParam> values;
    // The value is appended before its clause is built, so the new size is its parameter number:
    // father nature and preferred alone give father_nature = ?1, preferred = ?2.
    auto push_set_clause = [&](std::string_view column, SqlParam value) {
      values.push_back(value);
      if (!set_list.empty()) set_list += ", ";
      set_list += std::string(column) + " = ?" + std::to_string(values.size());
    };
    if (edit.father_nature) push_set_clause("father_nature", *edit.father_nature);
    if (edit.mother_nature) push_set_clause("mother_nature", *edit.mother_nature);
    if (edit.child_order) {
      // The siblings are read without the moved child, so that it can be put back at its new place
      // in their current order.
      QVL_TRY(children, query_id_column(d,
                                        "SELECT child_id FROM child_link WHERE relationship_id=?1 AND "
                                        "child_id<>?2 ORDER BY child_order, id",
                                        {edit.relationship_id, edit.child_id}));
      // Turns the order, counted from 1, into an index, with anything below 1 going to the front.
      // Among siblings A, B, C an order of 2 gives index 1 and the list A, child, B, C; an order
      // of 99 gives 98, which the next line cuts to 3, the end.
      std::size_t index = static_cast<std::size_t>(std::max<std::int64_t>(*edit.child_order - 1, 0));
      children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(index, children.size())), edit.child_id);
      // Writing the whole list anew also closes gaps and ties in the stored orders.
      for (std::size_t i = 0; i < children.size(); ++i) {
        QVL_CHECK(execute_sql(d, "UPDATE child_link SET child_order=?3 WHERE relationship_id=?1 AND child_id=?2",
                              {edit.relationship_id, children[i], static_cast<std::int64_t>(i + 1)}));
      }
    }
    if (edit.preferred) push_set_clause("preferred", *edit.preferred);
    // An edit of the child order alone ends here, since an UPDATE with an empty SET list would not
    // compile.
    if (set_list.empty()) return {};
    // The two keys go last and take their numbers from the final size: after two fields they are
    // ?3 and ?4.
    values.push_back(edit.child_id);
    values.push_back(edit.relationship_id);
    std::string sql = "UPDATE child_link SET " + set_list + " WHERE child_id = ?" + std::to_string(values.size() - 1) +
                      " AND relationship_id = ?" + std::to_string(values.size());
    QVL_TRY(changed, execute_sql(d, sql, values));
    if (changed == 0) return std::unexpected(StoreError::message("child link not found"));
    return {};
  });
}

}  // namespace qvl::store
