// The node: one GEDCOM line with the lines subordinate to it. Nodes are what
// the lexer produces, what the reader keeps when it cannot map a line, and
// what the writer reads back in its second pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::gedcom {

//! Deepest level a node can have. The lexer skips lines below it (with a
//! warning), so every walk over nodes, recursive ones included, stays within
//! a small stack and kept lines still fit the JSON depth limit when stored.
inline constexpr unsigned max_node_level = 50;

//! One GEDCOM line and its subordinate lines (each node owns its children).
struct Node {
  unsigned level = 0;                //!< depth: 0 for a record, parent's level + 1 otherwise
  std::optional<std::string> xref;   //!< the identifier as written, "@" signs included
  std::string tag;                   //!< ASCII upper case unless it begins with "_"
  std::optional<std::string> value;  //!< never present and empty
  std::vector<Node> children;        //!< in file order, CONT and CONC lines included

  friend bool operator==(const Node&, const Node&) = default;
};

//! The node's value with its CONC and CONT children joined, a leading "@@"
//! read as "@"; nothing when the joined text is empty.
std::optional<std::string> node_value_text(const Node& node);

//! The text node_value_text gives (empty for nothing), as a view: of the
//! value itself when no CONC or CONT line continues it, else of the joined
//! text, which is kept in `joined`.
std::string_view node_value_view(const Node& node, std::string& joined);

//! The first direct child whose tag is exactly `tag`, or null.
const Node* first_child(const Node& node, std::string_view tag);

//! The direct children whose tag is exactly `tag`, in order.
std::vector<const Node*> children_with_tag(const Node& node, std::string_view tag);

//! The text of the first child with the tag (node_value_text), or nothing.
std::optional<std::string> child_text(const Node& node, std::string_view tag);

//! Whether the text is a record pointer: at least three characters, "@" first
//! and last, no other "@", not beginning with "@@".
bool is_pointer_value(std::string_view text);

//! The identifier inside a record pointer; nothing for "@VOID@" and for any
//! text that is no pointer.
std::optional<std::string> pointer_target(std::string_view text);

//! The text with every leading and trailing "@" removed.
std::string strip_at_signs(std::string_view text);

}  // namespace qvl::gedcom
