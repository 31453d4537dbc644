// The tree browser: the start page's one list of the recently opened trees
// and the tree files found in the tree folder (one level of subfolders, as
// each tree has a folder of its own), with each file's folder, size and
// times, and the problems met while looking. A scan collects at most 500
// files and never descends further, so a huge or deep folder stays quick.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qvl/app/app_data/app_data_files.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app {

//! The most tree files one scan result holds.
inline constexpr std::size_t tree_scan_limit = 500;

//! One tree file of the browser.
struct TreeBrowserEntry {
  std::string path;                        //!< the tree file
  std::string name;                        //!< the recorded name, else the file's stem
  std::string folder;                      //!< its parent folder; empty when it has none
  bool exists = false;                     //!< an existing file that is not a folder (links followed)
  std::optional<std::uint64_t> size;       //!< bytes, when it exists
  std::optional<std::uint64_t> modified;   //!< seconds since 1970, when it exists and is later than 1970
  std::optional<std::uint64_t> opened_at;  //!< from the recent list
  bool recent = false;                     //!< it comes from the recent list
  bool open = false;                       //!< it is the calling window's tree

  bool operator==(const TreeBrowserEntry&) const = default;
};

//! Writes the entry, members in declaration order, absent ones as null.
void write_json(json::Writer& writer, const TreeBrowserEntry& entry);

//! The tree files found by a scan and what could not be read.
struct TreeFolderScan {
  std::vector<std::filesystem::path> files;  //!< sorted component by component, at most 500
  std::vector<std::string> problems;         //!< messages in the order met
};

//! The tree files of `folder` and of its subfolders (not deeper); links are
//! ignored. A missing folder gives nothing, or with `report` the message
//! that it cannot be found; any other listing failure gives "Quorvel cannot
//! read the tree folder {}: {}". Up to five unlistable subfolders are named
//! ("Skipped {}: {}"); the rest, and unreadable entries, are counted in "{}
//! more item(s) in {} could not be read.".
TreeFolderScan scan_tree_folder(const std::filesystem::path& folder, bool report);

//! The older default folders under Documents: "Quorvel", and "Vantrelo"
//! when it is a folder; missing ones are not reported.
TreeFolderScan scan_legacy_folders(const std::filesystem::path& documents);

//! The folders of the built-in layout: the older ones under Documents,
//! then the tree folder unless it is Documents/Quorvel itself.
TreeFolderScan tree_browser_folders(const std::filesystem::path& tree_folder, const std::filesystem::path& documents);

//! The recent trees as browser rows, in list order, looked up on disk
//! afresh; `open` for the one that is `window_tree`.
std::vector<TreeBrowserEntry> recent_browser_entries(const std::vector<app_data::RecentTreeEntry>& recent,
                                                     const std::optional<std::filesystem::path>& window_tree);

//! The recent rows, then each scanned file in order that is not the same
//! tree as a row already listed.
std::vector<TreeBrowserEntry> tree_browser_entries(const std::vector<app_data::RecentTreeEntry>& recent,
                                                   const std::vector<std::filesystem::path>& files,
                                                   const std::optional<std::filesystem::path>& window_tree);

}  // namespace qvl::app
