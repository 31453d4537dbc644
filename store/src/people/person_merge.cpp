// The person merge. Every statement runs inside the genealogy edit frame and
// any failure rolls the whole merge back: a failed copy must never be
// followed by the delete of what it was copying. Throughout, ?1 is the kept
// person and ?2 the duplicate.
#include "qvl/store/people/person_merge.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/date.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/facts/fact_edits.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/history/history.hpp"
#include "qvl/store/people/surname_particles.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/people/person_edits.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/history/snapshot_merge.hpp"
#include "qvl/store/tools/person_usage.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

using core::TargetKind;

// One person fact as the merge compares it.
struct ComparedFact {
  std::int64_t id = 0;
  std::string tag;
  // Parsed once when the row is read, so the comparison works on the meaning of the date and not
  // on its spelling.
  core::DateValue date;
  std::int64_t place = -1;
  std::string description;
};

// Reads the facts of one record, a person or a couple, in ascending id order. The order matters to
// identical_fact_pairs, whose search stops at the first match and so settles on the lowest id.
[[nodiscard]] std::expected<std::vector<ComparedFact>, StoreError> facts_of(TreeDocument& doc, TargetKind kind,
                                                                            std::int64_t id) {
  return collect_rows<ComparedFact>(
      doc,
      "SELECT id, tag, COALESCE(date_text,''), COALESCE(place_id,-1), COALESCE(description,'') FROM fact "
      "WHERE target_kind=?1 AND target_id=?2 ORDER BY id",
      {std::string(core::target_kind_text(kind)), id}, [](const Row& row) -> std::expected<ComparedFact, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(tag, row.get_text(1));
        QVL_TRY(date, row.get_text(2));
        QVL_TRY(place, row.get_i64(3));
        QVL_TRY(description, row.get_text(4));
        return ComparedFact{id, std::move(tag), core::parse_date(date), place, std::move(description)};
      });
}

// Two person facts are identical when tag, place and description agree (a
// missing value counting as empty, a missing place as -1) and their dates
// mean the same date: "8 JAN 1825/26" and "8 Jan 1825/26" are one baptism.
bool identical_facts(const ComparedFact& a, const ComparedFact& b) {
  // Tag and description are compared byte for byte, so "Baptised at home" and "baptised at home"
  // stay two facts. Only the date tolerates a different spelling.
  return a.tag == b.tag && a.place == b.place && a.description == b.description && a.date == b.date;
}

// One fact to drop and the fact that takes over what hangs on it. A duplicate id occurs once in
// the list, but a kept id may repeat: if facts 20 and 21 both equal kept fact 10, the pairs are 20
// with 10 and 21 with 10.
struct FactPair {
  std::int64_t duplicate = 0;
  std::int64_t kept = 0;
};

// For every fact of the duplicate record, the kept record's first identical fact.
[[nodiscard]] std::expected<std::vector<FactPair>, StoreError> identical_fact_pairs(TreeDocument& doc, TargetKind kind,
                                                                                    std::int64_t keep,
                                                                                    std::int64_t dup) {
  QVL_TRY(kept, facts_of(doc, kind, keep));
  QVL_TRY(duplicate, facts_of(doc, kind, dup));
  std::vector<FactPair> pairs;
  for (const ComparedFact& d : duplicate) {
    // A match is not used up, so several equal facts of the duplicate can all fold into one kept
    // fact. A fact without a match gets no pair and is left for the later UPDATE that moves it.
    const auto match =
        std::find_if(kept.begin(), kept.end(), [&](const ComparedFact& k) { return identical_facts(k, d); });
    if (match != kept.end()) pairs.push_back({d.id, match->id});
  }
  return pairs;
}

// Joins the duplicate record's facts to the kept record's identical ones:
// their attachments move over (those the kept fact already has stay
// behind) and the duplicate's facts go. Gives how many were dropped.
[[nodiscard]] std::expected<std::uint64_t, StoreError> join_identical_facts(TreeDocument& doc, TargetKind kind,
                                                                            std::int64_t keep, std::int64_t dup) {
  // The pairs are found by owner, so this must run while the duplicate's facts still belong to it.
  // Once they are moved to the kept record the second list would be empty and nothing would be
  // joined.
  QVL_TRY(pairs, identical_fact_pairs(doc, kind, keep, dup));
  std::vector<std::int64_t> dropped_ids;
  for (const FactPair& pair : pairs) {
    // Names the fact about to go, as the source of the move and the target of the final clean-up.
    // In the citation DELETE below, IS makes two missing page numbers equal. If the kept fact
    // cites source 5, page 12 through citation 30 and this one through citation 31, the link to 31
    // is removed, although the citation ids differ.
    const LinkTarget from{TargetKind::Fact, pair.duplicate};
    // A citation of a source and page the kept fact cites already stays
    // behind, and goes with the duplicate's fact.
    QVL_CHECK(
        execute_sql(doc,
                    "DELETE FROM citation_link WHERE target_kind='fact' AND target_id=?2 AND citation_id IN "
                    "(SELECT dc.id FROM citation dc JOIN citation kc ON kc.master_source_id = dc.master_source_id "
                    "AND kc.page_number IS dc.page_number JOIN citation_link k ON k.citation_id = kc.id "
                    "WHERE k.target_kind='fact' AND k.target_id=?1)",
                    {pair.kept, pair.duplicate}));
    // Comes after the citation DELETE, or a link to a second citation of the same source and page
    // would be carried over. What the move leaves behind is cleared by the next call, before the
    // fact itself is deleted.
    QVL_CHECK(move_attachments(doc, from, {TargetKind::Fact, pair.kept}, record_attachment_tables));
    QVL_CHECK(delete_attachments(doc, {&from, 1}, record_attachment_tables));
    dropped_ids.push_back(pair.duplicate);
  }
  // The ids travel as one JSON array in a single parameter, so the statement text does not depend
  // on how many there are. With no pairs the array is "[]" and the count is 0.
  QVL_TRY(dropped, execute_sql(doc, "DELETE FROM fact WHERE id IN (SELECT value FROM json_each(?1))",
                               {nlohmann::json(dropped_ids).dump()}));
  return static_cast<std::uint64_t>(dropped);
}

// The couples of the duplicate in one partner slot that take the kept person
// in its place: not those that already pair the kept person with the same
// other partner, and not a couple of the two persons themselves, which
// would leave the kept person in both slots (it goes with the duplicate).
constexpr std::string_view repoint_first_ids =
    "SELECT id FROM relationship r WHERE r.person1_id=?2 AND r.person2_id IS NOT ?1 AND NOT EXISTS ("
    "SELECT 1 FROM relationship o WHERE (o.person1_id=?1 AND o.person2_id IS r.person2_id) "
    "OR (o.person2_id=?1 AND o.person1_id IS r.person2_id)) ORDER BY id";
// Mirror of the query above for the second slot. IS NOT lets a couple through whose other partner
// is NULL, where <> would drop it. With kept person 1 and duplicate 2, the couple (9, 2) is
// selected unless (9, 1) or (1, 9) exists.
constexpr std::string_view repoint_second_ids =
    "SELECT id FROM relationship r WHERE r.person2_id=?2 AND r.person1_id IS NOT ?1 AND NOT EXISTS ("
    "SELECT 1 FROM relationship o WHERE (o.person2_id=?1 AND o.person1_id IS r.person1_id) "
    "OR (o.person1_id=?1 AND o.person2_id IS r.person1_id)) ORDER BY id";

// What one call of repoint_couples changed: the couples given a new partner, and the child links
// that hang on those couples. The child links are only counted, since they refer to the couple,
// whose id stays the same.
struct Repointed {
  std::uint64_t couples = 0;
  std::uint64_t children = 0;
};

// Handles one partner slot; the caller passes the query and the UPDATE for that slot, and the two
// must speak of the same column.
[[nodiscard]] std::expected<Repointed, StoreError> repoint_couples(TreeDocument& doc, std::int64_t keep,
                                                                   std::int64_t dup, std::string_view select_ids,
                                                                   std::string_view update) {
  // The ids are fixed before anything changes, so the child count and the UPDATE work on the same
  // set of couples.
  QVL_TRY(ids, query_id_column(doc, select_ids, {keep, dup}));
  if (ids.empty()) return Repointed{};
  std::string list = nlohmann::json(ids).dump();
  QVL_TRY(children, query_integer(doc,
                                  "SELECT COUNT(*) FROM child_link WHERE relationship_id IN "
                                  "(SELECT value FROM json_each(?1))",
                                  {list}));
  // The parameters differ here from the rest of the merge: ?1 is still the kept person, but ?2 is
  // the JSON list of couple ids and not the duplicate.
  QVL_TRY(changed, execute_sql(doc, update, {keep, list}));
  return Repointed{static_cast<std::uint64_t>(changed), static_cast<std::uint64_t>(children)};
}

// A couple of the duplicate with a partner the kept person has a couple with
// too ("couple") is the same couple: its children, facts and attachments
// join the kept couple ("kept"), the natures of each child's two sides
// swapped when the two persons stand in different slots ("swapped").
constexpr std::string_view shared_couples =
    "SELECT d.id, k.id, (d.person1_id=?2) <> (k.person1_id=?1) FROM relationship d JOIN relationship k ON k.id<>d.id "
    "AND ((d.person1_id=?2 AND ((k.person1_id=?1 AND k.person2_id IS d.person2_id) OR (k.person2_id=?1 AND "
    "k.person1_id IS d.person2_id))) OR (d.person2_id=?2 AND ((k.person2_id=?1 AND k.person1_id IS d.person1_id) "
    "OR (k.person1_id=?1 AND k.person2_id IS d.person1_id)))) ORDER BY d.id";

// One row of the shared_couples query, with both members being relationship ids and not person
// ids.
struct SharedCouple {
  std::int64_t duplicate = 0;
  std::int64_t kept = 0;
  // With kept person 1 and duplicate 2, the couples (2, 9) and (9, 1) give true, because the
  // duplicate stands first and the kept person second. (2, 9) and (1, 9) give false.
  bool swapped = false;
};

// Expects both slots to have been re-pointed already, so that it also finds couples which only
// then came to belong to the kept person. It empties the duplicate couple of facts and movable
// attachments but leaves its row and its child links in place. Gives the number of child links
// added to kept couples.
[[nodiscard]] std::expected<std::uint64_t, StoreError> join_shared_couples(TreeDocument& doc, std::int64_t keep,
                                                                           std::int64_t dup) {
  QVL_TRY(couples, collect_rows<SharedCouple>(doc, shared_couples, {keep, dup},
                                              [](const Row& row) -> std::expected<SharedCouple, StoreError> {
                                                QVL_TRY(d, row.get_i64(0));
                                                QVL_TRY(k, row.get_i64(1));
                                                QVL_TRY(swapped, row.get_i64(2));
                                                return SharedCouple{d, k, swapped != 0};
                                              }));
  std::uint64_t children = 0;
  for (const SharedCouple& couple : couples) {
    // INSERT OR IGNORE passes over a link that would break a uniqueness rule of the table, and
    // such a link is not in the count. If two of three children are new to the kept couple, 2 is
    // added.
    QVL_TRY(moved,
            execute_sql(doc,
                        "INSERT OR IGNORE INTO child_link(child_id, relationship_id, father_nature, mother_nature, "
                        "child_order, preferred, private) SELECT child_id, ?1, CASE WHEN ?3 THEN mother_nature ELSE "
                        "father_nature END, CASE WHEN ?3 THEN father_nature ELSE mother_nature END, child_order, "
                        "preferred, private FROM child_link WHERE relationship_id=?2 ORDER BY id",
                        {couple.kept, couple.duplicate, static_cast<std::int64_t>(couple.swapped)}));
    children += static_cast<std::uint64_t>(moved);
    // Must come before the UPDATE below, for once all facts sit under the kept couple the
    // identical ones can no longer be told apart by owner. The number dropped is not passed on, so
    // dropped_duplicate_facts covers person facts alone.
    QVL_CHECK(join_identical_facts(doc, TargetKind::Relationship, couple.kept, couple.duplicate));
    // Moves the facts that had no identical partner. The rows keep their ids, so citations and
    // other links that point at those facts stay valid.
    QVL_CHECK(execute_sql(doc, "UPDATE fact SET target_id=?1 WHERE target_kind='relationship' AND target_id=?2",
                          {couple.kept, couple.duplicate}));
    QVL_CHECK(move_attachments(doc, {TargetKind::Relationship, couple.duplicate},
                               {TargetKind::Relationship, couple.kept}, record_attachment_tables));
  }
  return children;
}

// The moves and copies of the merge, with the count each one feeds (None:
// not reported). The first list runs before the couples are re-pointed, the
// second after.
enum class Count : std::uint8_t { None, Facts, Notes, Citations, Media, Tags, ParentLinks, Names };

// run_statements binds two values to every entry. Each SQL text therefore has to name ?2, even
// where ?1 is unused: SQLite counts parameters by the highest number, and a text with only ?1
// would have room for one value.
struct MergeStatement {
  Count count;
  std::string_view sql;
};

// Order matters within each group. Notes, citations, media and tags are first copied and then
// deleted from the duplicate, which clears both the copied rows and the skipped ones: of two
// notes, one already held, the count is 1 and both old rows go. Facts, tasks and web links are
// updated in place and keep their ids. Web links the kept person already has must be deleted
// before the rest move. A copied portrait keeps its mark only if the kept person has no portrait.
constexpr std::array<MergeStatement, 12> moves_before_couples = {{
    {Count::Facts, "UPDATE fact SET target_id=?1 WHERE target_kind='person' AND target_id=?2"},
    // A note the kept person already has word for word is not copied twice.
    {Count::Notes,
     "INSERT OR IGNORE INTO note(target_kind, target_id, category, text, private, format) "
     "SELECT 'person', ?1, category, text, private, format FROM note d WHERE target_kind='person' AND target_id=?2 "
     "AND NOT EXISTS (SELECT 1 FROM note k WHERE k.target_kind='person' AND k.target_id=?1 AND k.text IS d.text "
     "AND k.category IS d.category) ORDER BY id"},
    {Count::None, "DELETE FROM note WHERE target_kind='person' AND target_id=?2"},
    // A citation of a source and page the kept person cites already is not
    // linked a second time: two records of one man cite the same register.
    {Count::Citations,
     "INSERT OR IGNORE INTO citation_link(citation_id, target_kind, target_id, certainty, justification) "
     "SELECT d.citation_id, 'person', ?1, d.certainty, d.justification FROM citation_link d "
     "JOIN citation dc ON dc.id = d.citation_id WHERE d.target_kind='person' AND d.target_id=?2 "
     "AND NOT EXISTS (SELECT 1 FROM citation_link k JOIN citation kc ON kc.id = k.citation_id "
     "WHERE k.target_kind='person' AND k.target_id=?1 AND kc.master_source_id = dc.master_source_id "
     "AND kc.page_number IS dc.page_number) ORDER BY d.id"},
    {Count::None, "DELETE FROM citation_link WHERE target_kind='person' AND target_id=?2"},
    {Count::Media,
     "INSERT OR IGNORE INTO media_link(media_item_id, target_kind, target_id, link_order, private, gedcom_extra, "
     "portrait) SELECT media_item_id, 'person', ?1, link_order, private, gedcom_extra, CASE WHEN portrait=1 AND "
     "NOT EXISTS (SELECT 1 FROM media_link k WHERE k.target_kind='person' AND k.target_id=?1 AND k.portrait=1) "
     "THEN 1 ELSE 0 END FROM media_link WHERE target_kind='person' AND target_id=?2 ORDER BY id"},
    {Count::None, "DELETE FROM media_link WHERE target_kind='person' AND target_id=?2"},
    {Count::Tags,
     "INSERT OR IGNORE INTO tag_link(tag_id, target_kind, target_id) SELECT tag_id, 'person', ?1 FROM tag_link "
     "WHERE target_kind='person' AND target_id=?2 ORDER BY id"},
    {Count::None, "DELETE FROM tag_link WHERE target_kind='person' AND target_id=?2"},
    {Count::None, "UPDATE task SET target_id=?1 WHERE target_kind='person' AND target_id=?2"},
    {Count::None,
     "DELETE FROM web_link WHERE target_kind='person' AND target_id=?2 AND url IN (SELECT url FROM web_link "
     "WHERE target_kind='person' AND target_id=?1)"},
    {Count::None, "UPDATE web_link SET target_id=?1 WHERE target_kind='person' AND target_id=?2"},
}};

// A copied parent link stays preferred only when the kept person has no
// preferred parent set yet: a child keeps at most one.
constexpr std::array<MergeStatement, 3> moves_after_couples = {{
    {Count::ParentLinks,
     "INSERT OR IGNORE INTO child_link(child_id, relationship_id, father_nature, mother_nature, child_order, "
     "preferred, private) SELECT ?1, relationship_id, father_nature, mother_nature, child_order, CASE WHEN "
     "preferred=1 AND NOT EXISTS (SELECT 1 FROM child_link k WHERE k.child_id=?1 AND k.preferred=1) THEN 1 "
     "ELSE 0 END, private FROM child_link WHERE child_id=?2 ORDER BY id"},
    {Count::None, "DELETE FROM child_link WHERE child_id=?2"},
    {Count::Names, "UPDATE person_name SET person_id=?1, kind='alternate', preferred=0 WHERE person_id=?2"},
}};

// Adds instead of assigning, so several statements may feed the same total. The switch has no
// default, which lets a compiler warn when a new Count value is not handled here.
void add_count(MergeResult& result, Count count, std::int64_t changed) {
  const auto n = static_cast<std::uint64_t>(changed);
  switch (count) {
    case Count::None: break;
    case Count::Facts: result.moved_facts += n; break;
    case Count::Notes: result.moved_notes += n; break;
    case Count::Citations: result.moved_citations += n; break;
    case Count::Media: result.moved_media += n; break;
    case Count::Tags: result.moved_tags += n; break;
    case Count::ParentLinks: result.moved_parent_links += n; break;
    case Count::Names: result.moved_names += n; break;
  }
}

// A template on the array size, so that the lists of twelve and of three statements share one
// loop. Statements run strictly in list order, and the first error ends the run.
template <std::size_t N>
[[nodiscard]] std::expected<void, StoreError> run_statements(TreeDocument& doc,
                                                             const std::array<MergeStatement, N>& statements,
                                                             std::int64_t keep, std::int64_t dup, MergeResult& result) {
  for (const MergeStatement& statement : statements) {
    QVL_TRY(changed, execute_sql(doc, statement.sql, {keep, dup}));
    add_count(result, statement.count, changed);
  }
  return {};
}

// Turns a missing person into an error, so that a wrong id is refused before any statement of the
// merge runs; an UPDATE or DELETE on an unknown id would simply change nothing.
[[nodiscard]] std::expected<void, StoreError> require_person(TreeDocument& doc, std::int64_t id) {
  QVL_TRY(exists, person_exists(doc, id));
  if (!exists) return std::unexpected(StoreError::message("person not found"));
  return {};
}

// The merge proper, to be called only inside an edit frame, because it does not undo its own steps
// when one fails. It takes the state before, moves everything worth keeping, deletes the duplicate
// with what is left, and records both states as one edit.
[[nodiscard]] std::expected<MergeResult, StoreError> merge_in_frame(TreeDocument& doc, std::int64_t keep,
                                                                    std::int64_t dup) {
  // Both snapshots are taken ahead of the first write, since the steps below move or delete the
  // very rows they describe.
  QVL_TRY(keep_before, person_snapshot(doc, keep));
  QVL_TRY(dup_before, person_snapshot(doc, dup));
  const RowSnapshot parts[] = {std::move(keep_before), std::move(dup_before)};
  RowSnapshot before = merge_snapshots(parts);

  MergeResult result;
  // Has to precede moves_before_couples, whose first statement hands all remaining facts to the
  // kept person. If two of five facts are identical, 2 are dropped here and 3 are counted as moved
  // there.
  QVL_TRY(dropped, join_identical_facts(doc, TargetKind::Person, keep, dup));
  result.dropped_duplicate_facts = dropped;
  // The duplicate's names keep their particles under the kept person, whose
  // details they join; the duplicate's own go with it.
  QVL_TRY(particles, kept_surname_particles(doc, std::span<const std::int64_t>(&dup, 1)));
  QVL_CHECK(run_statements(doc, moves_before_couples, keep, dup, result));
  // The slots are done one after the other, and the second query sees the result of the first.
  // With kept person 1, duplicate 2 and the couples (2, 9) and (9, 2), this call makes (1, 9). The
  // next one then finds that pair and leaves (9, 2) to join_shared_couples, so no second couple
  // (9, 1) arises.
  QVL_TRY(first,
          repoint_couples(doc, keep, dup, repoint_first_ids,
                          "UPDATE relationship SET person1_id=?1 WHERE id IN (SELECT value FROM json_each(?2))"));
  QVL_TRY(second,
          repoint_couples(doc, keep, dup, repoint_second_ids,
                          "UPDATE relationship SET person2_id=?1 WHERE id IN (SELECT value FROM json_each(?2))"));
  // Counts re-pointed couples only. A couple that is joined to an existing one adds to
  // moved_children but not to this number.
  result.moved_spouse_links = first.couples + second.couples;
  QVL_TRY(joined_children, join_shared_couples(doc, keep, dup));
  result.moved_children = first.children + second.children + joined_children;
  // The last statement of this list makes even the duplicate's main name an unpreferred alternate,
  // so the kept person's own preferred name stays in force.
  QVL_CHECK(run_statements(doc, moves_after_couples, keep, dup, result));
  // Runs after the names have changed owner. The UPDATE kept their ids, so the name ids read
  // earlier still fit.
  for (const auto& [name_id, particle] : particles) QVL_CHECK(keep_surname_particle(doc, keep, name_id, 0, particle));

  // Moved facts bring their own preferred marks, so the marks are set afresh for births and
  // deaths. For each tag the lowest id wins, whichever person it came from: of births 12 and 40,
  // 12 gets 1 and 40 gets 0. Other tags keep their marks.
  QVL_CHECK(execute_sql(doc,
                        "UPDATE fact SET preferred = CASE WHEN id = (SELECT MIN(f.id) FROM fact f WHERE "
                        "f.target_kind='person' AND f.target_id=?1 AND f.tag=fact.tag) THEN 1 ELSE 0 END "
                        "WHERE target_kind='person' AND target_id=?1 AND tag IN ('BIRT','DEAT')",
                        {keep}));

  // Asked for only after all moves, so that the clean-up deals with what is still tied to the
  // duplicate. Asked any earlier, it could name records that the kept person is meant to receive.
  QVL_TRY(leftovers, person_targets(doc, dup));
  QVL_CHECK(delete_facts_cascade(doc, leftovers));
  QVL_CHECK(execute_sql(doc, "DELETE FROM person WHERE id=?1", {dup}));
  // Waits until names, facts and preferred marks are final, so the summary is built from the
  // merged person.
  QVL_CHECK(refresh_person_summary(doc, keep));

  // The state after has two parts. Copied notes and links are new rows that the earlier snapshot
  // cannot know, so the kept person is read again; rereading what the earlier snapshot covers
  // accounts for rows that were changed or deleted.
  QVL_TRY(keep_after, person_snapshot(doc, keep));
  QVL_TRY(reread, reread_snapshot(doc, before));
  const RowSnapshot after_parts[] = {std::move(keep_after), std::move(reread)};
  RowSnapshot after = merge_snapshots(after_parts);
  // The duplicate is listed although its row is gone by now, so the edit is recorded against both
  // ids.
  const std::int64_t affected[] = {keep, dup};
  QVL_CHECK(record_genealogy_edit(doc, "merge_person", "Merge person", affected, before, after));
  return result;
}

// Counts links and not distinct citations: one citation used by two facts of the person counts as
// 2.
[[nodiscard]] std::expected<std::uint64_t, StoreError> fact_citation_count(TreeDocument& doc, std::int64_t person) {
  QVL_TRY(count, query_integer(doc,
                               "SELECT COUNT(*) FROM citation_link WHERE target_kind='fact' AND target_id IN "
                               "(SELECT id FROM fact WHERE target_kind='person' AND target_id=?1)",
                               {person}));
  return static_cast<std::uint64_t>(count);
}

}  // namespace

// Runs none of the merge statements. The numbers are what each person holds now, not what will be
// moved: five facts on the duplicate show as 5 even if two of them will be dropped.
std::expected<MergePreview, StoreError> merge_preview_rows(TreeDocument& doc, std::int64_t keep_id,
                                                           std::int64_t duplicate_id) {
  if (keep_id == duplicate_id) return std::unexpected(StoreError::message("cannot merge a person with themselves"));
  QVL_TRY(keep, tools::person_usage_counts(doc, keep_id));
  QVL_TRY(dup, tools::person_usage_counts(doc, duplicate_id));
  MergePreview preview;
  // Conflicts are messages for the reader and block nothing, as merge_person_edit does not consult
  // them. This and the next two tests look at counts alone, so a message does not prove that a
  // shared record exists.
  if (keep.parents > 0 && dup.parents > 0)
    preview.conflicts.emplace_back(
        "both persons have parent links; the duplicate's links will be moved (or skipped when a link already "
        "exists)");
  if (keep.spouse_links > 0 && dup.spouse_links > 0)
    preview.conflicts.emplace_back("both persons have spouse links; shared relationships may already exist");
  if (keep.facts > 0 && dup.facts > 0)
    preview.conflicts.emplace_back("both persons have facts; identical facts will be dropped from the duplicate");
  QVL_TRY(keep_summary, get_person_summary(doc, keep_id));
  QVL_TRY(dup_summary, get_person_summary(doc, duplicate_id));
  preview.keep = std::move(keep_summary);
  preview.duplicate = std::move(dup_summary);
  preview.keep_facts = keep.facts;
  preview.duplicate_facts = dup.facts;
  preview.keep_notes = keep.notes;
  preview.duplicate_notes = dup.notes;
  // Citations of a person's facts move with the facts: the preview counts them.
  QVL_TRY(keep_fact_citations, fact_citation_count(doc, keep_id));
  QVL_TRY(dup_fact_citations, fact_citation_count(doc, duplicate_id));
  // Links on the person and links on the person's facts are added up. The moved_citations of the
  // merge result counts only the former, so the two numbers need not agree.
  preview.keep_citations = keep.citations + keep_fact_citations;
  preview.duplicate_citations = dup.citations + dup_fact_citations;
  preview.keep_media = keep.media;
  preview.duplicate_media = dup.media;
  preview.keep_parent_links = keep.parents;
  preview.duplicate_parent_links = dup.parents;
  preview.keep_spouse_links = keep.spouse_links;
  preview.duplicate_spouse_links = dup.spouse_links;
  preview.duplicate_children = dup.children;
  return preview;
}

std::expected<MergeResult, StoreError> merge_person_edit(TreeDocument& doc, std::int64_t keep_id,
                                                         std::int64_t duplicate_id) {
  // Must be refused: with 7 as both ids, the deletes meant for the duplicate would remove person
  // 7's own records and at last person 7.
  if (keep_id == duplicate_id) return std::unexpected(StoreError::message("cannot merge a person with themselves"));
  QVL_CHECK(require_person(doc, keep_id));
  QVL_CHECK(require_person(doc, duplicate_id));
  // The checks above stay outside the frame, so a refused merge never opens an edit.
  return with_genealogy_edit(doc, [&](TreeDocument& d) { return merge_in_frame(d, keep_id, duplicate_id); });
}

// For person facts, moved_facts and dropped_duplicate_facts do not overlap, and together they give
// what the duplicate had. Facts of joined couples appear in neither.
void write_json(json::Writer& writer, const MergeResult& result) {
  writer.begin_object();
  writer.member("moved_facts", result.moved_facts);
  writer.member("dropped_duplicate_facts", result.dropped_duplicate_facts);
  writer.member("moved_notes", result.moved_notes);
  writer.member("moved_citations", result.moved_citations);
  writer.member("moved_media", result.moved_media);
  writer.member("moved_tags", result.moved_tags);
  writer.member("moved_parent_links", result.moved_parent_links);
  writer.member("moved_spouse_links", result.moved_spouse_links);
  writer.member("moved_children", result.moved_children);
  writer.member("moved_names", result.moved_names);
  writer.end_object();
}

// The keys repeat the member names, so renaming a member here does not rename the key, and a
// changed key is a change for whoever reads the JSON.
void write_json(json::Writer& writer, const MergePreview& preview) {
  writer.begin_object();
  writer.member("keep", preview.keep);
  writer.member("duplicate", preview.duplicate);
  writer.member("keep_facts", preview.keep_facts);
  writer.member("duplicate_facts", preview.duplicate_facts);
  writer.member("keep_notes", preview.keep_notes);
  writer.member("duplicate_notes", preview.duplicate_notes);
  writer.member("keep_citations", preview.keep_citations);
  writer.member("duplicate_citations", preview.duplicate_citations);
  writer.member("keep_media", preview.keep_media);
  writer.member("duplicate_media", preview.duplicate_media);
  writer.member("keep_parent_links", preview.keep_parent_links);
  writer.member("duplicate_parent_links", preview.duplicate_parent_links);
  writer.member("keep_spouse_links", preview.keep_spouse_links);
  writer.member("duplicate_spouse_links", preview.duplicate_spouse_links);
  writer.member("duplicate_children", preview.duplicate_children);
  writer.member("conflicts", preview.conflicts);
  writer.end_object();
}

}  // namespace qvl::store
