// The answers that describe a window's tree document: its summary (path,
// record counts, name, identifier, privatize mode), given by opening,
// creating, describing and copying a tree, and its file facts (size and
// time stamps).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qvl/store/schema/record_counts.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app::commands {

//! The summary of an open tree.
struct TreeInfo {
  std::string path;         //!< the tree file's path as the window stores it; "" when none
  store::TreeCounts stats;  //!< the record counts
  std::string name;         //!< metadata tree_name, "Untitled Tree" when unset
  std::string tree_id;      //!< metadata tree_id, "unknown" when unset
  bool privatized = false;  //!< Privatize File mode

  bool operator==(const TreeInfo&) const = default;
};

//! The tree file as the file system and the metadata see it.
struct TreeFileInfo {
  std::string path;                        //!< the tree file's path
  std::uint64_t size = 0;                  //!< bytes of the file and its "-wal" companion
  std::optional<std::string> created_at;   //!< metadata created_at
  std::optional<std::string> modified_at;  //!< metadata modified_at

  bool operator==(const TreeFileInfo&) const = default;
};

//! {path, stats, name, tree_id, privatized}.
void write_json(json::Writer& writer, const TreeInfo& info);
//! {path, size, created_at, modified_at}; absent stamps as null.
void write_json(json::Writer& writer, const TreeFileInfo& info);

}  // namespace qvl::app::commands
