// The research-task command bodies over the store's task listing, checks
// and edits.
#include "qvl/app/commands/attachments/task_commands.hpp"

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/store/attachments/task_edits.hpp"

namespace qvl::app::commands {

// Turns the optional arguments of the task commands into the filter and update structures the
// store works with, then runs the store call on the open tree. A listing settles on one filter
// before the tree is read: a given filter wins over show_completed and borrows only a missing
// target, and without one a filter is built from the two simple arguments. Changes go through
// edit_open_tree.
store::tools::TaskFilter task_list_filter(const std::optional<store::LinkTarget>& target,
                                          std::optional<bool> show_completed,
                                          std::optional<store::tools::TaskFilter> filter) {
  if (filter) {
    // The filter's own target has precedence; the separate argument only fills a gap.
    if (!filter->target) filter->target = target;
    return *filter;
  }
  store::tools::TaskFilter chosen;
  chosen.target = target;
  // An absent show_completed counts as false, so a plain listing asks for open tasks only. With
  // true, complete stays unset.
  if (!show_completed.value_or(false)) chosen.complete = false;
  return chosen;
}

std::expected<std::vector<store::Task>, std::string> list_tasks(std::optional<store::LinkTarget> target,
                                                                std::optional<bool> show_completed,
                                                                std::optional<store::tools::TaskFilter> filter,
                                                                AppState& state) {
  const store::tools::TaskFilter chosen = task_list_filter(target, show_completed, std::move(filter));
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::tools::task_rows(doc, chosen); });
}

std::expected<std::int64_t, std::string> create_task(std::string text, std::optional<store::LinkTarget> target,
                                                     std::optional<std::int64_t> priority,
                                                     std::optional<std::string> due_date,
                                                     std::optional<std::int64_t> category, AppState& state,
                                                     const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) {
    // The view points into due_date, which lives until the edit has returned. An absent date stays
    // absent and does not become an empty text.
    std::optional<std::string_view> due;
    if (due_date) due = *due_date;
    return store::tools::insert_task(doc, text, target, priority, due, category);
  });
}

std::expected<void, std::string> update_task(std::int64_t id, std::optional<std::string> text,
                                             std::optional<std::int64_t> priority, std::optional<std::string> due_date,
                                             std::optional<bool> complete, std::optional<std::int64_t> category,
                                             std::optional<store::LinkTarget> target, std::optional<bool> clear_target,
                                             AppState& state, const AppHandle& app) {
  // Absent arguments stay empty in the update, so the store can tell them from given values.
  store::tools::TaskUpdate update;
  update.text = std::move(text);
  update.priority = priority;
  update.due_date = std::move(due_date);
  update.complete = complete;
  update.category = category;
  update.target = target;
  // An empty target already means that none was given, so removing the link needs a flag of its
  // own. Absent counts as false.
  update.clear_target = clear_target.value_or(false);
  return edit_open_tree(state, app,
                        [&](store::TreeDocument& doc) { return store::tools::update_task_row(doc, id, update); });
}

std::expected<void, std::string> delete_task(std::int64_t id, AppState& state, const AppHandle& app) {
  return edit_open_tree(state, app, [&](store::TreeDocument& doc) -> std::expected<void, store::StoreError> {
    auto deleted = store::delete_task_edit(doc, "Delete research task", id);
    // Only the error is passed on; the value of a successful delete is dropped, because the
    // command answers with nothing.
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    return {};
  });
}

}  // namespace qvl::app::commands
