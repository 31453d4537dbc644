// The relationship commands: one store query or edit each, with the
// "birth" default of a new parent link, the child-link guard of a couple's
// removal, the relationship detail built from its parts, and the spouse
// order announced only when it moved a couple.
#include "qvl/app/commands/families/relationship_commands.hpp"

#include <fmt/format.h>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/couple_edits.hpp"
#include "qvl/store/families/relation_keys.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/sources/templates/reference_numbers.hpp"

namespace qvl::app::commands {

namespace {

// The nature of a new parent link when the caller gave none; an empty text
// given on purpose is passed on as it is.
constexpr std::string_view default_child_nature = "birth";

}  // namespace

// The calls run in the order the members take in the JSON object. The last two members are the
// keys derived in get_relationship, sent beside the stored texts that the relationship member
// still carries.
void write_json(json::Writer& writer, const RelationshipDetail& detail) {
  writer.begin_object();
  writer.member("relationship", detail.relationship);
  writer.member("facts", detail.facts);
  writer.member("auto_reference", detail.auto_reference);
  writer.member("notes", detail.notes);
  writer.member("couple_type", detail.couple_type);
  writer.member("couple_status", detail.couple_status);
  writer.end_object();
}

std::expected<std::int64_t, std::string> link_spouse(std::int64_t person_id, std::optional<std::int64_t> spouse_id,
                                                     std::string status, AppState& state, const AppHandle& app) {
  // A missing spouse id is passed on as missing, so the store edit decides what that means, and
  // the number returned is the one the edit gives.
  return edit_open_tree(
      state, app, [&](store::TreeDocument& doc) { return store::link_spouse_edit(doc, person_id, spouse_id, status); });
}

std::expected<std::int64_t, std::string> set_parents(std::int64_t child_id, std::optional<std::int64_t> father_id,
                                                     std::optional<std::int64_t> mother_id,
                                                     std::optional<std::string> nature, AppState& state,
                                                     const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    // Both branches have to be views for the conditional to work without a copy. The view points
    // into the nature parameter, which outlives the edit. No value gives "birth", while "" stays
    // "".
    return store::set_parents_edit(doc, child_id, father_id, mother_id,
                                   nature ? std::string_view(*nature) : default_child_nature);
  });
}

std::expected<RelationshipDetail, std::string> get_relationship(std::int64_t id, AppState& state) {
  // All parts are read during one hold of the tree, so they describe the same state of it. The
  // first read that fails ends the command with its error, and no partly filled detail is
  // returned.
  return read_open_tree(state, [&](store::TreeDocument& doc) -> std::expected<RelationshipDetail, store::StoreError> {
    QVL_TRY(row, store::get_relationship_row(doc, id));
    // A target is a kind together with an id. The same notes query serves fact_notes with the Fact
    // kind, so a wrong kind here would look up another record that happens to share the number.
    QVL_TRY(facts, store::facts_of_target(doc, {core::TargetKind::Relationship, id}));
    QVL_TRY(reference, store::templates::reference_number_of(doc, id, core::TargetKind::Relationship));
    QVL_TRY(notes, store::notes_of_target(doc, core::TargetKind::Relationship, id));
    // Only the two derived members are brought to their keys; the row
    // keeps the texts as stored.
    std::string type = store::relationship_type_key(row.nature, row.status);
    // Both keys must be worked out before the return below, which moves the row away and would
    // leave its status text unspecified.
    std::string status = store::relationship_status_key(row.status);
    return RelationshipDetail{std::move(row),   std::move(facts), std::move(reference),
                              std::move(notes), std::move(type),  std::move(status)};
  });
}

std::expected<void, std::string> update_relationship(std::int64_t id, std::optional<std::string> status,
                                                     std::optional<std::string> nature,
                                                     std::optional<std::int64_t> order1,
                                                     std::optional<std::int64_t> order2, AppState& state,
                                                     const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    // Each text becomes an optional view so that "not given" and "given as empty" stay apart: a
    // missing status arrives as nullopt, a status of "" as a view of length 0. The views borrow
    // from the parameters, which live until the edit has returned.
    return store::update_relationship_edit(doc, id, status ? std::optional<std::string_view>(*status) : std::nullopt,
                                           nature ? std::optional<std::string_view>(*nature) : std::nullopt, order1,
                                           order2);
  });
}

std::expected<void, std::string> delete_relationship(std::int64_t id, AppState& state, const AppHandle& app) {
  // The check and the removal share one callback, and so one hold of the tree. Split into two
  // calls, a child could be linked between them and the count would no longer hold.
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    QVL_TRY(children, store::child_links_of_relationship(doc, id, true));
    // Any child link found stops the command before the delete edit is reached. With two links the
    // text begins "relationship has 2 child links". The command takes no argument that overrides
    // this refusal.
    if (!children.empty())
      return std::unexpected(store::StoreError::message(fmt::format(
          "relationship has {} child links; removing it detaches them — confirm in the UI", children.size())));
    return store::delete_relationship_edit(doc, id);
  });
}

std::expected<void, std::string> add_child_to_relationship(std::int64_t relationship_id, std::int64_t child_id,
                                                           std::optional<std::string> nature, AppState& state,
                                                           const AppHandle& app) {
  // The relationship id comes first here, while remove_child_link and update_child_link take the
  // child id first. Both are plain 64-bit integers, so a swapped pair compiles without complaint.
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    return store::add_child_edit(doc, relationship_id, child_id,
                                 nature ? std::string_view(*nature) : default_child_nature);
  });
}

std::expected<void, std::string> remove_child_link(std::int64_t child_id, std::int64_t relationship_id, AppState& state,
                                                   const AppHandle& app) {
  // The child id goes first, in the opposite order to add_child_edit.
  return edit_open_tree(
      state, app, [&](store::TreeDocument& doc) { return store::remove_child_edit(doc, child_id, relationship_id); });
}

std::expected<void, std::string> update_child_link(std::int64_t child_id, std::int64_t relationship_id,
                                                   std::optional<std::string> father_nature,
                                                   std::optional<std::string> mother_nature,
                                                   std::optional<std::int64_t> child_order,
                                                   std::optional<bool> preferred, AppState& state,
                                                   const AppHandle& app) {
  // The record is filled by position, so this list must follow the member order of ChildLinkEdit.
  // The two natures share a type, as do the two ids, and exchanging either pair would still
  // compile. It is built before the tree is held, and the callback only reads it.
  const store::ChildLinkEdit edit{child_id,    relationship_id, std::move(father_nature), std::move(mother_nature),
                                  child_order, preferred};
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) { return store::update_child_link_edit(doc, edit); });
}

std::expected<std::vector<store::SpouseOrderEntry>, std::string> spouse_order(std::int64_t person_id, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::spouse_order_list(doc, person_id); });
}

std::expected<std::uint64_t, std::string> set_spouse_order(std::int64_t person_id,
                                                           std::vector<std::int64_t> relationship_ids, AppState& state,
                                                           const AppHandle& app) {
  // This edit runs through read_open_tree because the announcement depends on its result and is
  // made below. By then the callback has returned, so emit_tree_changed can try for the tree's
  // lock itself. A failure returns here, before any announcement.
  QVL_TRY(moved, read_open_tree(state, [&](store::TreeDocument& doc) {
            return store::set_spouse_order_edit(doc, person_id, relationship_ids);
          }));
  // A result of 0 is still a success, but the windows are not told. A result of 3 leads to one
  // announcement, not three, and 3 is returned.
  if (moved != 0) emit_tree_changed(app);
  return static_cast<std::uint64_t>(moved);
}

std::expected<std::int64_t, std::string> attach_relative(store::AttachRelative request, AppState& state,
                                                         const AppHandle& app) {
  // The whole request goes to a single store edit, so its parts are handled under one hold of the
  // tree.
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::attach_relative_edit(doc, request); });
}

}  // namespace qvl::app::commands
