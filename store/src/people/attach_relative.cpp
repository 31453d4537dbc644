// Attach relative: resolving the relatives, finding the couple to start
// from, completing a one-parent set, and the step.
#include "qvl/store/people/attach_relative.hpp"

#include "qvl/store/people/attach_relative_json.hpp"

#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/person_name.hpp"
#include "qvl/core/record_codes.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/family_links.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::json {

// A relative can be given by id alone or by typed name alone, so no field is required here. The
// record is a function-local static, built on the first call, and the returned reference stays
// valid afterwards.
const Record<store::RelativePerson>& Describe<store::RelativePerson>::record() {
  static const Record<store::RelativePerson> r{"RelativePerson",
                                               {
                                                   optional<&store::RelativePerson::id>("id"),
                                                   defaulted<&store::RelativePerson::name>("name"),
                                                   defaulted<&store::RelativePerson::sex>("sex"),
                                               }};
  return r;
}

// Nature and status are required for every role, although status is read only when a spouse is
// attached. The couple id and both persons may be left out; what a missing one means depends on
// the role and is settled in attach_relative_edit and attach.
const Record<store::AttachRelative>& Describe<store::AttachRelative>::record() {
  static const Record<store::AttachRelative> r{"AttachRelative",
                                               {
                                                   required<&store::AttachRelative::person_id>("person_id"),
                                                   required<&store::AttachRelative::role>("role"),
                                                   optional<&store::AttachRelative::relationship_id>("relationship_id"),
                                                   optional<&store::AttachRelative::first>("first"),
                                                   optional<&store::AttachRelative::second>("second"),
                                                   required<&store::AttachRelative::nature>("nature"),
                                                   required<&store::AttachRelative::status>("status"),
                                               }};
  return r;
}

}  // namespace qvl::json

namespace qvl::store {

namespace {

using PersonId = std::optional<std::int64_t>;

StoreError refusal(std::string text) { return StoreError::message(std::move(text)); }

// A parent set of the selected person with one parent, to be completed in
// place with the new parent.
struct Completion {
  // Keeps the ids from before the update, because complete_parent_set looks at which side is empty
  // here to decide which nature to write.
  RelationshipRow couple;  //!< the set as it was
  std::int64_t added = 0;  //!< the new parent, taking the empty slot
  PersonId first;          //!< person1 after completion
  PersonId second;         //!< person2 after completion
};

// The existing person, or a new one made from the typed name (nothing for
// a blank name). New persons are appended to `created`.
[[nodiscard]] std::expected<PersonId, StoreError> resolve_relative_person(
    TreeDocument& doc, std::vector<std::int64_t>& created, const std::optional<RelativePerson>& relative) {
  // A missing relative is not an error at this point. The spouse and child roles refuse an empty
  // first person later, while the parents role accepts one parent without the other.
  if (!relative) return PersonId{};
  // An id wins over the typed fields: name and sex are ignored, and the person is not added to
  // `created`.
  if (relative->id) {
    QVL_TRY(exists, person_exists(doc, *relative->id));
    if (!exists)
      return std::unexpected(
          refusal(fmt::format("Person #{} no longer exists. Choose another person.", *relative->id)));
    return relative->id;
  }
  const core::TypedName typed = core::split_typed_name(relative->name);
  // Returns before any insert, so a blank name leaves no empty person behind. A suffix on its own
  // is enough to create one.
  if (typed.given.empty() && typed.surname.empty() && typed.suffix.empty()) return PersonId{};
  PersonInput input;
  input.names.push_back(core::new_person_name(typed.given, typed.surname));
  if (!typed.suffix.empty()) input.names.back().suffix = typed.suffix;
  input.sex = core::parse_sex_letter(relative->sex);
  QVL_TRY(id, insert_person(doc, input));
  // Runs before the caller snapshots the new person rows, so whatever the refresh writes there is
  // part of the recorded state.
  QVL_CHECK(refresh_person_summary(doc, id));
  created.push_back(id);
  return PersonId{id};
}

// Whether the selected person's link to the set has, on the side of its one
// parent, the requested nature (a blank stored nature reads as "birth").
// A missing link is the access layer's error.
[[nodiscard]] std::expected<bool, StoreError> parent_side_nature_matches(TreeDocument& doc,
                                                                         const RelationshipRow& couple,
                                                                         std::int64_t child_id,
                                                                         std::string_view nature) {
  // Expects a couple with exactly one parent, which completion_target has checked. Person1 is the
  // father side and person2 the mother side. A column name cannot be a bound parameter, so it is
  // picked from two literals and only the ids are bound.
  std::string_view column = couple.person1_id ? "father_nature" : "mother_nature";
  QVL_TRY(stored, query_row<std::optional<std::string>>(
                      doc, fmt::format("SELECT {} FROM child_link WHERE child_id=?1 AND relationship_id=?2", column),
                      {child_id, couple.id}, [](const Row& row) { return row.get_optional_text(0); }));
  std::string_view value = stored ? std::string_view(*stored) : std::string_view();
  // Null, empty and white-space values all count as "birth", so a request for "birth" matches them
  // and any other nature does not. A stored value that is not blank is compared exactly, without
  // trimming.
  if (core::trim_white_space(value).empty()) value = "birth";
  return value == nature;
}

// The one-parent set the parents request completes, if any. A set named by
// the request is completed with whichever new person is not its parent; the
// person's own first set only when the request names its parent and the
// link on that parent's side has the requested nature.
[[nodiscard]] std::expected<std::optional<Completion>, StoreError> completion_target(TreeDocument& doc,
                                                                                     const AttachRelative& request,
                                                                                     PersonId first, PersonId second) {
  // The preferred link comes first, then the lowest link id. The result is empty when the person
  // has no parent set, and it is not used when the request names a set.
  QVL_TRY(first_set,
          query_first_row<std::int64_t>(
              doc, "SELECT relationship_id FROM child_link WHERE child_id=?1 ORDER BY preferred DESC, id LIMIT 1",
              {request.person_id}, [](const Row& row) { return row.get_i64(0); }));
  const bool named = request.relationship_id.has_value();
  PersonId candidate = named ? request.relationship_id : first_set;
  if (!candidate) return std::nullopt;
  QVL_CHECK(validate_child_link_edit(doc, request.person_id, *candidate, std::nullopt, std::nullopt, std::nullopt));
  QVL_TRY(couple, get_relationship_row(doc, *candidate));
  // Equal answers mean both slots are filled or both are empty, and neither can be completed.
  // Persons 7 and 9 stop here; 7 with an empty second slot goes on.
  if (couple.person1_id.has_value() == couple.person2_id.has_value()) return std::nullopt;
  const std::int64_t present = couple.person1_id ? *couple.person1_id : *couple.person2_id;
  PersonId added;
  // The request may name the present parent in either position. With 7 present, the pairs (7, 12)
  // and (12, 7) both give 12 as the parent to add. An empty optional never equals an id, so a
  // missing person cannot match.
  if (first == present || second == present) {
    added = first == present ? second : first;
    // Only the parent already in the set was named, so there is nobody to fill the empty slot.
    if (!added) return std::nullopt;
    // A set found by default must also agree on the nature. Otherwise nothing is completed and
    // attach goes on to set the parents as a pair of their own.
    if (!named) {
      QVL_TRY(matches, parent_side_nature_matches(doc, couple, request.person_id, request.nature));
      if (!matches) return std::nullopt;
    }
  } else if (named && first.has_value() != second.has_value()) {
    // Neither person is the present parent, but the caller chose this set and gave exactly one
    // person, so that one is the parent to add.
    added = first ? first : second;
  } else {
    // Two new persons cannot both fit one empty slot, and a set the request did not name is left
    // alone when its parent is not mentioned.
    return std::nullopt;
  }
  // The present parent keeps its side and the new one takes the other, whatever their order in the
  // request. A couple of (empty, 9) with the request (9, 12) becomes (12, 9).
  PersonId completed_first = couple.person1_id ? couple.person1_id : added;
  PersonId completed_second = couple.person2_id ? couple.person2_id : added;
  QVL_TRY(other, find_couple(doc, completed_first, completed_second));
  if (other && *other != couple.id)
    return std::unexpected(refusal(
        "These parents already have another couple. Review the existing parent sets before completing this one."));
  // `added` has a value here, since each path above either filled it or returned.
  return Completion{std::move(couple), *added, completed_first, completed_second};
}

// The couple's child links and, for the parents role, every parent link of
// the selected person (the edit may move its preferred flag).
[[nodiscard]] std::expected<RowSnapshot, StoreError> snapshot_attach_child_links(TreeDocument& doc,
                                                                                 std::string_view role,
                                                                                 std::int64_t person_id,
                                                                                 PersonId couple) {
  // With no couple the first condition compares with null and matches nothing, so only the parents
  // role can still yield rows. The before and after snapshots share this filter so that they cover
  // the same links.
  return snapshot_rows(doc, "child_link", "relationship_id=?1 OR (?2 AND child_id=?3)",
                       {couple, role == "parents", person_id});
}

// Fills the empty slot of the set with the new parent; the selected person's
// link gets the nature on that side and becomes its preferred set.
[[nodiscard]] std::expected<void, StoreError> complete_parent_set(TreeDocument& doc, const AttachRelative& request,
                                                                  const Completion& target) {
  // Filling the slot changes the parents of every child linked to this couple, not just the
  // selected person. Each is checked against the completed pair before the update, leaving out
  // this couple itself, and one conflict stops the whole step.
  QVL_TRY(children, child_links_of_relationship(doc, target.couple.id, true));
  for (const ChildLinkEntry& child : children)
    QVL_CHECK(check_parent_set_unique(doc, child.child_id, target.first, target.second, target.couple.id));
  QVL_CHECK(execute_sql(doc,
                        "UPDATE relationship SET person1_id=?2, person2_id=?3, updated_at=datetime('now') WHERE id=?1",
                        {target.couple.id, target.first, target.second}));
  // Exactly one of the two conditions below holds, because the set had one parent. For a couple of
  // (7, empty) only the mother nature is filled in. The links of the couple's other children are
  // not edited here.
  ChildLinkEdit natures{request.person_id, target.couple.id, {}, {}, {}, {}};
  if (!target.couple.person1_id) natures.father_nature = request.nature;
  if (!target.couple.person2_id) natures.mother_nature = request.nature;
  QVL_CHECK(update_child_link_validated(doc, natures));
  ChildLinkEdit preferred{request.person_id, target.couple.id, {}, {}, {}, true};
  return update_child_link_validated(doc, preferred);
}

// What the step touched, handed back so that the caller can snapshot the couple afterwards, even
// when it did not exist before, and report the relative.
struct Attached {
  std::int64_t couple = 0;    //!< the couple the edit used or created
  std::int64_t relative = 0;  //!< the relative's person id
};

// Makes the change for one role. The caller has already refused unknown roles, so whatever is
// neither spouse nor child is parents. `found` and `target` must describe the document just before
// this call.
[[nodiscard]] std::expected<Attached, StoreError> attach(TreeDocument& doc, const AttachRelative& request,
                                                         PersonId first, PersonId second, PersonId found,
                                                         const std::optional<Completion>& target) {
  const std::int64_t person = request.person_id;
  if (request.role == "spouse") {
    // Comes before the test of `found`, because without a spouse the lookup was made for the
    // selected person with no partner, and a hit there would not mean a duplicate couple.
    if (!first) return std::unexpected(refusal("Enter a spouse name or choose an existing person."));
    if (found)
      return std::unexpected(
          refusal(fmt::format("{} and {} already have couple #{}. Edit that relationship instead.",
                              person_name_label(doc, person), person_name_label(doc, first), *found)));
    QVL_TRY(couple, link_spouse_relationship(doc, person, first, request.status));
    return Attached{couple, *first};
  }
  if (request.role == "child") {
    if (!first) return std::unexpected(refusal("Enter a child name or choose an existing person."));
    // The couple here is either the one named in the request or the person's couple without a
    // partner. The child is checked against both of its parents before the link is added.
    if (found) {
      QVL_TRY(couple, get_relationship_row(doc, *found));
      QVL_CHECK(check_parent_set_unique(doc, *first, couple.person1_id, couple.person2_id, std::nullopt));
      QVL_CHECK(add_child_link(doc, couple.id, *first, request.nature));
      return Attached{couple.id, *first};
    }
    // No couple to reuse, so the child gets a parent set with the selected person as its only
    // parent, in the first slot.
    QVL_CHECK(check_parent_set_unique(doc, *first, person, std::nullopt, std::nullopt));
    QVL_TRY(couple, set_parents_validated(doc, *first, person, std::nullopt, request.nature));
    return Attached{couple, *first};
  }
  if (target) {
    QVL_CHECK(complete_parent_set(doc, request, *target));
    return Attached{target->couple.id, target->added};
  }
  QVL_CHECK(check_parent_set_unique(doc, person, first, second, std::nullopt));
  QVL_TRY(couple, set_parents_validated(doc, person, first, second, request.nature));
  // When both parents were given, the first is the one reported as the relative.
  return Attached{couple, first ? *first : *second};
}

}  // namespace

// Runs the whole step inside one genealogy edit: resolve the persons, find the couple, snapshot,
// change, snapshot again, record. The order matters, since the lookups need the ids of new persons
// and the first snapshot must precede the change. Returns the relative's person id.
std::expected<std::int64_t, StoreError> attach_relative_edit(TreeDocument& doc, const AttachRelative& request) {
  return with_genealogy_edit(doc, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
    const std::int64_t person = request.person_id;
    QVL_TRY(exists, person_exists(d, person));
    if (!exists) return std::unexpected(refusal("The selected person no longer exists. Reopen People."));
    // Checked for every role, so each dialog sends a nature from the list.
    if (!is_vocabulary_key(child_natures(), request.nature))
      return std::unexpected(refusal("Choose a parent relationship type from the list."));
    std::vector<std::int64_t> created;
    QVL_TRY(first, resolve_relative_person(d, created, request.first));
    QVL_TRY(second, resolve_relative_person(d, created, request.second));
    std::optional<Completion> target;
    if (request.role == "parents") {
      QVL_TRY(completion, completion_target(d, request, first, second));
      target = std::move(completion);
      if (target) {
        first = target->first;
        second = target->second;
      }
    }
    PersonId found;
    if (request.role == "spouse") {
      QVL_TRY(couple, find_couple(d, person, first));
      found = couple;
    } else if (request.role == "child") {
      // A named couple is accepted only if the selected person is one of its two partners, on
      // either side.
      if (request.relationship_id) {
        QVL_TRY(couple, get_relationship_row(d, *request.relationship_id));
        if (couple.person1_id != person && couple.person2_id != person)
          return std::unexpected(refusal("Choose a couple containing the selected parent."));
        found = couple.id;
      } else {
        // Without a named couple the child goes to the person's couple with no partner, so a
        // spouse is not made a parent unless the request says so.
        QVL_TRY(couple, find_couple(d, person, std::nullopt));
        found = couple;
      }
    } else if (request.role == "parents") {
      if (target) {
        found = target->couple.id;
      } else {
        // For parents this id serves only the before snapshot; attach does not read it for this
        // role.
        QVL_TRY(couple, find_couple(d, first, second));
        found = couple;
      }
    } else {
      // This refusal is what lets attach treat its last branch as the parents role.
      return std::unexpected(refusal("Choose spouse, child or parents."));
    }

    RowSnapshot before = RowSnapshot::object();
    // A couple that is yet to be created has no row here and appears only in the after snapshot.
    if (found) {
      QVL_TRY(couple_rows, snapshot_rows(d, "relationship", "id=?1", {*found}));
      merge_snapshot(before, std::move(couple_rows));
    }
    QVL_TRY(links_before, snapshot_attach_child_links(d, request.role, person, found));
    merge_snapshot(before, std::move(links_before));

    QVL_TRY(attached, attach(d, request, first, second, found, target));

    RowSnapshot after = RowSnapshot::object();
    // Uses the id from attach rather than `found`, which is empty when the step created the
    // couple.
    QVL_TRY(couple_rows, snapshot_rows(d, "relationship", "id=?1", {attached.couple}));
    merge_snapshot(after, std::move(couple_rows));
    QVL_TRY(links_after, snapshot_attach_child_links(d, request.role, person, attached.couple));
    merge_snapshot(after, std::move(links_after));
    // New persons were inserted before the first snapshot, but that one holds only couples and
    // child links, so they show up solely in the after state. With none created the array is "[]"
    // and both queries below match no rows.
    const std::string created_ids = nlohmann::json(created).dump();
    QVL_TRY(persons, snapshot_rows(d, "person", "id IN (SELECT value FROM json_each(?1))", {created_ids}));
    merge_snapshot(after, std::move(persons));
    QVL_TRY(names, snapshot_rows(d, "person_name", "person_id IN (SELECT value FROM json_each(?1))", {created_ids}));
    merge_snapshot(after, std::move(names));

    const std::int64_t affected[] = {person, attached.relative};
    // Recorded last, once both snapshots are complete; an earlier failure returns before anything
    // is written to the history.
    QVL_CHECK(record_operation(d, "attach_relative", "Add or attach relative", affected, before, after));
    return attached.relative;
  });
}

}  // namespace qvl::store
