// A person's spouse list and the Set Spouse Order edit.
#include "qvl/store/families/spouse_order.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/families/family_links.hpp"
#include "qvl/store/facts/first_fact.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

// Keeps the order relationships_of_person gives, which is the order the user sees and rearranges.
// Marriage details stay empty when there is no MARR fact or it lacks them.
std::expected<std::vector<SpouseOrderEntry>, StoreError> spouse_order_list(TreeDocument& doc, std::int64_t person_id) {
  QVL_TRY(couples, relationships_of_person(doc, person_id));
  std::vector<SpouseOrderEntry> entries;
  for (const RelationshipRow& couple : couples) {
    std::optional<std::int64_t> other = couple.person1_id == person_id ? couple.person2_id : couple.person1_id;
    // A couple without a second partner, or with the person in both slots, has no spouse to show.
    // One whose partner has no person record is left out below as well.
    if (!other || *other == person_id) continue;
    QVL_TRY(exists, person_exists(doc, *other));
    if (!exists) continue;
    QVL_TRY(marriage, first_fact(doc, {core::TargetKind::Relationship, couple.id}, "MARR"));
    SpouseOrderEntry entry{couple.id, *other, person_name_label(doc, *other), {}, {}, {}};
    if (marriage) {
      if (marriage->place_id) {
        QVL_TRY(place, place_name(doc, *marriage->place_id));
        entry.marriage_place = std::move(place);
      }
      // The trimming serves the test alone: blank text leaves the date empty, other text is kept
      // with its spaces as entered.
      if (marriage->date_text && !core::trim_white_space(*marriage->date_text).empty())
        entry.marriage_date = std::move(marriage->date_text);
      if (marriage->date_sort1 && !marriage->date_sort1->empty()) entry.marriage_sort = std::move(marriage->date_sort1);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Accepts any rearrangement of the couples spouse_order_list returns right now and refuses every
// other list before an edit is begun.
std::expected<std::int64_t, StoreError> set_spouse_order_edit(TreeDocument& doc, std::int64_t person_id,
                                                              const std::vector<std::int64_t>& relationship_ids) {
  QVL_TRY(current, spouse_order_list(doc, person_id));
  std::vector<std::int64_t> shown;
  for (const SpouseOrderEntry& entry : current) shown.push_back(entry.relationship_id);
  // The dialog must send back exactly the list it showed; couples added or
  // removed since then would otherwise be ordered blindly.
  std::vector<std::int64_t> sorted_shown = shown;
  std::sort(sorted_shown.begin(), sorted_shown.end());
  std::vector<std::int64_t> sorted_wanted = relationship_ids;
  std::sort(sorted_wanted.begin(), sorted_wanted.end());
  sorted_wanted.erase(std::unique(sorted_wanted.begin(), sorted_wanted.end()), sorted_wanted.end());
  // The size of the raw list is tested as well because removing repeats hides them: with 3 and 5
  // shown, the ids 3, 5, 5 shrink to 3, 5 and would pass the other two tests.
  if (sorted_wanted.size() != shown.size() || relationship_ids.size() != shown.size() || sorted_wanted != sorted_shown)
    return std::unexpected(
        StoreError::message("The spouse list has changed. Close Set Spouse Order and open it again."));

  // Couples without a second partner are renumbered too but stay outside
  // the step: undo restores only the places the user saw.
  const std::string scope_ids = nlohmann::json(shown).dump();
  // Covers the rows of the shown couples alone. The lambda borrows scope_ids, so it must not be
  // used after this function returns.
  WorkspaceScope scope = [&](TreeDocument& d) {
    return snapshot_rows(d, "relationship", "id IN (SELECT value FROM json_each(?1))", {scope_ids});
  };
  // The couples that were not shown follow the shown ones: with 5 and 3 sent and 8 not shown, the
  // places are 5 first, 3 second, 8 third.
  return run_workspace_edit(doc, "Set spouse order", scope,
                            [&](TreeDocument& d) { return renumber_spouse_order(d, person_id, relationship_ids); });
}

void write_json(json::Writer& writer, const SpouseOrderEntry& entry) {
  writer.begin_object();
  writer.member("relationship_id", entry.relationship_id);
  writer.member("spouse_id", entry.spouse_id);
  writer.member("name", entry.name);
  writer.member("marriage_date", entry.marriage_date);
  writer.member("marriage_place", entry.marriage_place);
  writer.member("marriage_sort", entry.marriage_sort);
  writer.end_object();
}

}  // namespace qvl::store
