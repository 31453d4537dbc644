// The application state for the whole process: the window registry with
// the tree slots, the app-data records and the start-up message, each
// behind its own lock. Command bodies reach their tree only through the
// calling window's slot (`lock_window_tree`), holding the tree's lock for
// their whole body, so commands on one tree run one after the other.
//
// Lock order, for every body that needs several locks: the window's tree,
// then the tree's path (held only to copy it), then the app-data record
// (held only to read or record, never during a backup). The registry lock
// is taken only inside registry operations.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/shell/menu_state.hpp"
#include "qvl/app/shell/poisoning_mutex.hpp"
#include "qvl/app/shell/window_registry.hpp"
#include "qvl/app/shell/window_titles.hpp"

namespace qvl::app::commands {
class WorkerPool;
}  // namespace qvl::app::commands

namespace qvl::app {

//! The failure of a command whose slot lock is poisoned.
inline constexpr std::string_view state_poisoned_text = "state poisoned";
//! The failure of a command whose window has no open tree, or no path.
inline constexpr std::string_view no_tree_open_text = "no tree is open";

//! Selects the tree lock of the calling window's slot.
struct TreeHandle {
  WindowRegistry& windows;  //!< the registry that resolves the calling window
};

//! Selects the path lock of the calling window's slot.
struct TreePathHandle {
  WindowRegistry& windows;  //!< the registry that resolves the calling window
};

//! A held lock of one slot member; keeps the slot alive while held.
template <class T>
class SlotGuard {
 public:
  SlotGuard(std::shared_ptr<TreeSlot> slot, typename PoisoningMutex<T>::Guard guard)
      : slot_(std::move(slot)), guard_(std::move(guard)) {}

  //! Whether the lock was poisoned when taken.
  bool poisoned() const { return guard_.poisoned(); }
  T& operator*() const { return *guard_; }
  T* operator->() const { return guard_.operator->(); }
  //! The slot whose member is held.
  TreeSlot& slot() const { return *slot_; }

 private:
  std::shared_ptr<TreeSlot> slot_;           //!< destroyed after the guard
  typename PoisoningMutex<T>::Guard guard_;  //!< the held lock
};

//! The held tree lock: the optional open tree.
using TreeGuard = SlotGuard<std::optional<store::TreeDocument>>;
//! The held path lock: the optional file path of the tree.
using TreePathGuard = SlotGuard<std::optional<std::filesystem::path>>;

//! The state of the process. A new state has no windows, the initial
//! app-data state (no folder, empty lists, default launch preferences), no
//! start-up message and no focused window.
struct AppState {
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  WindowRegistry windows;                                     //!< label to slot
  TreeHandle tree{windows};                                   //!< the slots' tree locks
  TreePathHandle tree_path{windows};                          //!< the slots' path locks
  PoisoningMutex<app_data::AppDataState> app_data;            //!< recent trees, preferences, backup status
  PoisoningMutex<std::optional<std::string>> startup_error;   //!< the start-up message, taken once
  PoisoningMutex<std::optional<std::string>> startup_import;  //!< a GEDCOM file to import, taken once
  MenuState menus;                                            //!< the last focused window
  WindowTitles titles;                                        //!< what each window's title reads
  std::atomic<bool> usage_prompt_offered{false};              //!< the usage question was offered this run
  std::atomic<bool> update_prompt_offered{false};             //!< the update question was offered this run
  //! The program's one worker pool, which the whole-tree reads borrow to
  //! read side by side; none when no program run made one (then they read
  //! in turn).
  commands::WorkerPool* worker_pool = nullptr;
};

//! Waits for the tree lock of the calling window's slot (registering an
//! empty slot for a window that has none).
TreeGuard lock_window_tree(const TreeHandle& handle);
//! Waits for the path lock of the calling window's slot.
TreePathGuard lock_window_tree(const TreePathHandle& handle);
//! The tree lock without waiting: none when another thread holds it.
std::optional<TreeGuard> try_lock_window_tree(const TreeHandle& handle);
//! The path lock without waiting: none when another thread holds it.
std::optional<TreePathGuard> try_lock_window_tree(const TreePathHandle& handle);

//! The calling window's open tree, held: its lock, or for a call that only
//! reads, one of its read-only connections inside a read transaction.
class OpenTreeLock {
 public:
  explicit OpenTreeLock(TreeGuard guard) : held_(std::move(guard)) {}
  OpenTreeLock(std::shared_ptr<TreeSlot> slot, store::ReaderPool::Lease reader)
      : slot_(std::move(slot)), held_(std::move(reader)) {}
  //! The open tree; valid while this lock lives.
  store::TreeDocument& document() const;

 private:
  std::shared_ptr<TreeSlot> slot_;                          //!< keeps a reader's pool alive; destroyed last
  std::variant<TreeGuard, store::ReaderPool::Lease> held_;  //!< holds a present document
};

//! Holds the calling window's tree. Fails with "state poisoned" when its
//! lock is poisoned and "no tree is open" when the slot holds no tree; the
//! lock is then released. Inside a ReadOnlyTreeScope it gives a read-only
//! connection of the tree instead, when one can be had (readers opened for
//! the tree, a file in WAL mode, not privatized), and never waits for the
//! tree's lock then.
[[nodiscard]] std::expected<OpenTreeLock, std::string> lock_open_tree(AppState& state);

//! For its lifetime, makes this thread's lock_open_tree calls those of a
//! command that only reads: each sees the last committed state of the tree
//! as one snapshot, beside whatever holds the tree's lock.
class ReadOnlyTreeScope {
 public:
  ReadOnlyTreeScope();
  ~ReadOnlyTreeScope();
  ReadOnlyTreeScope(const ReadOnlyTreeScope&) = delete;
  ReadOnlyTreeScope& operator=(const ReadOnlyTreeScope&) = delete;

 private:
  bool previous_;  //!< the scope to put back
};

//! The memo of criteria's matches of the calling window's tree.
[[nodiscard]] std::shared_ptr<store::CriterionMemo> window_criterion_memo(AppState& state);

//! The kept family-name order of the calling window's tree.
[[nodiscard]] std::shared_ptr<store::FamilyOrderMemo> window_family_order_memo(AppState& state);

//! The read-only connections of the calling window's tree.
[[nodiscard]] std::shared_ptr<store::ReaderPool> window_tree_readers(AppState& state);

//! Lets the commands that only read the calling window's tree, at `path`,
//! read it on read-only connections; called once the tree is open.
void open_window_tree_readers(AppState& state, const std::filesystem::path& path);

//! Closes the read-only connections of the calling window's tree, waiting
//! for those in use, and forgets the family-name orders kept from its
//! reads, whose counts another tree could share; called before that tree
//! is closed or replaced.
void close_window_tree_readers(AppState& state);

//! A copy of the calling window's tree path, the path lock released at
//! once. Fails with "state poisoned" or "no tree is open" (no path).
[[nodiscard]] std::expected<std::filesystem::path, std::string> copy_window_tree_path(AppState& state);

}  // namespace qvl::app
