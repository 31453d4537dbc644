// Putting kept nested structures back on export. The record has just been
// written afresh from the tree; its lines are read back, the kept lines are
// placed under the structures they were found under (by row identity where
// the import recorded one, else by tag, occurrence and a value match), and
// the block is written again.
#include "qvl/gedcom/dates.hpp"
#include "qvl/gedcom/lexer.hpp"
#include "qvl/gedcom/record_writer.hpp"

#include "text.hpp"

#include <algorithm>
#include <charconv>
#include <set>

namespace qvl::gedcom {

namespace {

// An absent value, a blank one and the null pointer "@VOID@" all count as empty, so a kept line
// with one form still matches a written line with another.
bool is_empty_value(const std::optional<std::string>& v) { return !v || text::is_blank(*v) || *v == "@VOID@"sv; }

// Start of the line that ends (with its LF) just before `end`.
std::size_t line_start_before(const std::string& s, std::size_t end) {
  if (end < 2) return 0;
  // The search starts at `end - 2` to step over the line's own LF at `end - 1`. With "a\nb\n" and
  // end 4 it finds the LF at 1 and returns 2, the start of "b". An `end` below 2 would make the
  // subtraction wrap, hence the early return.
  std::size_t lf = s.rfind('\n', end - 2);
  return lf == std::string::npos ? 0 : lf + 1;
}

}  // namespace

// Reduces a media type to the part after its last slash, with "jpg" folded into "jpeg", so
// "image/jpg" and "jpeg" compare equal. The comparison is case-sensitive.
std::optional<std::string> media_form_key(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::size_t slash = value->rfind('/');
  std::string key = slash == std::string::npos ? *value : value->substr(slash + 1);
  if (key == "jpg"sv) key = "jpeg";
  return key;
}

bool nested_matches_node(const NestedUnknown& n, const Node& d) {
  if (n.tag != d.tag) return false;
  const bool n_empty = is_empty_value(n.value);
  const bool d_empty = is_empty_value(d.value);
  if (n_empty && d_empty) return true;
  if (n.value && d.value && *n.value == *d.value) return true;
  if (n.tag == "DATE"sv) {
    std::string key = date_match_key(n.value ? std::optional<std::string_view>(*n.value) : std::nullopt);
    // An empty key is refused, since otherwise two different dates that both give no key would
    // match each other.
    return !key.empty() && key == date_match_key(d.value ? std::optional<std::string_view>(*d.value) : std::nullopt);
  }
  if (n.tag == "FORM"sv) {
    if (!n.value || text::is_blank(*n.value)) return true;
    return media_form_key(d.value) == media_form_key(n.value);
  }
  return false;
}

// Puts each entry's kept lines under one child of `parent`. `used` lets a child receive at most
// one entry, and an entry that finds no place is skipped without touching the parent.
void merge_nested_unknowns(Node& parent, const std::vector<NestedUnknown>& entries, const IdentityMap& identities) {
  std::set<std::size_t> used;
  static const IdentityMap no_identities;
  for (const NestedUnknown& n : entries) {
    if (n.children.empty() && n.nested.empty()) continue;
    std::optional<std::size_t> target;
    auto list = identities.find(n.tag);
    if (n.identity) {
      if (list == identities.end()) continue;
      auto pos = std::find(list->second.begin(), list->second.end(), *n.identity);
      if (pos == list->second.end()) continue;
      // The row's place in the identity list is taken as its place among the children with that
      // tag, so the list must be in written order. With NAME rows {7, 9}, an entry for row 9 goes
      // under the second NAME line.
      std::size_t k = static_cast<std::size_t>(pos - list->second.begin());
      std::size_t seen = 0;
      for (std::size_t i = 0; i < parent.children.size(); ++i) {
        if (parent.children[i].tag != n.tag) continue;
        if (seen++ == k) {
          target = i;
          break;
        }
      }
      if (!target || used.contains(*target)) continue;
    } else {
      // When the tag's rows are known, an entry without an identity is not placed by position,
      // which could put it under another row's line.
      if (list != identities.end()) continue;
      std::size_t seen = 0;
      for (std::size_t i = 0; i < parent.children.size(); ++i) {
        if (parent.children[i].tag != n.tag) continue;
        if (seen++ == n.occurrence) {
          // The line at the recorded occurrence is tried first; if its value differs or it is
          // taken, the first free matching line is used instead.
          if (!used.contains(i) && nested_matches_node(n, parent.children[i])) target = i;
          break;
        }
      }
      if (!target) {
        for (std::size_t i = 0; i < parent.children.size(); ++i) {
          if (!used.contains(i) && nested_matches_node(n, parent.children[i])) {
            target = i;
            break;
          }
        }
      }
      if (!target) {
        // A parent line is created only for an entry without a value and only when the tag is
        // absent, so no old value is brought back and no existing line is doubled.
        if (n.value && !text::is_blank(*n.value)) continue;
        bool tag_present = false;
        for (const Node& c : parent.children) tag_present = tag_present || c.tag == n.tag;
        if (tag_present) continue;
        Node fresh;
        fresh.level = parent.level + 1;
        fresh.tag = n.tag;
        parent.children.push_back(std::move(fresh));
        target = parent.children.size() - 1;
      }
    }
    used.insert(*target);
    // The reference is taken only after the possible push_back above, which may move the children;
    // `target` is an index for the same reason.
    Node& t = parent.children[*target];
    // Only lines present before this entry count as duplicates, so two equal lines within the
    // entry are both added.
    const std::size_t before = t.children.size();
    for (const Node& c : n.children) {
      bool present = false;
      for (std::size_t i = 0; i < before && !present; ++i)
        present = t.children[i].tag == c.tag && t.children[i].value == c.value;
      if (!present) t.children.push_back(c);
    }
    // Identities apply to the first level alone: with the empty map, deeper entries are placed by
    // occurrence and value, and those that carry an identity are skipped.
    merge_nested_unknowns(t, n.nested, no_identities);
  }
}

void merge_nested_into_text(GedcomLineWriter& w, unsigned level, const std::vector<NestedUnknown>& entries,
                            const IdentityMap& identities) {
  std::string& s = w.text;
  // Walk back line by line to the first line above the record's sub-lines.
  std::size_t block = 0;
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = line_start_before(s, end);
    auto fields = parse_gedcom_line_fields(std::string_view(s).substr(start, end - start), false);
    if (fields && fields->level < level) {
      block = end;
      break;
    }
    end = start;
  }

  std::string relevelled = "0 HEAD\n";
  std::size_t pos = block;
  while (pos < s.size()) {
    std::size_t lf = s.find('\n', pos);
    std::string_view line = std::string_view(s).substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    pos = lf == std::string::npos ? s.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto f = parse_gedcom_line_fields(line, true);
    if (!f) continue;
    const std::uint64_t new_level = f->level >= level ? f->level - level + 1 : 1;
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, new_level);
    relevelled.append(buf, p);
    relevelled += ' ';
    if (f->xref) {
      relevelled += *f->xref;
      relevelled += ' ';
    }
    relevelled += f->tag;
    if (f->value) {
      relevelled += ' ';
      relevelled += *f->value;
    }
    relevelled += '\n';
  }
  auto parsed = lex_gedcom_lines(relevelled, true);
  // Nothing has been cut from the text yet, so a failed parse leaves the record as it was written.
  if (!parsed) return;
  merge_nested_unknowns(parsed->header, entries, identities);
  s.resize(block);
  for (const Node& child : parsed->header.children) write_kept_node(w, level, child);
}

}  // namespace qvl::gedcom
