// The document reader: shared notes are collected and inlined first (a
// reference may come before or after the note it names), then every record
// is read by its tag, and whatever has no place in the model is kept whole.
#include "qvl/gedcom/reader.hpp"
#include "qvl/gedcom/streaming_reader.hpp"

#include "reader_internal.hpp"
#include "reader_people.hpp"
#include "text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace qvl::gedcom {

namespace {

bool is_note_tag(std::string_view tag) { return is_tag(tag, "NOTE") || is_tag(tag, "SNOTE"); }

SharedNoteTable collect_shared_notes(const std::vector<Node>& records) {
  SharedNoteTable table;
  for (const Node& r : records) {
    if (!is_note_tag(r.tag) || !r.xref) continue;
    auto text = node_value_text(r);
    if (!text) continue;
    table[strip_at_signs(*r.xref)] = SharedNote{std::move(*text), is_marked_private(r)};
  }
  return table;
}

// The note records NOTE lines point at, and those other lines point at (a
// note record pointed at by a kept line stays a record for it to point at).
void collect_referenced_notes(const Node& node, const SharedNoteTable& table, std::unordered_set<std::string>& notes,
                              std::unordered_set<std::string>& others) {
  for (const Node& s : node.children) {
    if (auto target = pointer_target(raw_value(s))) {
      if (is_note_tag(s.tag))
        notes.insert(std::move(*target));
      else if (table.contains(*target))
        others.insert(std::move(*target));
    }
    collect_referenced_notes(s, table, notes, others);
  }
}

void inline_shared_notes(Node& line, const SharedNoteTable& table) {
  for (Node& s : line.children) {
    if (is_note_tag(s.tag) && !table.empty()) {
      if (auto target = pointer_target(raw_value(s))) {
        auto it = table.find(*target);
        if (it != table.end()) {
          s.tag = "NOTE";
          s.value = it->second.text;
          if (it->second.is_private && !is_marked_private(s)) {
            Node mark;
            mark.level = s.level + 1;
            mark.tag = "_QVL_PRIVATE";
            mark.value = "Y";
            s.children.push_back(std::move(mark));
          }
        }
      }
    }
    inline_shared_notes(s, table);
  }
}

// Whether a note record cites a source. The notes inlined from it carry its
// text alone, so such a record is kept whole: the writer points those notes
// back at it and its citations are written again.
bool cites_a_source(const Node& record) {
  return std::ranges::any_of(record.children, [](const Node& s) { return is_tag(s.tag, "SOUR"); });
}

// Whether some sub-line at any depth is a note pointer the table resolves.
bool has_resolvable_note(const Node& line, const SharedNoteTable& table) {
  for (const Node& s : line.children) {
    if (is_note_tag(s.tag))
      if (auto target = pointer_target(raw_value(s)); target && table.contains(*target)) return true;
    if (has_resolvable_note(s, table)) return true;
  }
  return false;
}

// Whether preparing the record changes it; most records are read as they
// are, without a copy.
bool needs_preparation(const Node& record, const SharedNoteTable& table) {
  if (!is_tag(record.tag, "INDI")) return !table.empty() && has_resolvable_note(record, table);
  for (const Node& line : record.children) {
    if (is_tag(line.tag, "SNOTE")) return true;
    if (!is_tag(line.tag, "NOTE") && !table.empty() && has_resolvable_note(line, table)) return true;
  }
  return false;
}

void prepare(Node& record, const SharedNoteTable& table) {
  if (!is_tag(record.tag, "INDI")) {
    inline_shared_notes(record, table);
    return;
  }
  for (Node& line : record.children) {
    if (is_tag(line.tag, "SNOTE"))
      line.tag = "NOTE";
    else if (!is_tag(line.tag, "NOTE"))
      inline_shared_notes(line, table);
  }
}

void append_repeats(const Node& record, std::initializer_list<std::string_view> tags, ExchangeExtras& extras) {
  for (std::string_view tag : tags) {
    bool first = true;
    for (const Node& line : record.children) {
      if (line.tag != tag) continue;
      if (!first) extras.unknown.push_back(line);
      first = false;
    }
  }
}

GSource read_source(const Node& record) {
  GSource s;
  s.extras = read_exchange_extras(record, {"TITL", "AUTH", "PUBL", "TEXT", "REPO", "NOTE", "OBJE"});
  append_repeats(record, {"TITL", "AUTH", "PUBL", "TEXT", "REPO"}, s.extras);
  s.xref = record.xref ? strip_at_signs(*record.xref) : std::string();
  s.title = child_text(record, "TITL");
  if (!s.title) s.title = child_text(record, "ABBR");
  s.author = child_text(record, "AUTH");
  s.publication = child_text(record, "PUBL");
  s.text = child_text(record, "TEXT");
  if (const Node* repo = first_child(record, "REPO")) {
    s.repository = pointer_target(raw_value(*repo));
    s.call_number = child_text(*repo, "CALN");
  }
  for (const Node& line : record.children) {
    if (is_tag(line.tag, "NOTE")) {
      if (auto t = node_value_text(line)) s.notes.push_back(std::move(*t));
    } else if (is_tag(line.tag, "OBJE")) {
      if (auto link = read_media_link(line)) s.media.push_back(std::move(*link));
    }
  }
  return s;
}

GRepository read_repository(const Node& record) {
  GRepository r;
  r.extras = read_exchange_extras(record, {"NAME", "ADDR", "PHON", "EMAIL", "NOTE"});
  append_repeats(record, {"NAME", "ADDR", "PHON", "EMAIL"}, r.extras);
  r.xref = record.xref ? strip_at_signs(*record.xref) : std::string();
  r.name = child_text(record, "NAME");
  r.address = child_text(record, "ADDR");
  r.phone = child_text(record, "PHON");
  r.email = child_text(record, "EMAIL");
  std::vector<std::string> notes;
  for (const Node& line : record.children)
    if (is_tag(line.tag, "NOTE"))
      if (auto t = node_value_text(line)) notes.push_back(std::move(*t));
  r.extras.record_note = join_with_blank_lines(notes);
  return r;
}

// What reading the records needs to know about the whole file, found before
// the first record is read.
struct FileContext {
  SharedNoteTable table;
  std::unordered_set<std::string> referenced;
  std::unordered_set<std::string> pointed_at;
  // Targets of non-note pointers of records read before the table was
  // known; those naming a note record join pointed_at.
  std::unordered_set<std::string> pointed_at_candidates;
  std::size_t unattached = 0;
};

// collect_referenced_notes for a record met before the note records are
// known: every non-note pointer target is a candidate.
void collect_references_early(const Node& node, FileContext& context) {
  for (const Node& s : node.children) {
    if (auto target = pointer_target(raw_value(s))) {
      if (is_note_tag(s.tag))
        context.referenced.insert(std::move(*target));
      else
        context.pointed_at_candidates.insert(std::move(*target));
    }
    collect_references_early(s, context);
  }
}

// The header extensions are copied, or taken when the file is the reader's.
GedcomDocument begin_document(const ParsedGedcom& parsed, FileContext& context) {
  GedcomDocument doc;
  context.table = collect_shared_notes(parsed.records);
  // The references only decide whether a note record is kept as a record;
  // a file without note records is spared the walk over every line.
  if (std::ranges::any_of(parsed.records, [](const Node& r) { return is_note_tag(r.tag); })) {
    collect_referenced_notes(parsed.header, context.table, context.referenced, context.pointed_at);
    for (const Node& r : parsed.records)
      collect_referenced_notes(r, context.table, context.referenced, context.pointed_at);
    for (const std::string& target : context.pointed_at_candidates)
      if (context.table.contains(target)) context.pointed_at.insert(target);
  }
  context.pointed_at_candidates.clear();
  std::size_t indi = 0, fam = 0;
  for (const Node& r : parsed.records) {
    indi += is_tag(r.tag, "INDI");
    fam += is_tag(r.tag, "FAM");
  }
  doc.individuals.reserve(indi);
  doc.families.reserve(fam);
  return doc;
}

// Reads one prepared record. A record kept whole is copied, or moved out of
// `owned` (the same record) when the caller is done with it.
void read_record(const Node& record, Node* owned, FileContext& context, GedcomDocument& doc) {
  auto keep = [&] {
    if (owned)
      doc.unknown_records.push_back(std::move(*owned));
    else
      doc.unknown_records.push_back(record);
  };
  const std::string& tag = record.tag;
  if (is_tag(tag, "INDI")) {
    read_individual(record, context.table, doc.individuals.emplace_back());
  } else if (is_tag(tag, "FAM")) {
    read_family(record, doc.families.emplace_back());
  } else if (is_tag(tag, "SOUR")) {
    doc.sources.push_back(read_source(record));
  } else if (is_tag(tag, "REPO")) {
    doc.repositories.push_back(read_repository(record));
  } else if (is_tag(tag, "OBJE")) {
    doc.media.push_back(read_media_object(record));
  } else if (is_note_tag(tag)) {
    auto text = node_value_text(record);
    if (!text) return;
    std::string xref = record.xref ? strip_at_signs(*record.xref) : std::string();
    if (!context.referenced.contains(xref)) {
      ++context.unattached;
      keep();
    } else if (context.pointed_at.contains(xref) || cites_a_source(record)) {
      keep();
    }
    doc.notes.push_back(GNote{std::move(xref), std::move(*text)});
  } else if (is_tag(tag, "_QVL_CITATION")) {
    auto citations = read_citations(record.children);
    for (auto& c : citations) doc.citations.push_back(std::move(c));
  } else if (is_tag(tag, "SUBM")) {
    return;
  } else {
    doc.unknown_record_tags.push_back(tag);
    keep();
  }
}

void finish_document(const FileContext& context, GedcomDocument& doc) {
  if (context.unattached > 0) {
    const bool one = context.unattached == 1;
    doc.warnings.push_back(
        fmt::format("{} shared note{} not attached to any person, family or source. {} kept and written back on "
                    "export, but not shown.",
                    context.unattached, one ? " is" : "s are", one ? "It is" : "They are"));
  }
}

}  // namespace

GedcomDocument read_gedcom_document(const ParsedGedcom& parsed) {
  FileContext context;
  GedcomDocument doc = begin_document(parsed, context);
  doc.header_extensions = collect_header_extensions(parsed.header.children);
  doc.warnings = parsed.problems;
  for (const Node& original : parsed.records) {
    if (!needs_preparation(original, context.table)) {
      read_record(original, nullptr, context, doc);
      continue;
    }
    Node prepared = original;
    prepare(prepared, context.table);
    read_record(prepared, &prepared, context, doc);
  }
  finish_document(context, doc);
  return doc;
}

namespace {

GedcomDocument read_owned_document(ParsedGedcom&& parsed, FileContext& context) {
  GedcomDocument doc = begin_document(parsed, context);
  for (Node& line : parsed.header.children)
    if (is_header_extension(line)) doc.header_extensions.push_back(std::move(line));
  doc.warnings = std::move(parsed.problems);
  // Each record is prepared in place, and its lines are freed as soon as it
  // is read: the document's allocations then reuse memory that is already
  // the process's, instead of growing it by the size of the whole forest.
  for (Node& record : parsed.records) {
    if (needs_preparation(record, context.table)) prepare(record, context.table);
    read_record(record, &record, context, doc);
    record = Node{};
  }
  finish_document(context, doc);
  return doc;
}

}  // namespace

GedcomDocument read_gedcom_document(ParsedGedcom&& parsed) {
  FileContext context;
  return read_owned_document(std::move(parsed), context);
}

struct StreamingReader::State {
  FileContext context;
  std::vector<Node> kept;
  std::vector<std::string> person_xrefs;
  std::vector<std::string> family_xrefs;
};

StreamingReader::StreamingReader() : state_(std::make_unique<State>()) {}
StreamingReader::~StreamingReader() = default;

bool StreamingReader::is_person(const Node& record) { return is_tag(record.tag, "INDI"); }
bool StreamingReader::is_family(const Node& record) { return is_tag(record.tag, "FAM"); }

void StreamingReader::take_record(Node&& record) {
  const bool person = is_person(record);
  if (!person && !is_family(record)) {
    state_->kept.push_back(std::move(record));
    return;
  }
  collect_references_early(record, state_->context);
  auto& xrefs = person ? state_->person_xrefs : state_->family_xrefs;
  xrefs.push_back(record.xref ? strip_at_signs(*record.xref) : std::string());
}

GedcomDocument StreamingReader::finish(ParsedGedcom&& header_and_problems) {
  header_and_problems.records = std::move(state_->kept);
  state_->kept = {};
  return read_owned_document(std::move(header_and_problems), state_->context);
}

const std::vector<std::string>& StreamingReader::person_xrefs() const { return state_->person_xrefs; }
const std::vector<std::string>& StreamingReader::family_xrefs() const { return state_->family_xrefs; }

GIndividual StreamingReader::read_person(Node&& record) const {
  const SharedNoteTable& table = state_->context.table;
  if (needs_preparation(record, table)) prepare(record, table);
  GIndividual person;
  read_individual(record, table, person);
  return person;
}

GFamily StreamingReader::read_family(Node&& record) const {
  const SharedNoteTable& table = state_->context.table;
  if (needs_preparation(record, table)) prepare(record, table);
  GFamily family;
  gedcom::read_family(record, family);
  return family;
}

}  // namespace qvl::gedcom
