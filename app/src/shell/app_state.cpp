// Locking the calling window's slot. The label and the slot are found with
// the registry lock, which is released before the slot lock is awaited.
#include "qvl/app/shell/app_state.hpp"

#include <nlohmann/json.hpp>

namespace qvl::app {

// Out of line, so that users of the state need not see the JSON value type
// of the user preferences.
AppState::AppState() = default;
AppState::~AppState() = default;

namespace {

std::shared_ptr<TreeSlot> calling_slot(WindowRegistry& windows) {
  return windows.tree_slot_for_label(windows.current_window_label());
}

template <class T>
SlotGuard<T> wait_for(std::shared_ptr<TreeSlot> slot, PoisoningMutex<T> TreeSlot::*member) {
  auto guard = ((*slot).*member).lock();
  return SlotGuard<T>(std::move(slot), std::move(guard));
}

template <class T>
std::optional<SlotGuard<T>> try_for(std::shared_ptr<TreeSlot> slot, PoisoningMutex<T> TreeSlot::*member) {
  auto guard = ((*slot).*member).try_lock();
  if (!guard) return std::nullopt;
  return SlotGuard<T>(std::move(slot), std::move(*guard));
}

}  // namespace

TreeGuard lock_window_tree(const TreeHandle& handle) {
  return wait_for(calling_slot(handle.windows), &TreeSlot::document);
}

TreePathGuard lock_window_tree(const TreePathHandle& handle) {
  return wait_for(calling_slot(handle.windows), &TreeSlot::path);
}

std::optional<TreeGuard> try_lock_window_tree(const TreeHandle& handle) {
  return try_for(calling_slot(handle.windows), &TreeSlot::document);
}

std::optional<TreePathGuard> try_lock_window_tree(const TreePathHandle& handle) {
  return try_for(calling_slot(handle.windows), &TreeSlot::path);
}

std::expected<OpenTreeLock, std::string> lock_open_tree(AppState& state) {
  TreeGuard guard = lock_window_tree(state.tree);
  if (guard.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  if (!guard->has_value()) return std::unexpected(std::string(no_tree_open_text));
  return OpenTreeLock(std::move(guard));
}

std::expected<std::filesystem::path, std::string> copy_window_tree_path(AppState& state) {
  TreePathGuard guard = lock_window_tree(state.tree_path);
  if (guard.poisoned()) return std::unexpected(std::string(state_poisoned_text));
  if (!guard->has_value()) return std::unexpected(std::string(no_tree_open_text));
  return **guard;
}

}  // namespace qvl::app
