// Writing GEDCOM lines: one physical line, or a first line with CONT lines at
// line breaks and (5.5.1 only) CONC lines for values over 200 characters;
// when a leading at sign is doubled; and writing a kept node with everything
// below it as another program wrote it.
#pragma once

#include "qvl/gedcom/node.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qvl::gedcom {

//! The writer's output: the text so far and the target version.
struct GedcomLineWriter {
  std::string text;      //!< GEDCOM text written so far, LF line ends
  bool gedcom7 = false;  //!< GEDCOM 7.0 when true, 5.5.1 otherwise
};

//! Appends exactly one line: level, head, and " value" when the value is not
//! empty. The value is written unchanged.
void write_gedcom_line(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value);

//! Appends the value as a first line and its CONT (line breaks) and, for
//! 5.5.1, CONC (over 200 characters) lines. Unless `verbatim`, a leading "@"
//! of the first line and of each CONT line is doubled.
void split_cont_conc(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value,
                     bool verbatim);

//! One line when the value has no line break (however long), else
//! split_cont_conc without escaping.
void write_plain_value(GedcomLineWriter& w, unsigned level, std::string_view head, std::string_view value);

//! Writes a kept node at `level` and its descendants one level deeper per
//! generation (the node's own level is ignored).
void write_kept_node(GedcomLineWriter& w, unsigned level, const Node& node);

//! Points inline NOTE/SNOTE children of a record (at any depth) whose text is
//! a key of `shared` at that shared note instead, dropping their CONT/CONC.
void link_inline_notes(Node& record, const std::unordered_map<std::string, std::string>& shared, bool gedcom7);

//! Removes the CONT and CONC nodes from the list, keeping the others' order.
void drop_continuation_lines(std::vector<Node>& nodes);

//! The text's lines (CR before LF dropped), trimmed, empty ones left out.
std::vector<std::string> nonblank_trimmed_lines(std::string_view text);

}  // namespace qvl::gedcom
