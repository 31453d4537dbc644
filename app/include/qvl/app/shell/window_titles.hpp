// The titles the windows show. A window's title is its tree's name and the
// program's ("Smith — Quorvel"); two windows of two different trees whose
// titles read the same are told apart by the trees' folders, as GNOME's
// programs tell apart two files of one name: "Smith (~/Trees/Smith) — Quorvel".
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvl::app {

namespace commands {
struct AppHandle;
}

//! The windows' titles as made, the trees they belong to, and the titles
//! shown. Safe to call from any thread.
class WindowTitles {
 public:
  //! A window and the title it is to show now.
  using Change = std::pair<std::string, std::string>;

  //! Sets the title made for `labels`, the windows of the tree at `tree`
  //! (none: no tree). Gives every window whose shown title changes, the
  //! windows of `labels` always.
  std::vector<Change> set(std::span<const std::string> labels, const std::string& title,
                          const std::optional<std::filesystem::path>& tree);
  //! Forgets a closed window; gives the windows whose shown title changes.
  std::vector<Change> forget(std::string_view label);

 private:
  struct Entry {
    std::string title;                          //!< as made
    std::optional<std::filesystem::path> tree;  //!< the tree file, if any
    std::string shown;                          //!< as the window shows it
  };
  std::vector<Change> shown_changes(std::span<const std::string> always);

  std::mutex mutex_;                                   //!< guards entries_
  std::map<std::string, Entry, std::less<>> entries_;  //!< by window label
};

//! Hands the changes to the host's windows.
void show_window_titles(const commands::AppHandle& app, const std::vector<WindowTitles::Change>& changes);

}  // namespace qvl::app
