// The window registry's operations. Each holds the registry lock only while
// it reads or changes the map; those that lock slots copy the labels and
// slots they need first and lock the slots with the registry released.
#include "qvl/app/shell/window_registry.hpp"

#include <algorithm>
#include <utility>

#include "qvl/app/app_data/app_data_files.hpp"
#include "qvl/app/shell/window_labels.hpp"
#include "qvl/app/shell/window_scope.hpp"

namespace qvl::app {

namespace {

// Maps window labels to tree slots. Windows showing one tree hold the same slot pointer, so
// sharing is pointer equality, and a slot no label holds any more goes to a free list to be handed
// out again. The helpers ending in _locked rely on the caller holding the registry mutex. Closing
// a window removes its label, then clears the slot, then frees it.
void sort_bytes(std::vector<std::string>& labels) { std::sort(labels.begin(), labels.end()); }

}  // namespace

std::shared_ptr<TreeSlot> WindowRegistry::take_free_slot_locked() {
  if (free_slots_.empty()) return std::make_shared<TreeSlot>();
  std::shared_ptr<TreeSlot> slot = std::move(free_slots_.back());
  free_slots_.pop_back();
  return slot;
}

// Looking up an unknown label registers it with a free or new slot, so the caller gets one either
// way.
std::shared_ptr<TreeSlot> WindowRegistry::slot_for_label_locked(std::string_view label) {
  if (auto found = slots_.find(label); found != slots_.end()) return found->second;
  std::shared_ptr<TreeSlot> slot = take_free_slot_locked();
  slots_.emplace(std::string(label), slot);
  return slot;
}

bool WindowRegistry::slot_in_use_locked(const std::shared_ptr<TreeSlot>& slot) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const auto& entry) { return entry.second == slot; });
}

std::vector<WindowRegistry::Entry> WindowRegistry::entries() {
  std::lock_guard lock(mutex_);
  return {slots_.begin(), slots_.end()};
}

std::string WindowRegistry::current_window_label() {
  // The thread's scope comes before the last active window, so work started for one window keeps
  // to it when another gains focus.
  if (auto scoped = window_scope_label()) return std::move(*scoped);
  std::lock_guard lock(mutex_);
  if (last_active_ && slots_.contains(*last_active_)) return *last_active_;
  return std::string(main_window_label);
}

std::shared_ptr<TreeSlot> WindowRegistry::tree_slot_for_label(std::string_view label) {
  std::lock_guard lock(mutex_);
  return slot_for_label_locked(label);
}

std::string WindowRegistry::next_tree_window_label() {
  std::lock_guard lock(mutex_);
  for (;;) {
    // Stepping before the test makes two calls in a row differ, though the label is not entered in
    // the map here: from 4, with 5 taken, the result ends in 6.
    ++label_counter_;  // unsigned: wraps at 2^32
    std::string label = std::string(tree_window_prefix) + std::to_string(label_counter_);
    if (!slots_.contains(label)) return label;
  }
}

void WindowRegistry::remember_active_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  slot_for_label_locked(label);
  last_active_ = std::string(label);
}

void WindowRegistry::share_window_tree(std::string_view source, std::string_view target) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<TreeSlot> shared = slot_for_label_locked(source);
  std::shared_ptr<TreeSlot> former;
  if (auto found = slots_.find(target); found != slots_.end()) {
    former = std::exchange(found->second, shared);
  } else {
    slots_.emplace(std::string(target), shared);
  }
  // Tested after the exchange, when the target's own entry no longer counts. A former slot that
  // another window still holds must stay out of the free list, or a new window could be given that
  // tree.
  if (former && former != shared && !slot_in_use_locked(former)) free_slots_.push_back(std::move(former));
}

// Gives the window another slot while the others keep the tree; false means the label is unknown
// or had its slot to itself, and nothing changed.
bool WindowRegistry::detach_window_tree(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto found = slots_.find(label);
  if (found == slots_.end()) return false;
  const bool shared = std::any_of(slots_.begin(), slots_.end(), [&](const auto& entry) {
    return entry.first != found->first && entry.second == found->second;
  });
  if (!shared) return false;
  found->second = take_free_slot_locked();
  return true;
}

void WindowRegistry::unregister_window(std::string_view label) {
  std::shared_ptr<TreeSlot> slot;
  {
    std::lock_guard lock(mutex_);
    if (last_active_ == label) last_active_.reset();
    auto found = slots_.find(label);
    if (found == slots_.end()) return;
    slot = std::move(found->second);
    slots_.erase(found);
    if (slot_in_use_locked(slot)) return;
  }
  slot->readers.close();
  {
    auto document = slot->document.lock();
    if (!document.poisoned()) document->reset();
  }
  {
    // The hold goes after the connections, whose locks its close would drop.
    auto path = slot->path.lock();
    if (!path.poisoned()) {
      path->reset();
      slot->hold.reset();
    }
  }
  // Freed last: pushed any earlier, the slot could go to a new window while the old tree is still
  // being closed.
  std::lock_guard lock(mutex_);
  free_slots_.push_back(std::move(slot));
}

std::vector<std::string> WindowRegistry::windows_sharing_tree(std::string_view label) {
  std::vector<std::string> labels;
  {
    std::lock_guard lock(mutex_);
    auto found = slots_.find(label);
    // An unknown label still yields itself, so the result is never empty and a size below 2 means
    // no other window shares the tree.
    if (found == slots_.end()) return {std::string(label)};
    for (const auto& [other, slot] : slots_) {
      if (slot == found->second) labels.push_back(other);
    }
  }
  sort_bytes(labels);
  return labels;
}

std::optional<std::string> WindowRegistry::window_with_tree_path(const std::filesystem::path& path,
                                                                 std::string_view excluded) {
  std::vector<Entry> candidates;
  {
    std::lock_guard lock(mutex_);
    std::shared_ptr<TreeSlot> excluded_slot;
    // Windows sharing the excluded window's slot are left out too; for an unknown label the
    // pointer stays null and matches no slot.
    if (auto found = slots_.find(excluded); found != slots_.end()) excluded_slot = found->second;
    for (const auto& [label, slot] : slots_) {
      if (label != excluded && slot != excluded_slot) candidates.emplace_back(label, slot);
    }
  }
  std::vector<std::string> matches;
  for (const auto& [label, slot] : candidates) {
    auto held = slot->path.lock();
    if (held.poisoned() || !*held || (*held)->empty()) continue;
    if (app_data::same_tree_path((*held)->native(), path.native())) matches.push_back(label);
  }
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

std::vector<std::string> WindowRegistry::window_per_open_tree() {
  std::vector<Entry> all = entries();
  // Sorted first so that a shared tree is listed under its lowest label in byte order. The copies
  // in this vector keep the slots alive for the raw pointers in seen.
  std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  std::vector<const TreeSlot*> seen;
  std::vector<std::string> labels;
  for (const auto& [label, slot] : all) {
    if (std::find(seen.begin(), seen.end(), slot.get()) != seen.end()) continue;
    seen.push_back(slot.get());
    auto document = slot->document.lock();
    if (!document.poisoned() && document->has_value()) labels.push_back(label);
  }
  return labels;
}

std::vector<std::string> WindowRegistry::registered_window_labels() {
  std::vector<std::string> labels;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : slots_) labels.push_back(entry.first);
  }
  // Ordered by number, not by bytes: the main window first, then 2 before 10.
  sort_window_labels(labels);
  return labels;
}

}  // namespace qvl::app
