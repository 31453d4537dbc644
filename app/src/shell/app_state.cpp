// Locking the calling window's slot. The label and the slot are found with
// the registry lock, which is released before the slot lock is awaited.
#include "qvl/app/shell/app_state.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "qvl/store/people/privatize.hpp"
#include "qvl/store/sources/templates/reference_numbers.hpp"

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

// Whether this thread runs a command that only reads (ReadOnlyTreeScope).
thread_local bool reading_only = false;

// Whether reading the tree may write to it: a tree with automatic
// reference numbers hands out the missing ones as its records are read.
bool reading_writes(store::TreeDocument& doc) {
  auto options = store::templates::reference_options_of(doc);
  return !options || options->individual.enabled || options->relationship.enabled;
}

// A read-only connection of the slot's tree, without its lock; none when
// the tree must be read the ordinary way: no readers opened for it (they
// are opened with the tree, and closed before it closes), a file that gives
// no reader, a privatized tree (its masking lives in the read-write
// connection alone), or a tree whose reads write.
std::expected<std::optional<OpenTreeLock>, std::string> lease_reader(std::shared_ptr<TreeSlot> slot) {
  if (slot->document.is_poisoned()) return std::unexpected(std::string(state_poisoned_text));
  auto reader = slot->readers.lease();
  if (!reader) return std::nullopt;
  auto privatized = store::privatized_setting(reader->document());
  if (!privatized || *privatized || reading_writes(reader->document())) return std::nullopt;
  return OpenTreeLock(std::move(slot), std::move(*reader));
}

}  // namespace

void open_window_tree_readers(AppState& state, const std::filesystem::path& path) {
  calling_slot(state.windows)->readers.open(path.string());
}

void close_window_tree_readers(AppState& state) {
  auto slot = calling_slot(state.windows);
  slot->readers.close();
  slot->family_order_memo.forget();
}

std::shared_ptr<store::CriterionMemo> window_criterion_memo(AppState& state) {
  auto slot = calling_slot(state.windows);
  return {slot, &slot->criterion_memo};
}

std::shared_ptr<store::FamilyOrderMemo> window_family_order_memo(AppState& state) {
  auto slot = calling_slot(state.windows);
  return {slot, &slot->family_order_memo};
}

std::shared_ptr<store::ReaderPool> window_tree_readers(AppState& state) {
  auto slot = calling_slot(state.windows);
  return {slot, &slot->readers};
}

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

store::TreeDocument& OpenTreeLock::document() const {
  if (const auto* guard = std::get_if<TreeGuard>(&held_)) return ***guard;
  return std::get<store::ReaderPool::Lease>(held_).document();
}

ReadOnlyTreeScope::ReadOnlyTreeScope() : previous_(std::exchange(reading_only, true)) {}

ReadOnlyTreeScope::~ReadOnlyTreeScope() { reading_only = previous_; }

std::expected<OpenTreeLock, std::string> lock_open_tree(AppState& state) {
  if (reading_only) {
    auto reader = lease_reader(calling_slot(state.windows));
    if (!reader) return std::unexpected(std::move(reader.error()));
    if (*reader) return std::move(**reader);
  }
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
