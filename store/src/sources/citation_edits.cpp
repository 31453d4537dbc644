// Citation edits. The checked save separates a citation's own values from
// the source's shared ones: shared keys are used for this rendering only,
// since they belong to the source and are stored there.
#include "qvl/store/sources/citation_edits.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/store/attachments/attachments.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/citation_extras.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_links.hpp"
#include "qvl/store/sources/templates/templated_citations.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store {

namespace {

// The footnote and abbreviated text a template rendered for a save.
struct RenderedTexts {
  std::string footnote;
  // Stays empty when the template has no short_format.
  std::optional<std::string> abbreviated;
};

// A key is shared when the source's template has a field of that key which is not
// citation_specific. Without a template, or for a key the template does not know, the answer is
// false, so such values are kept as the citation's own.
bool is_shared_field(const std::optional<core::SourceTemplate>& source_template, const std::string& key) {
  if (!source_template) return false;
  return std::any_of(source_template->fields.begin(), source_template->fields.end(),
                     [&](const core::TemplateField& field) { return field.key == key && !field.citation_specific; });
}

// Holds a certainty to 0 through 3: -1 becomes 0, 2 stays 2 and 5 becomes 3.
std::int64_t clamp_certainty(std::int64_t certainty) { return std::clamp<std::int64_t>(certainty, 0, 3); }

// Collects the rows a save touches as one snapshot. The citation row is included in both cases;
// link adds the citation's link rows and the setting that holds its extra. An id that matches no
// row gives a snapshot without rows, which is how the state before an insert is expressed.
[[nodiscard]] std::expected<nlohmann::json, StoreError> snapshot_saved_citation(TreeDocument& doc, std::int64_t id,
                                                                                bool link) {
  QVL_TRY(snapshot, snapshot_rows(doc, "citation", "id=?1", {id}));
  if (link) {
    QVL_TRY(links, snapshot_rows(doc, "citation_link", "citation_id=?1", {id}));
    merge_snapshot(snapshot, std::move(links));
    QVL_TRY(extra, snapshot_rows(doc, "setting", "name=?1", {templates::citation_extra_setting_name(id)}));
    merge_snapshot(snapshot, std::move(extra));
  }
  return snapshot;
}

}  // namespace

// Creates a citation when id is empty and updates that citation otherwise, returning its id.
// Template lookup, value sorting, the required field check and rendering all happen before the
// edit begins, so a failure there leaves the tree unwritten. The edit itself then stores the row,
// the values with their rendered texts, the extra and, for a new citation, the link.
std::expected<std::int64_t, StoreError> save_citation_checked(TreeDocument& doc, std::optional<std::int64_t> id,
                                                              const CitationInput& input,
                                                              const std::optional<std::string>& template_id,
                                                              const core::TemplateValues& values,
                                                              const std::optional<core::CitationExtra>& extra,
                                                              bool link) {
  // The same condition decides below whether a link is inserted, so a missing target is reported
  // before anything is written.
  if (!id && link && input.target) QVL_CHECK(target_exists(doc, *input.target));
  QVL_TRY(source_template_id, templates::source_template_id_of(doc, input.master_source_id));
  // A caller that names no template passes. One that names a template must name the source's
  // current one, and naming any template for a source that has none is refused as well.
  if (template_id && template_id != source_template_id)
    return std::unexpected(StoreError::message("Change the template in Edit Source first"));
  std::optional<core::SourceTemplate> source_template;
  if (source_template_id) {
    // The lookup may succeed and still find nothing; that case is turned into an error further
    // down, before the edit starts.
    QVL_TRY(found, templates::find_source_template(doc, *source_template_id));
    source_template = std::move(found);
  }

  // The values to be stored with the citation. Suppose A is shared and B and C are not, the row
  // holds A=1 and B=2, and the caller sends A=9 and C=3. Then own becomes A=1 and C=3: the stored
  // shared value survives unchanged, B is dropped because it was not sent again, and the sent A is
  // kept out.
  core::TemplateValues own;
  if (id) {
    // Only shared keys are carried over from the stored text; the citation's other values are
    // replaced as a whole by what the caller sends. A row without stored values is parsed as empty
    // text.
    QVL_TRY(stored_text, query_optional_text(doc, "SELECT template_values FROM citation WHERE id=?1", {*id}));
    for (auto& [key, value] : core::parse_field_values(stored_text.value_or("")))
      if (is_shared_field(source_template, key)) own.emplace(key, value);
  }
  for (const auto& [key, value] : values)
    if (!is_shared_field(source_template, key)) own[key] = value;

  // The values to render with: own, overlaid with everything the caller sent, shared keys
  // included. In the example above this is A=9 and C=3, so the text shows the new A although the
  // citation does not store it.
  core::TemplateValues laid = own;
  for (const auto& [key, value] : values) laid[key] = value;
  QVL_TRY(rendering, templates::source_template_values(doc, input.master_source_id, laid));
  // Set after the template values are gathered, so the page number and comment of the input win
  // over values already present under the keys page and text.
  if (input.page_number) rendering["page"] = *input.page_number;
  if (input.comment) rendering["text"] = *input.comment;

  // Stays empty for a source without a template, which later decides whether the footnote columns
  // are written at all.
  std::optional<RenderedTexts> texts;
  if (source_template) {
    // Checked against the full rendering values, so a required field may be filled by the source,
    // by the sent values or by the page and comment set above.
    auto checked = core::check_required_fields(*source_template, rendering);
    if (!checked) return std::unexpected(StoreError::message(checked.error()));
    RenderedTexts rendered{core::render_full_citation(*source_template, rendering), std::nullopt};
    if (source_template->short_format)
      rendered.abbreviated =
          core::render_template_text(source_template->fields, *source_template->short_format, rendering);
    texts = std::move(rendered);
  }
  // The source refers to a template that the lookup did not find. Stopping here keeps the save
  // from taking the branch meant for sources without a template.
  if (source_template_id && !source_template) return std::unexpected(StoreError::message("Template not found"));
  const std::string values_text = core::field_values_json(own);

  // Holds the id the snapshot is taken for. The scope captures it by reference, so once the insert
  // has set it, a later snapshot covers the new row and not the placeholder -1.
  std::int64_t cell = id.value_or(-1);
  auto scope = [&cell, link](TreeDocument& d) { return snapshot_saved_citation(d, cell, link); };
  return run_workspace_edit(
      doc, "Save citation", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        if (id) {
          QVL_TRY(changed,
                  execute_sql(d,
                              "UPDATE citation SET master_source_id=?1,page_number=?2,comment=?3,include_comment=?4 "
                              "WHERE id=?5",
                              {input.master_source_id, input.page_number, input.comment,
                               input.include_comment.value_or(false), *id}));
          // SQLite counts a matched row as changed even when the new values equal the old ones, so
          // 0 means that no row has this id.
          if (changed == 0) return std::unexpected(StoreError::message("Citation no longer exists"));
        } else {
          // The target is removed from a copy so that insert_citation writes no link of its own.
          // The link is inserted below instead, where the link flag is respected and a conflict is
          // an error, not silently ignored.
          CitationInput untargeted = input;
          untargeted.target.reset();
          QVL_TRY(new_id, insert_citation(d, untargeted));
          cell = new_id;
        }
        if (texts) {
          // Parameters 2 and 3 are each used twice, so the texts kept in template_generated are
          // the same as those in the footnote and abbreviated columns. Parameters bind by number,
          // which is why ?5 may stand before ?4.
          QVL_CHECK(execute_sql(d,
                                "UPDATE citation SET template_values=?1,footnote=?2,abbreviated=?3,template_generated="
                                "json_object('template_id',?5,'footnote',?2,'abbreviated',?3) WHERE id=?4",
                                {values_text, texts->footnote, texts->abbreviated, cell, source_template_id}));
        } else {
          // Without a template nothing was rendered, so footnote, abbreviated and
          // template_generated keep what they hold.
          QVL_CHECK(execute_sql(d, "UPDATE citation SET template_values=?1 WHERE id=?2", {values_text, cell}));
        }
        if (extra) QVL_CHECK(templates::store_citation_extra(d, cell, *extra));
        // Updating an existing citation leaves its links as they are, even when the input carries
        // a target.
        if (link && !id && input.target) {
          QVL_CHECK(execute_sql(
              d, "INSERT INTO citation_link(citation_id,target_kind,target_id,certainty) VALUES(?1,?2,?3,?4)",
              {cell, core::target_kind_text(input.target->kind), input.target->id,
               clamp_certainty(input.certainty.value_or(0))}));
        }
        return cell;
      });
}

// Links a citation to a record or, if that link exists, changes its certainty. The target must
// exist and be of an accepted kind before the edit starts.
std::expected<void, StoreError> link_citation_edit(TreeDocument& doc, std::int64_t citation_id,
                                                   const LinkTarget& target, std::int64_t certainty) {
  QVL_CHECK(target_exists(doc, target));
  // The tree keeps citations of these three kinds of record only; any other
  // would reach the user as the table's own CHECK text.
  if (target.kind != core::TargetKind::Person && target.kind != core::TargetKind::Relationship &&
      target.kind != core::TargetKind::Fact)
    return std::unexpected(
        StoreError::message("A citation can be linked to a person, a relationship or a fact, not to this record."));
  const std::string kind(core::target_kind_text(target.kind));
  // These three columns identify one link, the same ones the conflict clause below names, so the
  // snapshot covers exactly the row that may be inserted or updated.
  auto scope = [&](TreeDocument& d) {
    return snapshot_rows(d, "citation_link", "citation_id=?1 AND target_kind=?2 AND target_id=?3",
                         {citation_id, kind, target.id});
  };
  return run_workspace_frame(doc, "Link citation", scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // On a conflict just the certainty changes. With a stored certainty of 1, a call with 7 leaves
    // the one link at 3.
    QVL_CHECK(execute_sql(d,
                          "INSERT INTO citation_link(citation_id,target_kind,target_id,certainty) VALUES(?1,?2,?3,?4) "
                          "ON CONFLICT(citation_id,target_kind,target_id) DO UPDATE SET certainty=excluded.certainty",
                          {citation_id, kind, target.id, clamp_certainty(certainty)}));
    return {};
  });
}

std::expected<void, StoreError> unlink_citation_edit(TreeDocument& doc, std::int64_t citation_id,
                                                     const LinkTarget& target) {
  // A missing link of an existing citation is nothing to do; a citation
  // that is gone is no success.
  QVL_CHECK(require_record(doc, "citation", citation_id, "Citation"));
  const std::string kind(core::target_kind_text(target.kind));
  auto scope = [&](TreeDocument& d) {
    return snapshot_rows(d, "citation_link", "citation_id=?1 AND target_kind=?2 AND target_id=?3",
                         {citation_id, kind, target.id});
  };
  return run_workspace_frame(doc, "Unlink citation", scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // Matching no row is not an error for DELETE, so unlinking a link that is already gone
    // succeeds.
    QVL_CHECK(execute_sql(d, "DELETE FROM citation_link WHERE citation_id=?1 AND target_kind=?2 AND target_id=?3",
                          {citation_id, kind, target.id}));
    return {};
  });
}

// Deletes a citation together with its attachments, its record notes, its media links and the
// settings kept under its id. The names are built once up front so that the snapshot and the
// deletes work on the same rows.
std::expected<void, StoreError> delete_citation_edit(TreeDocument& doc, std::int64_t citation_id) {
  const std::string id_text = std::to_string(citation_id);
  const std::string template_setting = "citation-template:" + id_text;
  const std::string extra_setting = templates::citation_extra_setting_name(citation_id);
  const std::string gedcom_setting = "gedcom-extra:citation:" + id_text;
  const LinkTarget target{core::TargetKind::Citation, citation_id};
  // Gathers the rows before they are lost. A table added to the deletes below needs a matching
  // entry here, or its rows would be missing from the recorded state.
  auto scope = [&](TreeDocument& d) -> std::expected<nlohmann::json, StoreError> {
    QVL_TRY(snapshot, snapshot_rows(d, "citation", "id=?1", {citation_id}));
    QVL_TRY(links, snapshot_rows(d, "citation_link", "citation_id=?1", {citation_id}));
    merge_snapshot(snapshot, std::move(links));
    // The three settings carry the citation id in their names and not in a column, so they have to
    // be matched by name.
    QVL_TRY(settings,
            snapshot_rows(d, "setting", "name IN (?1,?2,?3)", {template_setting, extra_setting, gedcom_setting}));
    merge_snapshot(snapshot, std::move(settings));
    // Both tables point at their record through target_kind and target_id, so one query shape
    // serves for the two.
    for (std::string_view table : {"record_note", "media_link"}) {
      QVL_TRY(rows, snapshot_rows(d, table, "target_kind=?1 AND target_id=?2", {"citation", citation_id}));
      merge_snapshot(snapshot, std::move(rows));
    }
    QVL_CHECK(snapshot_attachments(snapshot, d, {&target, 1}, attachment_tables));
    return snapshot;
  };
  return run_workspace_frame(doc, "Delete citation", scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    // Rows that refer to the citation go first and the citation row last. Any failing step returns
    // its error and skips those after it.
    QVL_CHECK(delete_attachments(d, {&target, 1}, attachment_tables));
    QVL_CHECK(
        execute_sql(d, "DELETE FROM record_note WHERE target_kind=?1 AND target_id=?2", {"citation", citation_id}));
    QVL_CHECK(
        execute_sql(d, "DELETE FROM media_link WHERE target_kind=?1 AND target_id=?2", {"citation", citation_id}));
    QVL_CHECK(execute_sql(d, "DELETE FROM setting WHERE name IN (?1,?2,?3)",
                          {template_setting, extra_setting, gedcom_setting}));
    QVL_CHECK(execute_sql(d, "DELETE FROM citation WHERE id=?1", {citation_id}));
    return {};
  });
}

// Replaces the extra of one citation. The extra lives in a setting row, so the snapshot covers
// that row and leaves the citation row out.
std::expected<void, StoreError> citation_extra_edit(TreeDocument& doc, std::int64_t citation_id,
                                                    const core::CitationExtra& extra) {
  const std::string name = templates::citation_extra_setting_name(citation_id);
  auto scope = [&name](TreeDocument& d) { return snapshot_rows(d, "setting", "name=?1", {name}); };
  return run_workspace_edit(doc, "Edit citation", scope, [&](TreeDocument& d) -> std::expected<void, StoreError> {
    return templates::store_citation_extra(d, citation_id, extra);
  });
}

// Creates a new citation from the clipboard and returns its id. The master source, and the target
// if one is given, must exist in this tree; both are checked before the edit starts. Without a
// target the citation is pasted unlinked.
std::expected<std::int64_t, StoreError> paste_citation_edit(TreeDocument& doc,
                                                            const templates::CitationClipboard& clipboard,
                                                            const std::optional<LinkTarget>& target,
                                                            std::optional<std::int64_t> certainty) {
  QVL_CHECK(target_exists(doc, {core::TargetKind::MasterSource, clipboard.master_source_id}));
  if (target) QVL_CHECK(target_exists(doc, *target));
  // A certainty passed by the caller wins over the clipboard's, and either one is clamped. With
  // none passed and 2 on the clipboard the link gets 2; with 9 passed it gets 3.
  const std::int64_t link_certainty = clamp_certainty(certainty.value_or(clipboard.certainty));
  // Before the insert no citation has id -1, so the first snapshot is empty.
  std::int64_t cell = -1;
  // The flag is true because a paste also writes the extra and possibly a link, so both belong in
  // the snapshot.
  auto scope = [&cell](TreeDocument& d) { return snapshot_saved_citation(d, cell, true); };
  return run_workspace_edit(
      doc, "Paste citation", scope, [&](TreeDocument& d) -> std::expected<std::int64_t, StoreError> {
        const auto& c = clipboard;
        QVL_CHECK(execute_sql(d,
                              "INSERT INTO citation(master_source_id,page_number,comment,footnote,abbreviated,"
                              "include_comment,template_values,template_generated) VALUES(?1,?2,?3,?4,?5,?6,?7,?8)",
                              {c.master_source_id, c.page_number, c.comment, c.footnote, c.abbreviated,
                               c.include_comment, c.template_values, c.template_generated}));
        // Taken straight after the insert, before further inserts can change the last row id.
        // Setting it also points the scope at the new row.
        cell = d.last_insert_rowid();
        QVL_CHECK(templates::store_citation_extra(d, cell, c.extra));
        if (target)
          QVL_CHECK(execute_sql(
              d, "INSERT INTO citation_link(citation_id,target_kind,target_id,certainty) VALUES(?1,?2,?3,?4)",
              {cell, core::target_kind_text(target->kind), target->id, link_certainty}));
        // Runs after the row, its extra and its link are stored, since it is given just the id.
        // Being inside the edit, its changes to the row belong to the same step as the paste.
        QVL_CHECK(templates::regenerate_citation_of(d, cell));
        return cell;
      });
}

}  // namespace qvl::store
