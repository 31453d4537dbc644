// The name rule (internal): how a NAME line and its piece lines become one
// person name, when the NAME line as a file wrote it may be written back in
// place of the one the writer would build, and the surname particle an SPFX
// line named, which a name keeps among its kept lines.
#pragma once

#include "qvl/core/person_name.hpp"
#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/name_particle.hpp"
#include "qvl/gedcom/node.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace qvl::gedcom {

//! One NAME line: primary and preferred when `index` is 0, alternate
//! otherwise; no id.
core::PersonName read_name(const Node& line, std::size_t index);

//! Whether a NAME line's text says the name: the name's surname between
//! its slashes, and around them exactly the words of the title, given
//! names, nickname and suffix, in any order and with any of the marks a
//! NAME line sets between them (commas, quotes, parentheses). Such a line
//! says the name as well as a rebuilt one does, in its own order and
//! punctuation.
bool name_line_agrees(std::string_view text, const core::PersonName& name);

//! Keeps, for each NAME line of a person whose text is not the one the
//! writer would build from its name but still agrees with it, that text in
//! the person's nested extras (the line's entry, made when it has none);
//! and the surname particle its first SPFX line names, as that line under
//! the entry.
void keep_name_lines(const Node& record, const std::vector<core::PersonName>& names, ExchangeExtras& extras);

//! Whether a kept entry is that of a name: by the name's row id, or by its
//! position among the names when it has none.
bool is_entry_of_name(const NestedUnknown& entry, const core::PersonName& name, unsigned position);

//! The NAME line kept for a name (by the name's row id, or by its position
//! among the names when it has none) while it still agrees with the name.
std::optional<std::string_view> kept_name_line(const ExchangeExtras& extras, const core::PersonName& name,
                                               unsigned position);

//! Whether a kept line is a GIVN line, kept for the commas that list the
//! given names.
bool is_kept_given_list(const Node& line);

//! The GIVN line kept for a name (found as kept_name_line finds its line)
//! while its list still names the name's given names.
std::optional<std::string_view> kept_given_list(const ExchangeExtras& extras, const core::PersonName& name,
                                                unsigned position);

}  // namespace qvl::gedcom
