// The registry from window label to tree slot. Every command acts on the
// tree of the window that sent it; that tree lives in the window's
// `TreeSlot`. Windows that show the same tree share one slot, so an edit in
// one is seen at once in the other, and two commands on one tree never
// overlap. Emptied slots are kept for reuse and never destroyed.
//
// Lock order: the registry lock is held only for look-ups and short walks
// of the map. A slot lock is never requested while it is held: operations
// that need both copy what they need, release the registry, and only then
// lock slots. Slot locks report poisoning; the registry lock never does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/app/shell/poisoning_mutex.hpp"
#include "qvl/app/shell/tree_file_hold.hpp"
#include "qvl/store/db/reader_pool.hpp"
#include "qvl/store/filters/criterion_memo.hpp"
#include "qvl/store/people/family_order_memo.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app {

//! The holder of one open tree. References may be kept without the
//! registry lock; each member has its own lock.
struct TreeSlot {
  PoisoningMutex<std::optional<std::filesystem::path>> path;  //!< the open tree's file path
  //! This process's hold on that file: set and cleared with the path,
  //! under its lock.
  std::optional<TreeFileHold> hold;
  PoisoningMutex<std::optional<store::TreeDocument>> document;  //!< the open tree
  //! Read-only connections to the open tree, for the commands that only
  //! read it. Closed before the tree is closed or replaced, and declared
  //! after it so they close first at the end too: the read-write
  //! connection, closing last, removes the tree's log files.
  store::ReaderPool readers;
  //! The recent criteria's matches in the open tree, for its filter evaluations.
  store::CriterionMemo criterion_memo;
  //! The open tree's whole family-name order, for the pages of its list.
  store::FamilyOrderMemo family_order_memo;
};

class WindowRegistry {
 public:
  WindowRegistry() = default;
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  //! The window a command acts on: this thread's scope label, else the
  //! window that last sent a command while it is registered, else "main".
  std::string current_window_label();

  //! The label's slot, registering one (a free slot, newest first, or a
  //! new empty one) when the label has none.
  std::shared_ptr<TreeSlot> tree_slot_for_label(std::string_view label);

  //! A label "tree-N" under which no window is registered; the counter
  //! only grows (wrapping at 2^32), so closed windows' labels are not
  //! reused while it does. The label is not registered here.
  std::string next_tree_window_label();

  //! Registers the label if needed and makes it the last active window.
  void remember_active_window(std::string_view label);

  //! Makes `target` show the tree of `source`. The target's former slot,
  //! emptied by the caller before, goes to the free slots when no other
  //! label keeps it.
  void share_window_tree(std::string_view source, std::string_view target);

  //! Gives a window that shares its slot a slot of its own; false (and
  //! nothing changed) when it is not registered or alone in its slot.
  bool detach_window_tree(std::string_view label);

  //! Forgets the window. When it was the last label of its slot, the
  //! slot's tree is dropped (its connection closed; no checkpoint, no
  //! backup) and its path cleared, poisoned members left as they are, and
  //! the slot goes to the free slots.
  void unregister_window(std::string_view label);

  //! Every label on the label's slot, itself included, in byte order; the
  //! label alone when it is not registered.
  std::vector<std::string> windows_sharing_tree(std::string_view label);

  //! The smallest label (byte order) whose slot's path names the same tree
  //! as `path`, leaving out `excluded` and every window sharing its slot;
  //! poisoned or empty paths are skipped.
  std::optional<std::string> window_with_tree_path(const std::filesystem::path& path, std::string_view excluded);

  //! For each distinct slot holding an open tree, its smallest label in
  //! byte order; the list in byte order. Poisoned slots are skipped.
  std::vector<std::string> window_per_open_tree();

  //! Every registered label, in window-label order.
  std::vector<std::string> registered_window_labels();

 private:
  //! A registered label and its slot, copied out of the map.
  using Entry = std::pair<std::string, std::shared_ptr<TreeSlot>>;

  // The caller holds mutex_.
  std::shared_ptr<TreeSlot> slot_for_label_locked(std::string_view label);
  std::shared_ptr<TreeSlot> take_free_slot_locked();
  bool slot_in_use_locked(const std::shared_ptr<TreeSlot>& slot) const;
  std::vector<Entry> entries();

  std::mutex mutex_;  //!< guards every member below; never held while a slot lock is awaited
  std::vector<std::shared_ptr<TreeSlot>> free_slots_;  //!< emptied slots; the last one in goes out first
  std::optional<std::string> last_active_;             //!< the window that last sent a command
  std::map<std::string, std::shared_ptr<TreeSlot>, std::less<>> slots_;  //!< label to slot; slots may be shared
  std::uint32_t label_counter_ = 0;                                      //!< behind "tree-N"; the first N is 1
};

}  // namespace qvl::app
