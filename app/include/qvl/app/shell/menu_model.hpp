// The native menu model the front end offers with `set_native_menu`: menus
// of the menu bar, each a tree of separators, items and submenus. It is only
// read, to refuse a malformed model with the reader's texts; no native menu
// is built from it (the front end keeps its in-page menu bar).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qvl/json/record.hpp"

namespace qvl::app {

struct ItemModel;

//! The entries of a submenu. Unlike a menu's own entries, these may name
//! their kind by its position (0, 1 or 2) as well as by its text.
struct SubmenuEntries {
  std::vector<ItemModel> entries;  //!< top to bottom

  bool operator==(const SubmenuEntries&) const;
};

//! A dividing line.
struct MenuSeparator {
  bool operator==(const MenuSeparator&) const = default;
};

//! An entry that can be chosen.
struct MenuItem {
  std::string id;                          //!< the front end's name of the action
  std::string label;                       //!< the text shown
  std::optional<std::string> accelerator;  //!< the key combination shown, not interpreted
  bool enabled = true;                     //!< whether it can be chosen
  std::optional<bool> checked;             //!< the check mark; none without a check state

  bool operator==(const MenuItem&) const = default;
};

//! An entry that opens nested entries.
struct Submenu {
  std::string id;        //!< the front end's name of the submenu
  std::string label;     //!< the text shown
  bool enabled = true;   //!< whether it can be opened
  SubmenuEntries items;  //!< nested entries, to any depth

  bool operator==(const Submenu&) const = default;
};

//! One entry of a menu or submenu, tagged by "kind".
struct ItemModel : std::variant<MenuSeparator, MenuItem, Submenu> {
  using variant::variant;
};

//! One menu of the menu bar.
struct MenuModel {
  std::string label;             //!< the title in the menu bar
  std::vector<ItemModel> items;  //!< its entries, top to bottom

  bool operator==(const MenuModel&) const = default;
};

}  // namespace qvl::app

template <>
struct qvl::json::Describe<qvl::app::MenuItem> {
  static const Record<qvl::app::MenuItem>& record();
};
template <>
struct qvl::json::Describe<qvl::app::Submenu> {
  static const Record<qvl::app::Submenu>& record();
};
template <>
struct qvl::json::Describe<qvl::app::ItemModel> {
  static const Tagged<qvl::app::ItemModel>& tagged();
};
template <>
struct qvl::json::Describe<qvl::app::MenuModel> {
  static const Record<qvl::app::MenuModel>& record();
};

//! Reads a submenu's entries, each kind given as a text or as its position.
template <>
struct qvl::json::Codec<qvl::app::SubmenuEntries> {
  [[nodiscard]] static Status from_value(const Value& v, qvl::app::SubmenuEntries& out);
  static bool from_text(TextReader& r, qvl::app::SubmenuEntries& out);
};
