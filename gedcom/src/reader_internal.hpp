// Helpers the reader's files share (internal).
#pragma once

#include "qvl/gedcom/document.hpp"
#include "qvl/gedcom/node.hpp"
#include "text.hpp"

#include <cstring>
#include <span>
#include <string_view>

namespace qvl::gedcom {

//! Whether a tag is a family fact: a relationship class of the catalogue, or
//! EVEN, FACT, REFN, CENS, RESI.
bool is_family_fact_tag(std::string_view tag);

//! Whether the tag is the literal. For the reader's hot loops: the compiler
//! turns the byte comparison into a compare or two, where a comparison of
//! views is often left as a call.
template <std::size_t N>
bool is_tag(std::string_view tag, const char (&literal)[N]) {
  return tag.size() == N - 1 && std::memcmp(tag.data(), literal, N - 1) == 0;
}

//! The tags of the sub-lines a reader maps itself: the listed ones and,
//! where the set is open-ended (a family's relationship facts, a person's
//! facts), those a test accepts. Neither is kept as an unknown line.
struct UnderstoodTags {
  std::span<const std::string_view> listed;         //!< tags understood by name
  bool (*accepts)(std::string_view tag) = nullptr;  //!< tags understood by rule, or none

  bool contains(std::string_view tag) const {
    return text::tag_in(tag, listed) || (accepts != nullptr && accepts(tag));
  }
  bool empty() const { return listed.empty() && accepts == nullptr; }
};

//! Whether a header line is kept as an extension: tagged "_..." or SCHMA.
bool is_header_extension(const Node& line);

//! read_exchange_extras writing into a fresh (default) `extras`; the fields
//! it does not read (note positions, exported identities) are left alone.
void read_exchange_extras_into(const Node& node, const UnderstoodTags& understood, ExchangeExtras& extras);

//! collect_nested_unknown for a set given as UnderstoodTags.
std::vector<NestedUnknown> collect_nested_unknown(const Node& node, const UnderstoodTags& understood);

//! import_gedcom_citation writing into a fresh (default) citation.
void import_gedcom_citation_into(const Node& sour, GCitationRecord& citation);

//! Whether the line's first _QVL_PRIVATE sub-line has the value "Y" exactly.
inline bool is_marked_private(const Node& line) {
  const Node* p = first_child(line, "_QVL_PRIVATE");
  return p && p->value && *p->value == "Y"sv;
}

//! The line's raw value, or the empty text.
inline std::string_view raw_value(const Node& line) {
  return line.value ? std::string_view(*line.value) : std::string_view{};
}

}  // namespace qvl::gedcom
