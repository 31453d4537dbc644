// The listing of the start page's tree browser: the recently opened trees,
// then the tree files found in the tree folder (and, for the built-in
// layout, the older default folders under Documents), with what could not
// be read. Holds no lock while it looks at the disk.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/tree_browser.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app::commands {

//! What the tree browser shows.
struct TreeBrowserListing {
  std::string folder;                     //!< the tree folder, whether or not it exists
  std::vector<TreeBrowserEntry> entries;  //!< recent trees first, then the files found
  std::vector<std::string> problems;      //!< folders that could not be read, in the order met

  bool operator==(const TreeBrowserListing&) const = default;
};

//! Writes {"folder","entries","problems"}.
void write_json(json::Writer& writer, const TreeBrowserListing& listing);

//! The listing for the calling window, its own tree marked `open`. Fails
//! with the tree folder's text or "state poisoned".
[[nodiscard]] std::expected<TreeBrowserListing, std::string> tree_browser(AppState& state);

}  // namespace qvl::app::commands
