// Family link checks and the checked family edits.
#include "qvl/store/families/family_links.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/describe.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {
namespace {

// Checks proposed changes to couples and parent links against the tree document, and refuses bad
// ones with a message the user can act on. The small checks build on each other: members must
// exist and differ before the search for ancestor cycles runs, and both must pass before the
// search for a duplicate parent set. The functions at the end run the checks an edit needs and
// only then call the code that writes. Nothing is kept between calls, so each answer reflects the
// document at that moment.
StoreError refusal(std::string text) { return StoreError::message(std::move(text)); }

// The message gives the id because a missing person has no name to show.
[[nodiscard]] std::expected<void, StoreError> require_person(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(exists, person_exists(doc, id));
  if (!exists)
    return std::unexpected(refusal("Person #" + std::to_string(id) + " no longer exists. Choose another person."));
  return {};
}

// Collects ids downward from person: the query starts with person itself, then adds the children
// of each relationship in which a collected id is either partner. With 2 a child of 1 and 3 a
// child of 2, person 1 collects {1, 2, 3}, so parent 3 gives true. UNION drops ids already
// collected, which ends the recursion even if the stored links contain a loop; UNION ALL would
// not.
[[nodiscard]] std::expected<bool, StoreError> is_descendant_or_self(TreeDocument& doc, std::int64_t person,
                                                                    std::int64_t parent) {
  QVL_TRY(found, query_integer(doc,
                               "WITH RECURSIVE descendants(id) AS (SELECT ?1 UNION "
                               "SELECT cl.child_id FROM child_link cl JOIN relationship r ON r.id=cl.relationship_id "
                               "JOIN descendants d ON d.id=r.person1_id OR d.id=r.person2_id) "
                               "SELECT EXISTS(SELECT 1 FROM descendants WHERE id=?2)",
                               {person, parent}));
  return found != 0;
}

}  // namespace

// Has no error path, so messages can be built from it directly: no id, a failed lookup and a blank
// name all give the same placeholder.
std::string person_name_label(TreeDocument& doc, std::optional<std::int64_t> person_id) {
  constexpr std::string_view kNoName = "[No Spouse Entered]";
  if (!person_id) return std::string(kNoName);
  auto summary = get_person_summary(doc, *person_id);
  // Trimming serves the blank test only; the name is returned with its spaces as stored.
  if (!summary || core::trim_white_space(summary->display_name).empty()) return std::string(kNoName);
  return summary->display_name;
}

// One place in the couple may be empty, but not both.
std::expected<void, StoreError> validate_couple_members(TreeDocument& doc, std::optional<std::int64_t> first,
                                                        std::optional<std::int64_t> second) {
  if (!first && !second) return std::unexpected(refusal("Choose at least one parent or partner."));
  // Looks up whichever member is given first. For (none, 7) this covers 7 and the block below is
  // skipped; for (4, 7) it covers 4 and the block covers 7.
  QVL_CHECK(require_person(doc, first ? *first : *second));
  if (first && second) {
    QVL_CHECK(require_person(doc, *second));
    if (*first == *second)
      return std::unexpected(
          refusal(person_name_label(doc, *first) + " cannot occupy both places in a couple. Choose another person."));
  }
  return {};
}

// A new link closes a loop when the parent already sits below the child, so the search starts at
// the child and looks for each parent among its descendants.
std::expected<void, StoreError> check_no_ancestor_cycle(TreeDocument& doc, std::int64_t child_id,
                                                        std::optional<std::int64_t> first_parent,
                                                        std::optional<std::int64_t> second_parent) {
  // Only the child is looked up here; the callers in this file run validate_couple_members first
  // to cover the parents.
  QVL_TRY(child_exists, person_exists(doc, child_id));
  if (!child_exists)
    return std::unexpected(refusal("Child #" + std::to_string(child_id) + " no longer exists. Choose another person."));
  for (std::optional<std::int64_t> parent : {first_parent, second_parent}) {
    if (!parent) continue;
    QVL_TRY(cycle, is_descendant_or_self(doc, child_id, *parent));
    // The search also reports a cycle when both ids are equal, since it starts from the child
    // itself. Testing equality first gives that case its own message.
    if (*parent == child_id)
      return std::unexpected(refusal(person_name_label(doc, child_id) +
                                     " cannot be their own parent: this would create an ancestor cycle. "
                                     "Choose another parent."));
    if (cycle)
      return std::unexpected(refusal("Cannot make " + person_name_label(doc, *parent) + " a parent of " +
                                     person_name_label(doc, child_id) +
                                     ": this would create an ancestor cycle. Remove or correct the "
                                     "conflicting parent link first."));
  }
  return {};
}

// Refuses a second link from the child to the same two parents, in either order.
// except_relationship leaves one couple out of the search; without it all of the child's couples
// count.
std::expected<void, StoreError> check_parent_set_unique(TreeDocument& doc, std::int64_t child_id,
                                                        std::optional<std::int64_t> first_parent,
                                                        std::optional<std::int64_t> second_parent,
                                                        std::optional<std::int64_t> except_relationship) {
  QVL_CHECK(validate_couple_members(doc, first_parent, second_parent));
  QVL_CHECK(check_no_ancestor_cycle(doc, child_id, first_parent, second_parent));
  // IS is used because an absent parent is NULL, and NULL = NULL is not true in SQL. Parents (5,
  // none) therefore match a couple stored as (5, NULL) or (NULL, 5).
  QVL_TRY(other, query_first_row<std::int64_t>(
                     doc,
                     "SELECT r.id FROM child_link cl JOIN relationship r ON r.id=cl.relationship_id "
                     "WHERE cl.child_id=?1 AND (?4 IS NULL OR r.id<>?4) AND "
                     "((r.person1_id IS ?2 AND r.person2_id IS ?3) OR (r.person1_id IS ?3 AND r.person2_id IS ?2)) "
                     "LIMIT 1",
                     {child_id, first_parent, second_parent, except_relationship},
                     [](const Row& row) { return row.get_i64(0); }));
  if (other)
    return std::unexpected(refusal(person_name_label(doc, child_id) + " is already attached to the parent set " +
                                   person_name_label(doc, first_parent) + " and " +
                                   person_name_label(doc, second_parent) + " through couple #" +
                                   std::to_string(*other) + ". Edit the existing parent set instead."));
  return {};
}

// Absent optional values are skipped, so a caller can check just the parts it means to change; the
// link itself must exist in every case.
std::expected<void, StoreError> validate_child_link_edit(TreeDocument& doc, std::int64_t child_id,
                                                         std::int64_t relationship_id,
                                                         const std::optional<std::string>& father_nature,
                                                         const std::optional<std::string>& mother_nature,
                                                         std::optional<std::int64_t> child_order) {
  QVL_TRY(linked, query_integer(doc, "SELECT EXISTS(SELECT 1 FROM child_link WHERE child_id=?1 AND relationship_id=?2)",
                                {child_id, relationship_id}));
  if (!linked)
    return std::unexpected(refusal(person_name_label(doc, child_id) + " has no parent link to couple #" +
                                   std::to_string(relationship_id) +
                                   ". Reopen Relationships and choose an existing link."));
  // The list holds pointers to avoid copying the optionals. One star reaches the optional, two
  // reach its text.
  for (const std::optional<std::string>* nature : {&father_nature, &mother_nature}) {
    if (*nature && !is_vocabulary_key(child_natures(), **nature))
      return std::unexpected(refusal("Unknown parent relationship type " +
                                     json::quote_text(**nature, json::C1Controls::Kept) +
                                     ". Choose a type from the relationship list."));
  }
  if (child_order && *child_order < 0) return std::unexpected(refusal("Child order must be zero or greater."));
  return {};
}

// Returns the couple's id, whether it was found or created.
std::expected<std::int64_t, StoreError> link_spouse_relationship(TreeDocument& doc, std::int64_t first,
                                                                 std::optional<std::int64_t> second,
                                                                 std::string_view status) {
  QVL_CHECK(validate_couple_members(doc, first, second));
  QVL_TRY(couple, find_or_create_couple(doc, first, second));
  // An empty status skips this write, so a couple that already exists keeps the status it had.
  if (!status.empty()) QVL_CHECK(set_relationship_status(doc, couple, status));
  log_change(doc, "relationship", couple, "spouse-link", status);
  return couple;
}

// A parent set the child already has is not refused here; check_parent_set_unique is the separate
// test for that.
std::expected<std::int64_t, StoreError> set_parents_validated(TreeDocument& doc, std::int64_t child_id,
                                                              std::optional<std::int64_t> first_parent,
                                                              std::optional<std::int64_t> second_parent,
                                                              std::string_view nature) {
  QVL_CHECK(validate_couple_members(doc, first_parent, second_parent));
  QVL_CHECK(check_no_ancestor_cycle(doc, child_id, first_parent, second_parent));
  return link_parents_in_frame(doc, child_id, first_parent, second_parent, nature);
}

// The edit must name an existing link.
std::expected<void, StoreError> update_child_link_validated(TreeDocument& doc, const ChildLinkEdit& edit) {
  QVL_CHECK(validate_child_link_edit(doc, edit.child_id, edit.relationship_id, edit.father_nature, edit.mother_nature,
                                     edit.child_order));
  return apply_child_link_update(doc, edit);
}

}  // namespace qvl::store
