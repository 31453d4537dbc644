// Reading values out of nodes: the joined text of a line with its CONC and
// CONT lines, children by tag, and record pointers.
#include "qvl/gedcom/node.hpp"

#include "text.hpp"

#include <algorithm>

namespace qvl::gedcom {

namespace {

// A leading "@@" of a value longer than one character reads as "@".
std::string_view unescaped_lead(std::string_view v) {
  // "@@home" becomes "@home", while a lone "@" stays as it is.
  if (v.size() > 1 && v[0] == '@' && v[1] == '@') v.remove_prefix(1);
  return v;
}

}  // namespace

// Joins the node's value with its direct CONC and CONT children in order: "Ab", CONC "cd", CONT
// "ef" gives "Abcd\nef". An empty result is nullopt, but one bare CONT still yields a newline.
std::optional<std::string> node_value_text(const Node& node) {
  bool present = node.value.has_value();
  std::string out(unescaped_lead(node.value ? std::string_view(*node.value) : std::string_view{}));
  for (const Node& child : node.children) {
    if (child.tag == "CONC"sv) {
      present = true;
      // A CONC piece continues in mid-line, so its leading "@@" is left alone; a CONT piece starts
      // a line and is unescaped like the first.
      if (child.value) out += *child.value;
    } else if (child.tag == "CONT"sv) {
      present = true;
      out += '\n';
      if (child.value) out += unescaped_lead(*child.value);
    }
  }
  if (!present || out.empty()) return std::nullopt;
  return out;
}

// Copies text only when there are continuation lines. The view points into `node` or into
// `joined`, so both must outlive it unchanged.
std::string_view node_value_view(const Node& node, std::string& joined) {
  const bool continued = std::ranges::any_of(
      node.children, [](const Node& child) { return child.tag == "CONC"sv || child.tag == "CONT"sv; });
  if (!continued) return node.value ? unescaped_lead(*node.value) : std::string_view{};
  joined = node_value_text(node).value_or("");
  return joined;
}

const Node* first_child(const Node& node, std::string_view tag) {
  for (const Node& child : node.children)
    if (text::same_tag(child.tag, tag)) return &child;
  return nullptr;
}

std::vector<const Node*> children_with_tag(const Node& node, std::string_view tag) {
  std::vector<const Node*> out;
  for (const Node& child : node.children)
    if (text::same_tag(child.tag, tag)) out.push_back(&child);
  return out;
}

// Looks at the first matching child alone, so nullopt means either no such child or one whose text
// is empty.
std::optional<std::string> child_text(const Node& node, std::string_view tag) {
  const Node* child = first_child(node, tag);
  return child ? node_value_text(*child) : std::nullopt;
}

bool is_pointer_value(std::string_view v) {
  // "@I1@" passes; "@@x@" fails because a doubled lead is an escaped at sign, and "@a@b@" fails on
  // its inner one.
  if (v.size() < 3 || v.front() != '@' || v.back() != '@' || v[1] == '@') return false;
  return v.substr(1, v.size() - 2).find('@') == std::string_view::npos;
}

std::optional<std::string> pointer_target(std::string_view v) {
  // "@VOID@" has the form of a pointer but names no record, so it gives no target.
  if (!is_pointer_value(v) || v == "@VOID@"sv) return std::nullopt;
  return std::string(v.substr(1, v.size() - 2));
}

// Removes whole runs of at signs at both ends, so "@I1@" and "I1" give the same key.
std::string strip_at_signs(std::string_view v) {
  while (!v.empty() && v.front() == '@') v.remove_prefix(1);
  while (!v.empty() && v.back() == '@') v.remove_suffix(1);
  return std::string(v);
}

}  // namespace qvl::gedcom
