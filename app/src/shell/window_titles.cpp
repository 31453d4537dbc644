// The titles the windows show, told apart by their trees' folders where
// they would read the same.
#include "qvl/app/shell/window_titles.hpp"

#include <algorithm>
#include <cstdlib>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/host/host.hpp"

namespace qvl::app {

namespace {

namespace fs = std::filesystem;

// The folder as a person reads it: the home folder as "~".
std::string readable_folder(const fs::path& tree) {
  // Remembers each window's title and tree and works out the text to show, adding the folder when
  // another window has the same title for a different tree. Both setting and forgetting recompute
  // every entry under the lock, since one window's change can alter another's text. The changes
  // returned are then passed to the host.
  const std::string folder = tree.parent_path().string();
  const char* home = std::getenv("HOME");
  const std::string_view prefix = home ? std::string_view(home) : std::string_view();
  // The slash test keeps to whole folder names: with HOME as /home/ann, /home/ann/trees becomes
  // ~/trees but /home/anna stays as it is.
  if (!prefix.empty() && prefix != "/" &&
      (folder == prefix || (folder.starts_with(prefix) && folder[prefix.size()] == '/')))
    return "~" + folder.substr(prefix.size());
  return folder;
}

// "Smith — Quorvel" with the folder before the program's name.
std::string with_folder(const std::string& title, const fs::path& tree) {
  static constexpr std::string_view separator = " \u2014 ";
  // The last separator is the one sought, since a tree's name may contain the same dash.
  const auto at = title.rfind(separator);
  const std::string folder = " (" + readable_folder(tree) + ")";
  if (at == std::string::npos) return title + folder;
  return title.substr(0, at) + folder + title.substr(at);
}

}  // namespace

std::vector<WindowTitles::Change> WindowTitles::set(std::span<const std::string> labels, const std::string& title,
                                                    const std::optional<fs::path>& tree) {
  std::lock_guard lock(mutex_);
  for (const auto& label : labels) {
    Entry& entry = entries_[label];
    entry.title = title;
    entry.tree = tree;
  }
  return shown_changes(labels);
}

std::vector<WindowTitles::Change> WindowTitles::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(label); it != entries_.end()) entries_.erase(it);
  return shown_changes({});
}

std::vector<WindowTitles::Change> WindowTitles::shown_changes(std::span<const std::string> always) {
  std::vector<Change> changes;
  for (auto& [label, entry] : entries_) {
    const bool alike =
        entry.tree && std::ranges::any_of(entries_, [&](const auto& other) {
          return other.second.title == entry.title && other.second.tree && *other.second.tree != *entry.tree;
        });
    std::string shown = alike ? with_folder(entry.title, *entry.tree) : entry.title;
    // Labels in always are reported even when their text is unchanged; the rest only when it
    // differs from what was last shown, as when closing one of two like-titled windows drops the
    // other's folder.
    if (shown != entry.shown || std::ranges::find(always, label) != always.end()) changes.emplace_back(label, shown);
    entry.shown = std::move(shown);
  }
  return changes;
}

void show_window_titles(const commands::AppHandle& app, const std::vector<WindowTitles::Change>& changes) {
  for (const auto& [label, title] : changes) (void)app.host.set_window_title(label, title);
}

}  // namespace qvl::app
