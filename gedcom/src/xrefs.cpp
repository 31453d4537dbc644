// Cross-reference identifiers for writing: records without one get a
// generated identifier, kept records from an imported file are renamed when
// they clash with the program's own records (pointers inside kept structures
// follow), and pointers that lead nowhere are pruned after the first pass.
// Pointers and record heads are spelled here for every record writer.
#include "text.hpp"
#include "writer_internal.hpp"

#include <algorithm>

namespace qvl::gedcom {

// An empty identifier is not caught here and gives "@@", so the caller checks for one first where
// that matters.
std::string record_pointer(std::string_view id) {
  std::string p;
  p.reserve(id.size() + 2);
  p += '@';
  p += id;
  p += '@';
  return p;
}

// The three extra bytes reserved are the two "@" signs and the blank: "I1" with "INDI" gives "@I1@
// INDI".
std::string record_head(const std::string& xref, std::string_view tag) {
  if (xref.empty()) return std::string(tag);
  std::string head;
  head.reserve(xref.size() + tag.size() + 3);
  head += '@';
  head += xref;
  head += "@ ";
  head += tag;
  return head;
}

namespace {

// Counted without the "@" signs, and tested on kept records only.
constexpr std::size_t max_kept_xref_bytes = 20;

// Only a value that equals a table key as a whole is replaced; a pointer inside longer text stays.
// Each value is looked up once, so a new pointer is not renamed again even if it is a key itself.
// The node's own xref is not touched, since reassign_kept_xrefs has already changed it.
void rewrite_node(Node& node, const RenameTable& table) {
  if (node.value) {
    auto it = table.find(*node.value);
    if (it != table.end()) node.value = it->second;
  }
  for (Node& c : node.children) rewrite_node(c, table);
}

// The same lookup for this second node type, which carries plain nodes and further levels of its
// own kind, so both lists are walked.
void rewrite_nested(NestedUnknown& n, const RenameTable& table) {
  if (n.value) {
    auto it = table.find(*n.value);
    if (it != table.end()) n.value = it->second;
  }
  for (Node& c : n.children) rewrite_node(c, table);
  for (NestedUnknown& m : n.nested) rewrite_nested(m, table);
}

void rewrite_extras(ExchangeExtras& x, const RenameTable& table) {
  for (Node& n : x.unknown) rewrite_node(n, table);
  for (NestedUnknown& n : x.nested_unknown) rewrite_nested(n, table);
}

void rewrite_media(std::vector<GMediaObject>& media, const RenameTable& table) {
  for (GMediaObject& m : media) {
    rewrite_extras(m.extras, table);
    for (Node& n : m.link_lines) rewrite_node(n, table);
  }
}

void rewrite_citations(std::vector<GCitationRecord>& citations, const RenameTable& table) {
  for (GCitationRecord& c : citations) {
    rewrite_extras(c.extras, table);
    rewrite_media(c.media, table);
  }
}

void rewrite_events(std::vector<GEvent>& events, const RenameTable& table) {
  for (GEvent& e : events) {
    rewrite_extras(e.extras, table);
    // An event's own value can be a kept pointer too, apart from the lines below it.
    if (e.value) {
      auto it = table.find(*e.value);
      if (it != table.end()) e.value = it->second;
    }
    rewrite_citations(e.citations, table);
    rewrite_media(e.media, table);
  }
}

// The number of records of the document, a bound for the sets of their
// identifiers, so the sets of large files are built without rehashing.
std::size_t record_count(const GedcomDocument& doc) {
  return doc.individuals.size() + doc.families.size() + doc.sources.size() + doc.repositories.size() +
         doc.notes.size() + doc.media.size() + doc.unknown_records.size();
}

}  // namespace

// Filtering by first character keeps the set small and loses nothing: an identifier starting
// otherwise can never equal prefix + n. Kept records store theirs with "@" signs, which are
// stripped so that all entries compare in the same form.
XrefSet collect_used_xrefs(const GedcomDocument& doc, char first) {
  XrefSet used;
  auto add = [&](std::string_view x) {
    if (!x.empty() && x.front() == first) used.emplace(x);
  };
  for (const auto& r : doc.individuals) add(r.xref);
  for (const auto& r : doc.families) add(r.xref);
  for (const auto& r : doc.sources) add(r.xref);
  for (const auto& r : doc.repositories) add(r.xref);
  for (const auto& r : doc.notes) add(r.xref);
  for (const auto& m : doc.media)
    if (m.id) add(*m.id);
  for (const auto& r : doc.unknown_records)
    if (r.xref) add(strip_at_signs(*r.xref));
  return used;
}

// Counting restarts at 1 on each call, so successive calls must share one `used` set; the
// insertion below is what moves the next call on. With prefix "I", I1 and I2 used and I3 streamed,
// the record gets I4.
void assign_record_xref(XrefSet& used, const StreamedXrefs& streamed, std::string& xref, std::string_view prefix) {
  if (!xref.empty()) return;
  for (unsigned long n = 1;; ++n) {
    std::string candidate = std::string(prefix) + std::to_string(n);
    if (!used.contains(candidate) && !streamed(candidate)) {
      used.insert(candidate);
      xref = std::move(candidate);
      return;
    }
  }
}

void drop_notes_without_xref(GedcomDocument& doc) {
  std::erase_if(doc.notes, [](const GNote& n) { return n.xref.empty(); });
}

RenameTable reassign_kept_xrefs(GedcomDocument& doc, const StreamedXrefs& streamed) {
  // With no identifier among the kept records nothing can clash, so the sets are not built.
  if (std::none_of(doc.unknown_records.begin(), doc.unknown_records.end(), [](const Node& n) { return n.xref; }))
    return {};
  XrefSet r;
  r.reserve(record_count(doc));
  for (const auto& x : doc.individuals) r.insert(x.xref);
  for (const auto& x : doc.families) r.insert(x.xref);
  for (const auto& x : doc.sources) r.insert(x.xref);
  for (const auto& x : doc.repositories) r.insert(x.xref);
  for (const auto& x : doc.notes) r.insert(x.xref);
  for (const auto& m : doc.media)
    if (m.id) r.insert(*m.id);
  // All kept identifiers are gathered before any renaming, so that a made-up one cannot take the
  // identifier of a kept record further down the list.
  XrefSet k;
  for (const auto& rec : doc.unknown_records)
    if (rec.xref) k.insert(strip_at_signs(*rec.xref));

  RenameTable table;
  // Runs on across the renamed records, so numbers already passed over are not tried again.
  unsigned long n = 1;
  for (Node& rec : doc.unknown_records) {
    if (!rec.xref) continue;
    std::string x = strip_at_signs(*rec.xref);
    // `r` holds the identifiers settled so far, without "@" signs. Example: a person has X1, and
    // X1 and LX1 are kept records. The kept X1 clashes, LX1 is found in `k`, so it becomes LX2 and
    // the table gets "@X1@" -> "@LX2@"; LX1 then stays as it is.
    if (!r.contains(x) && !streamed(x) && x.size() <= max_kept_xref_bytes) {
      r.insert(x);
      continue;
    }
    std::string candidate;
    for (;; ++n) {
      candidate = "LX" + std::to_string(n);
      if (!r.contains(candidate) && !k.contains(candidate) && !streamed(candidate)) break;
    }
    // Keys and values carry the "@" signs because they are compared with whole line values. Only
    // the record's head is changed here; pointers to it follow when the table is passed to
    // rewrite_kept_pointers.
    table["@" + x + "@"] = "@" + candidate + "@";
    rec.xref = "@" + candidate + "@";
    r.insert(candidate);
  }
  return table;
}

void rewrite_kept_pointers(GedcomDocument& doc, const RenameTable& table) {
  for (Node& n : doc.unknown_records) rewrite_node(n, table);
  for (Node& n : doc.header_extensions) rewrite_node(n, table);
  for (auto& x : doc.repositories) rewrite_extras(x.extras, table);
  for (auto& x : doc.sources) {
    rewrite_extras(x.extras, table);
    rewrite_media(x.media, table);
  }
  for (auto& m : doc.media) {
    rewrite_extras(m.extras, table);
    for (Node& n : m.link_lines) rewrite_node(n, table);
  }
  for (auto& x : doc.individuals) rewrite_record_pointers(x, table);
  for (auto& x : doc.families) rewrite_record_pointers(x, table);
  rewrite_citations(doc.citations, table);
}

void rewrite_record_pointers(GIndividual& person, const RenameTable& table) {
  rewrite_extras(person.extras, table);
  rewrite_media(person.media, table);
  rewrite_citations(person.citations, table);
  rewrite_events(person.events, table);
}

void rewrite_record_pointers(GFamily& family, const RenameTable& table) {
  rewrite_extras(family.extras, table);
  rewrite_media(family.media, table);
  rewrite_citations(family.citations, table);
  rewrite_events(family.events, table);
}

// `records` must hold identifiers with their "@" signs, as the line values are looked up
// unchanged. The node passed in is never removed itself, only lines below it.
void prune_dangling_pointers(Node& node, const XrefSet& records, bool gedcom7) {
  if (!gedcom7) {
    // Must come before the removal: without its value the REPO line no longer counts as a pointer,
    // so it survives with its sub-lines. A void REPO without sub-lines has nothing to save and is
    // left to the removal.
    for (Node& c : node.children)
      if (c.tag == "REPO"sv && c.value == "@VOID@"sv && !c.children.empty()) c.value.reset();
  }
  std::erase_if(node.children, [&](const Node& c) {
    // Continuation lines are text, even when a piece of it happens to look like a pointer.
    if (c.tag == "CONT"sv || c.tag == "CONC"sv) return false;
    if (!c.value || !is_pointer_value(*c.value)) return false;
    if (records.contains(*c.value)) return false;
    // 7.0 defines "@VOID@" as a pointer to no record, so it is valid there without a matching
    // entry.
    if (gedcom7 && *c.value == "@VOID@"sv) return false;
    return true;
  });
  // Runs after the removal, so the sub-lines of a removed line, which went with it, are not
  // visited.
  for (Node& c : node.children) prune_dangling_pointers(c, records, gedcom7);
}

}  // namespace qvl::gedcom
