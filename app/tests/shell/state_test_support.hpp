// Helpers for tests of the application state: poisoning a lock the way a
// failing holder does, working on the app-data state under its lock, and
// putting a tree into a window's slot as opening it would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "qvl/app/shell/app_state.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::app::testing {

// Leaves the mutex poisoned: its holder fails with an exception.
template <class T>
void poison(PoisoningMutex<T>& mutex) {
  try {
    auto held = mutex.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

// Runs `change` on the app-data state while holding its lock.
template <class F>
decltype(auto) with_app_data(AppState& state, F&& change) {
  auto held = state.app_data.lock();
  return std::forward<F>(change)(*held);
}

// Puts the document and its path into the slot of `label`.
inline void open_in_window(AppState& state, std::string_view label, store::TreeDocument document,
                           const std::filesystem::path& path) {
  auto slot = state.windows.tree_slot_for_label(label);
  slot->document.lock()->emplace(std::move(document));
  slot->path.lock()->emplace(path);
}

}  // namespace qvl::app::testing
