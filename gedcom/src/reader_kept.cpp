// What the reader keeps below the lines it understands: unknown sub-lines of
// understood lines (so an export can put them back under the same line), the
// header's extension lines, and the small word tables those rules need.
#include "qvl/gedcom/reader.hpp"

#include "qvl/core/fact_types.hpp"
#include "qvl/core/unicode.hpp"
#include "reader_internal.hpp"
#include "text.hpp"

#include <algorithm>

namespace qvl::gedcom {

namespace {

const std::vector<std::string_view>& sub_list_of(std::string_view tag) {
  static const std::vector<std::string_view> none;
  static const std::vector<std::string_view> name = {"GIVN", "SURN", "NSFX", "SPFX", "NICK"};
  static const std::vector<std::string_view> repo = {"CALN"};
  static const std::vector<std::string_view> file = {"FORM", "TITL"};
  static const std::vector<std::string_view> form = {"TYPE", "MEDI"};
  static const std::vector<std::string_view> data = {"TEXT"};
  static const std::vector<std::string_view> famc = {"PEDI"};
  if (tag == "NAME"sv) return name;
  if (tag == "REPO"sv) return repo;
  if (tag == "FILE"sv) return file;
  if (tag == "FORM"sv) return form;
  if (tag == "DATA"sv) return data;
  if (tag == "FAMC"sv) return famc;
  return none;
}

bool is_relationship_class(core::FactClass c) {
  return c == core::FactClass::RelationshipEvent || c == core::FactClass::RelationshipAttribute ||
         c == core::FactClass::RelationshipLds;
}

bool is_understood_subline(const Node& s, const Node& line, const Node* parent,
                           const std::vector<std::string_view>& sub_list) {
  if (text::tag_in(s.tag, sub_list)) return true;
  if (s.tag == "_QVL_PRIVATE"sv || s.tag == "CONT"sv || s.tag == "CONC"sv) return true;
  if (line.tag == "FAMS"sv && s.tag == "_QVL_SPOUSE_ORDER"sv) return true;
  if (parent && parent->tag == "FAM"sv && line.tag == "CHIL"sv && canonical_pedigree_word(s)) return true;
  if (line.tag == "DATE"sv && s.tag == "PHRASE"sv && date_with_phrase(line)) return true;
  if (line.tag == "PEDI"sv && line.value && s.tag == "PHRASE"sv &&
      core::ascii_iequals(text::trim(*line.value), "other"))
    return true;
  return false;
}

std::vector<Node> collect_unknown_sublines(const Node& line, const std::vector<std::string_view>& sub_list,
                                           const Node* parent) {
  std::vector<Node> out;
  for (const Node& s : line.children)
    if (!is_understood_subline(s, line, parent, sub_list)) out.push_back(s);
  return out;
}

}  // namespace

bool is_family_fact_tag(std::string_view tag) {
  return tag == "EVEN"sv || tag == "FACT"sv || tag == "REFN"sv || tag == "CENS"sv || tag == "RESI"sv ||
         is_relationship_class(core::fact_class_for_tag(tag));
}

std::vector<NestedUnknown> collect_nested_unknown(const Node& node,
                                                  const std::vector<std::string_view>& understood) {
  std::vector<NestedUnknown> out;
  if (understood.empty()) return out;
  // The cheap tag tests come first and the occurrence is counted only for
  // the rare line that keeps something: this runs for every record, fact
  // and citation.
  for (auto it = node.children.begin(); it != node.children.end(); ++it) {
    const Node& cur = *it;
    if (cur.tag == "SOUR"sv || cur.tag == "OBJE"sv || cur.tag == "CONT"sv || cur.tag == "CONC"sv) continue;
    if (node.tag == "INDI"sv && cur.tag != "SEX"sv && cur.tag != "NAME"sv && cur.tag != "NOTE"sv &&
        cur.tag != "FAMC"sv && cur.tag != "FAMS"sv)
      continue;
    if (!text::tag_in(cur.tag, understood)) continue;
    if (node.tag == "FAM"sv && is_family_fact_tag(cur.tag)) continue;
    const auto& sub_list = sub_list_of(cur.tag);
    NestedUnknown entry;
    entry.children = collect_unknown_sublines(cur, sub_list, &node);
    entry.nested = collect_nested_unknown(cur, sub_list);
    if (entry.children.empty() && entry.nested.empty()) continue;
    entry.tag = cur.tag;
    entry.occurrence = static_cast<unsigned>(
        std::count_if(node.children.begin(), it, [&](const Node& earlier) { return earlier.tag == cur.tag; }));
    entry.value = cur.value;
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<Node> collect_header_extensions(const std::vector<Node>& header_lines) {
  std::vector<Node> out;
  for (const Node& line : header_lines)
    if (text::starts_with(line.tag, "_") || line.tag == "SCHMA"sv) out.push_back(line);
  return out;
}

std::optional<std::string> canonical_pedigree_word(const Node& line) {
  if ((line.tag != "_FREL"sv && line.tag != "_MREL"sv) || !line.value) return std::nullopt;
  std::string v = core::ascii_to_lower(text::trim(*line.value));
  if (v == "birth"sv || v == "natural"sv || v == "biological"sv) return "birth";
  for (std::string_view w : {"adopted", "step", "foster", "guardian", "sealed", "unknown"})
    if (v == w) return std::string(w);
  return std::nullopt;
}

}  // namespace qvl::gedcom
