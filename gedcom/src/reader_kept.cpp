// What the reader keeps below the lines it understands: unknown sub-lines of
// understood lines (so an export can put them back under the same line), the
// header's extension lines, and the small word tables those rules need.
#include "qvl/gedcom/reader.hpp"

#include "qvl/core/fact_types.hpp"
#include "qvl/core/unicode.hpp"
#include "reader_internal.hpp"
#include "text.hpp"

#include <algorithm>
#include <span>

namespace qvl::gedcom {

namespace {

// Finds what would be lost below lines the reader maps itself, and keeps it with enough detail to
// locate the parent line again. For each understood line, collect_nested_unknown gathers the
// sub-lines that no rule reads, then calls itself with that tag's own word list to go a level
// deeper. Lines with a reader of their own are skipped, as that reader keeps their leftovers. The
// pedigree words are shared with the family reader, so a relation is kept as unknown exactly when
// it cannot be read.
constexpr std::string_view name_parts[] = {"GIVN", "SURN", "NSFX", "SPFX", "NPFX", "NICK"};
constexpr std::string_view repo_parts[] = {"CALN"};
constexpr std::string_view file_parts[] = {"FORM", "TITL"};
constexpr std::string_view form_parts[] = {"TYPE", "MEDI"};
constexpr std::string_view data_parts[] = {"TEXT"};
constexpr std::string_view famc_parts[] = {"PEDI"};

// A tag without a list gets an empty one: its sub-lines are kept unless a special rule reads them,
// and the descent stops there.
std::span<const std::string_view> sub_list_of(std::string_view tag) {
  if (is_tag(tag, "NAME")) return name_parts;
  if (is_tag(tag, "REPO")) return repo_parts;
  if (is_tag(tag, "FILE")) return file_parts;
  if (is_tag(tag, "FORM")) return form_parts;
  if (is_tag(tag, "DATA")) return data_parts;
  if (is_tag(tag, "FAMC")) return famc_parts;
  return {};
}

bool is_relationship_class(core::FactClass c) {
  return c == core::FactClass::RelationshipEvent || c == core::FactClass::RelationshipAttribute ||
         c == core::FactClass::RelationshipLds;
}

bool is_understood_subline(const Node& s, const Node& line, const Node* parent,
                           std::span<const std::string_view> sub_list) {
  if (text::tag_in(s.tag, sub_list)) return true;
  if (is_tag(s.tag, "_QVL_PRIVATE") || is_tag(s.tag, "CONT") || is_tag(s.tag, "CONC")) return true;
  if (is_tag(line.tag, "FAMS") && is_tag(s.tag, "_QVL_SPOUSE_ORDER")) return true;
  // A _FREL or _MREL with an unlisted word has no canonical form, so it falls through and is kept.
  if (parent && is_tag(parent->tag, "FAM") && is_tag(line.tag, "CHIL") && canonical_pedigree_word(s)) return true;
  if (is_tag(line.tag, "DATE") && is_tag(s.tag, "PHRASE") && date_with_phrase(line)) return true;
  // Matches read_child_of_link, which takes the PHRASE as the pedigree just when the value is
  // "other" in any letter case. Below another value the phrase is kept.
  if (is_tag(line.tag, "PEDI") && line.value && is_tag(s.tag, "PHRASE") &&
      core::ascii_iequals(text::trim(*line.value), "other"))
    return true;
  return false;
}

std::vector<Node> collect_unknown_sublines(const Node& line, std::span<const std::string_view> sub_list,
                                           const Node* parent) {
  std::vector<Node> out;
  for (const Node& s : line.children)
    if (!is_understood_subline(s, line, parent, sub_list)) out.push_back(s);
  return out;
}

}  // namespace

// The family reader, its understood tags and collect_nested_unknown share this test. If they
// disagreed, a fact's sub-lines could be kept twice or not at all.
bool is_family_fact_tag(std::string_view tag) {
  return is_tag(tag, "EVEN") || is_tag(tag, "FACT") || is_tag(tag, "REFN") || is_tag(tag, "CENS") ||
         is_tag(tag, "RESI") || is_relationship_class(core::fact_class_for_tag(tag));
}

std::vector<NestedUnknown> collect_nested_unknown(const Node& node, const std::vector<std::string_view>& understood) {
  return collect_nested_unknown(node, UnderstoodTags{understood});
}

std::vector<NestedUnknown> collect_nested_unknown(const Node& node, const UnderstoodTags& understood) {
  std::vector<NestedUnknown> out;
  // Ends the recursion for tags that have no sub-list.
  if (understood.empty()) return out;
  // The cheap tests come first and the occurrence is counted only for the
  // rare line that keeps something: this runs for every record, fact and
  // citation. A line without sub-lines has nothing to keep.
  for (auto it = node.children.begin(); it != node.children.end(); ++it) {
    const Node& cur = *it;
    if (cur.children.empty()) continue;
    // Citations and media objects collect their own leftovers when they are read, and CONT and
    // CONC are part of the text.
    if (is_tag(cur.tag, "SOUR") || is_tag(cur.tag, "OBJE") || is_tag(cur.tag, "CONT") || is_tag(cur.tag, "CONC"))
      continue;
    // Other direct lines of a person are facts, whose reader keeps these sub-lines in the fact's
    // extras, or lines kept whole; collecting here as well would duplicate them.
    if (is_tag(node.tag, "INDI") && !is_tag(cur.tag, "SEX") && !is_tag(cur.tag, "NAME") && !is_tag(cur.tag, "NOTE") &&
        !is_tag(cur.tag, "FAMC") && !is_tag(cur.tag, "FAMS"))
      continue;
    if (is_tag(node.tag, "FAM") && is_family_fact_tag(cur.tag)) continue;
    if (!understood.contains(cur.tag)) continue;
    const auto sub_list = sub_list_of(cur.tag);
    NestedUnknown entry;
    entry.children = collect_unknown_sublines(cur, sub_list, &node);
    // For a media object this goes from FILE to FORM, whose list holds TYPE and MEDI, so a stray
    // line below either of them is still found.
    entry.nested = collect_nested_unknown(cur, UnderstoodTags{sub_list});
    if (entry.children.empty() && entry.nested.empty()) continue;
    entry.tag = cur.tag;
    // Counts earlier siblings with the same tag from zero, including those that keep nothing: for
    // NOTE, DATE, NOTE the second NOTE gets 1.
    entry.occurrence = static_cast<unsigned>(
        std::count_if(node.children.begin(), it, [&](const Node& earlier) { return earlier.tag == cur.tag; }));
    entry.value = cur.value;
    out.push_back(std::move(entry));
  }
  return out;
}

bool is_header_extension(const Node& line) { return text::starts_with(line.tag, "_") || is_tag(line.tag, "SCHMA"); }

std::vector<Node> collect_header_extensions(const std::vector<Node>& header_lines) {
  std::vector<Node> out;
  for (const Node& line : header_lines)
    if (is_header_extension(line)) out.push_back(line);
  return out;
}

// Trims and ignores letter case, so " Natural " gives "birth" and "STEP" gives "step". Another
// tag, a missing value or an unlisted word gives nothing.
std::optional<std::string> canonical_pedigree_word(const Node& line) {
  if ((!is_tag(line.tag, "_FREL") && !is_tag(line.tag, "_MREL")) || !line.value) return std::nullopt;
  std::string v = core::ascii_to_lower(text::trim(*line.value));
  if (v == "birth"sv || v == "natural"sv || v == "biological"sv) return "birth";
  for (std::string_view w : {"adopted", "step", "foster", "guardian", "sealed", "unknown"})
    if (v == w) return std::string(w);
  return std::nullopt;
}

}  // namespace qvl::gedcom
