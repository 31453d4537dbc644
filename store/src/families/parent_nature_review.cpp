// The one-time examination of the history for parent links written under
// the old by-sex rule, the review list and the reviewed mark. Snapshot JSON
// is file content: a step whose JSON does not parse, or whose link rows are
// not objects, is passed over rather than letting one bad row keep the tree
// from opening.
#include "qvl/store/families/parent_nature_review.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/families/family_links.hpp"
#include "qvl/store/history/genealogy_edit.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// A link is a candidate when a step in force up to ?1 (a parent-link edit
// or a Manage Relationships change) changed only father_nature while a man
// holds the person2 slot, or only mother_nature while a woman holds the
// person1 slot, and the two natures differ now.
constexpr std::string_view candidate_sql = R"sql(
SELECT DISTINCT cl.id, cl.child_id, cl.relationship_id
FROM child_link cl
JOIN relationship r ON r.id = cl.relationship_id
LEFT JOIN person p1 ON p1.id = r.person1_id
LEFT JOIN person p2 ON p2.id = r.person2_id
JOIN op_history h ON h.applied = 1 AND h.seq <= ?1
  AND (h.kind = 'update_child_link'
       OR (h.kind = 'workspace' AND h.label IN ('Change relationship', 'Change relationships')))
JOIN json_each(CASE WHEN json_valid(h.before_json) THEN h.before_json ELSE '{}' END, '$.child_link') b
  ON CASE WHEN b.type = 'object' THEN json_extract(b.value, '$.id') END = cl.id
JOIN json_each(CASE WHEN json_valid(h.after_json) THEN h.after_json ELSE '{}' END, '$.child_link') a
  ON CASE WHEN a.type = 'object' THEN json_extract(a.value, '$.id') END = cl.id
WHERE cl.father_nature <> cl.mother_nature
  AND ((p2.sex = 'M'
        AND json_extract(b.value, '$.father_nature') IS NOT json_extract(a.value, '$.father_nature')
        AND json_extract(b.value, '$.mother_nature') IS json_extract(a.value, '$.mother_nature'))
    OR (p1.sex = 'F'
        AND json_extract(b.value, '$.mother_nature') IS NOT json_extract(a.value, '$.mother_nature')
        AND json_extract(b.value, '$.father_nature') IS json_extract(a.value, '$.father_nature')))
ORDER BY cl.id
)sql";

// Reads the stored record back against the links as they are now. Matching id, child and couple
// together drops an entry whose link is gone or whose id now belongs to another pair. A value that
// is not valid JSON reads as '{}' and lists nothing, a NULL ?2 lists the links of all children,
// and a link whose two natures have become equal drops out by itself.
constexpr std::string_view list_sql = R"sql(
SELECT cl.child_id, cl.relationship_id, cl.father_nature, cl.mother_nature
FROM setting s, json_each(CASE WHEN json_valid(s.value) THEN s.value ELSE '{}' END, '$.candidates') c
JOIN child_link cl ON cl.id = CASE WHEN c.type = 'object' THEN json_extract(c.value, '$.id') END
  AND cl.child_id = CASE WHEN c.type = 'object' THEN json_extract(c.value, '$.child_id') END
  AND cl.relationship_id = CASE WHEN c.type = 'object' THEN json_extract(c.value, '$.relationship_id') END
WHERE s.name = ?1 AND (?2 IS NULL OR cl.child_id = ?2) AND cl.father_nature <> cl.mother_nature
  AND NOT EXISTS (SELECT 1 FROM setting m WHERE m.name = 'genealogy:parent-nature-reviewed:' || cl.id)
ORDER BY cl.child_id, cl.relationship_id
)sql";

// Builds the record from the history as it stands at the moment of the call. With no candidates
// the array is empty but the record is still written, which is what stops a second examination.
[[nodiscard]] std::expected<nlohmann::json, StoreError> upgrade_record(TreeDocument& doc) {
  // Read before the candidates because it is both the bound ?1 of the scan and the history_seq of
  // the record, so the record states exactly how far it looked. An empty history gives 0, and then
  // no step can match.
  QVL_TRY(highest, query_integer(doc, "SELECT COALESCE(MAX(seq),0) FROM op_history", {}));
  // SQLite gives this time in UTC.
  QVL_TRY(now,
          query_row<std::string>(doc, "SELECT datetime('now')", {}, [](const Row& row) { return row.get_text(0); }));
  QVL_TRY(candidates,
          collect_rows<nlohmann::json>(
              doc, candidate_sql, {highest}, [](const Row& row) -> std::expected<nlohmann::json, StoreError> {
                QVL_TRY(id, row.get_i64(0));
                QVL_TRY(child, row.get_i64(1));
                QVL_TRY(couple, row.get_i64(2));
                // nlohmann makes an object of this list because each pair begins with a string.
                // list_sql looks these three names up again, so a rename here has to be made there
                // too.
                return nlohmann::json{{"child_id", child}, {"id", id}, {"relationship_id", couple}};
              }));
  // nlohmann objects keep their members in byte order, the order the record
  // is written in.
  return nlohmann::json{{"candidates", std::move(candidates)}, {"history_seq", highest}, {"opened_at", now}};
}

}  // namespace

// Looks for the record and writes it inside one genealogy edit. The examination runs while no
// value is stored; after that each call returns without scanning the history.
std::expected<void, StoreError> parent_nature_upgrade(TreeDocument& doc) {
  return with_genealogy_edit(doc, [](TreeDocument& d) -> std::expected<void, StoreError> {
    QVL_TRY(stored, query_first_row<std::optional<std::string>>(
                        d, "SELECT value FROM setting WHERE name=?1", {parent_nature_upgrade_setting},
                        [](const Row& row) { return row.get_optional_text(0); }));
    // The outer optional is empty when there is no row, the inner one when the value is NULL, and
    // both cases lead to the examination. Any stored text ends it, even one that list_sql cannot
    // parse.
    if (stored && *stored) return {};
    QVL_TRY(record, upgrade_record(d));
    return upsert_setting(d, parent_nature_upgrade_setting, record.dump());
  });
}

// Without a child_id the parameter is bound as NULL and the list covers the whole tree. Until
// parent_nature_upgrade has stored its record there is nothing to join, so the result is empty and
// not an error.
std::expected<std::vector<ParentNatureAmbiguity>, StoreError> list_parent_nature_candidates(
    TreeDocument& doc, std::optional<std::int64_t> child_id) {
  return collect_rows<ParentNatureAmbiguity>(
      doc, list_sql, {parent_nature_upgrade_setting, child_id},
      [](const Row& row) -> std::expected<ParentNatureAmbiguity, StoreError> {
        QVL_TRY(child, row.get_i64(0));
        QVL_TRY(couple, row.get_i64(1));
        QVL_TRY(father, row.get_text(2));
        QVL_TRY(mother, row.get_text(3));
        // The last member is recorded_nature_edit. It is true for each row here, since a link gets
        // into the record through a nature edit found in the history.
        return ParentNatureAmbiguity{child, couple, std::move(father), std::move(mother), true};
      });
}

// The link is checked before its id is looked up, and an error from either ends the call before
// the mark is written.
std::expected<void, StoreError> mark_parent_nature_reviewed_edit(TreeDocument& doc, std::int64_t child_id,
                                                                 std::int64_t relationship_id) {
  QVL_CHECK(validate_child_link_edit(doc, child_id, relationship_id, std::nullopt, std::nullopt, std::nullopt));
  // The mark is keyed by the link's own id: link 12 gives 'genealogy:parent-nature-reviewed:12',
  // the same text list_sql joins together from its prefix and cl.id. The two spellings must stay
  // equal, or a reviewed link would go on being listed.
  QVL_TRY(link, query_integer(doc, "SELECT id FROM child_link WHERE child_id=?1 AND relationship_id=?2",
                              {child_id, relationship_id}));
  return parent_nature_reviewed_edit(doc, "Mark parent types as reviewed",
                                     fmt::format("genealogy:parent-nature-reviewed:{}", link));
}

// Scope and body name the same single setting row. A body that wrote further rows would need a
// wider scope, as the snapshot covers no others.
std::expected<void, StoreError> parent_nature_reviewed_edit(TreeDocument& doc, std::string_view label,
                                                            std::string_view name) {
  std::string setting(name);
  auto scope = [setting](TreeDocument& d) { return snapshot_rows(d, "setting", "name=?1", {setting}); };
  // list_sql tests whether the row exists and does not read its value, so writing another value
  // here would not bring the link back to the list.
  auto body = [&](TreeDocument& d) { return upsert_setting(d, setting, "true"); };
  return run_workspace_frame(doc, label, scope, body);
}

void write_json(json::Writer& writer, const ParentNatureAmbiguity& ambiguity) {
  writer.begin_object();
  writer.member("child_id", ambiguity.child_id);
  writer.member("relationship_id", ambiguity.relationship_id);
  writer.member("father_nature", ambiguity.father_nature);
  writer.member("mother_nature", ambiguity.mother_nature);
  writer.member("recorded_nature_edit", ambiguity.recorded_nature_edit);
  writer.end_object();
}

}  // namespace qvl::store
