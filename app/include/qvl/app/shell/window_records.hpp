// What the back end tells the front end about its windows: the rows of the
// window list, and the payloads of the "tree-changed" and "menu-command"
// events. They are only ever written, never read back; every member is
// always present so that the front end never has to tell a missing member
// from a null one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::json {
class Writer;
}

namespace qvl::app {

//! The title shown for a window that cannot be found or whose title cannot
//! be read.
inline constexpr std::string_view fallback_window_title = "Quorvel";

//! One open window, as the window list shows it.
struct WindowInfo {
  std::string label;                //!< "main" or "tree-" and a number
  std::string title;                //!< the window's present title
  std::optional<std::string> path;  //!< the tree file it shows; none for an empty window
  bool current = false;             //!< the window that asked for the list
  bool same_document = false;       //!< it shares the asking window's tree slot (the asker included)

  bool operator==(const WindowInfo&) const = default;
};

//! The payload of "tree-changed".
struct TreeChangedPayload {
  //! The windows that show the changed tree, in byte order of their labels;
  //! none when the change concerns every window.
  std::optional<std::vector<std::string>> windows;

  bool operator==(const TreeChangedPayload&) const = default;
};

//! The payload of "menu-command": a chosen native menu item and the one
//! window that is to run it.
struct MenuCommandPayload {
  std::string window;  //!< label of the window that runs the item
  std::string id;      //!< identifier of the chosen item

  bool operator==(const MenuCommandPayload&) const = default;
};

//! A payload naming `labels`, put in byte order (so "tree-10" comes before
//! "tree-2": the front end only tests membership, and byte order keeps the
//! text stable whatever order the slot's windows were registered in).
TreeChangedPayload tree_changed_for(std::vector<std::string> labels);

//! Writes the row, `path` as null when the window shows no tree.
void write_json(json::Writer& writer, const WindowInfo& info);
//! Writes the payload, `windows` as null when it concerns every window.
void write_json(json::Writer& writer, const TreeChangedPayload& payload);
//! Writes the payload as {"window","id"}.
void write_json(json::Writer& writer, const MenuCommandPayload& payload);

//! The compact JSON array of the rows, in the order given.
std::string encode_window_list_result(const std::vector<WindowInfo>& rows);
//! The compact JSON of the payload.
std::string encode_tree_changed_payload(const TreeChangedPayload& payload);
//! The compact JSON of the payload.
std::string encode_menu_command_payload(const MenuCommandPayload& payload);

}  // namespace qvl::app
