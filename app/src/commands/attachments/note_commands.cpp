// The note command bodies. Only add_note fills in defaults: an edit keeps
// the stored value of every member it is not given. A note is only added to
// a record that is there and only deleted when it is there, so neither
// leaves an unseen note or an empty step behind nor announces a change that
// did not happen.
#include "qvl/app/commands/attachments/note_commands.hpp"

#include <string_view>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/store/history/workspace_edit.hpp"
#include "qvl/store/sources/note_and_citation_edits.hpp"

namespace qvl::app::commands {

namespace {

constexpr std::string_view default_note_format = "plain";

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

bool can_hold_notes(core::TargetKind kind) {
  return kind == core::TargetKind::Person || kind == core::TargetKind::Relationship || kind == core::TargetKind::Fact;
}

}  // namespace

std::expected<std::int64_t, std::string> add_note(store::LinkTarget target, std::string text,
                                                  std::optional<std::string> category, std::optional<bool> is_private,
                                                  std::optional<std::string> format, AppState& state,
                                                  const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<std::int64_t, store::StoreError> {
    // The kinds a note cannot point at are refused by the table itself.
    if (can_hold_notes(target.kind)) QVL_CHECK(store::target_exists(doc, target));
    return store::add_note_edit(doc, target, category.value_or(std::string()), text, is_private.value_or(false),
                                format ? std::string_view(*format) : default_note_format);
  });
}

std::expected<void, std::string> update_note(std::int64_t id, std::string text, std::optional<bool> is_private,
                                             std::optional<std::string> format, std::optional<std::string> category,
                                             AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    return store::update_note_checked(doc, id, text, is_private, view_of(format), view_of(category));
  });
}

std::expected<void, std::string> delete_note(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [id](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    QVL_CHECK(store::require_note(doc, id));
    return store::delete_note_edit(doc, id);
  });
}

std::expected<std::vector<store::Note>, std::string> notes_for(store::LinkTarget target, AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::notes_of_target(doc, target.kind, target.id); });
}

std::expected<std::optional<store::RecordNote>, std::string> get_record_note(std::string kind, std::int64_t id,
                                                                             AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::record_note_for(doc, kind, id); });
}

std::expected<std::optional<std::int64_t>, std::string> set_record_note(std::string kind, std::int64_t id,
                                                                        std::string text,
                                                                        std::optional<bool> is_private,
                                                                        std::optional<std::string> format,
                                                                        AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    return store::record_note_edit(doc, kind, id, text, is_private, view_of(format));
  });
}

}  // namespace qvl::app::commands
