// The writers every record kind shares. "Escaped" values go through the
// value writer (leading "@" doubled, CONT/CONC as needed); pointers and
// values that must stay exactly as stored are written plain.
#include "qvl/gedcom/record_writer.hpp"
#include "writer_internal.hpp"

#include "qvl/gedcom/dates.hpp"
#include "qvl/json/writer.hpp"
#include "occurrence_events.hpp"
#include "text.hpp"

namespace qvl::gedcom {

namespace {

// Turns media links, citations, facts and extension details into GEDCOM lines on a shared
// GedcomLineWriter. write_fact writes a level 1 line with its sub-lines, then hands media,
// citations and the remaining details to the other writers, and write_citations does the same one
// level further down. Nesting exists only as level numbers, so the sub-lines of a line must follow
// it before anything else of the same level is written.
void private_mark(GedcomLineWriter& w, unsigned level) { write_gedcom_line(w, level, "_QVL_PRIVATE", "Y"); }

}  // namespace

// A link's own title (7.0's OBJE.TITL) has no place under a 5.5.1 link to
// a media record, whose title is the record's.
void write_media_links(GedcomLineWriter& w, unsigned level, const std::vector<GMediaObject>& links) {
  for (const GMediaObject& link : links) {
    // A link without an identifier has no record to point at, so it is skipped together with its
    // kept sub-lines.
    if (!link.id) continue;
    write_plain_value(w, level, "OBJE", record_pointer(*link.id));
    for (const Node& line : link.link_lines)
      if (w.gedcom7 || line.tag != "TITL"sv) write_kept_node(w, level + 1, line);
  }
}

void write_citations(GedcomLineWriter& w, unsigned level, const std::vector<GCitationRecord>& citations) {
  for (const GCitationRecord& c : citations) {
    // A source pointer wins over free text. With neither, the citation is skipped whole, since its
    // PAGE or NOTE would otherwise end up under whatever line came before.
    if (c.source_xref)
      write_plain_value(w, level, "SOUR", record_pointer(*c.source_xref));
    else if (c.text)
      escaped(w, level, "SOUR", *c.text);
    else
      continue;
    if (c.page) escaped(w, level + 1, "PAGE", *c.page);
    if (c.data_text) {
      write_gedcom_line(w, level + 1, "DATA", "");
      escaped(w, level + 2, "TEXT", *c.data_text);
    }
    // QUAY runs from 0 to 3 in GEDCOM, so a stored 7 is written as 3 while a 2 stays 2.
    if (c.quality) write_gedcom_line(w, level + 1, "QUAY", std::to_string(std::min(*c.quality, 3u)));
    write_media_links(w, level + 1, c.media);
    if (c.note) {
      escaped(w, level + 1, "NOTE", *c.note);
      if (c.extras.note_private) private_mark(w, level + 2);
    }
    // Only a value that differs from what the citation implies is written.
    const bool default_include = c.data_text.has_value();
    // Example: with data text, a stored true is implied and leaves no line, while false writes
    // "N"; without data text, true writes "Y".
    const std::optional<bool>& include_comment = c.extras.citing.get().include_comment;
    if (include_comment && *include_comment == default_include) {
      // The citation is const, so the implied value is cleared in a copy.
      ExchangeExtras extras = c.extras;
      extras.citing.edit().include_comment.reset();
      write_source_extensions(w, level + 1, extras, false, extras.exported_identities);
    } else {
      write_source_extensions(w, level + 1, c.extras, false, c.extras.exported_identities);
    }
  }
}

void write_fact(GedcomLineWriter& w, const GEvent& f) {
  const bool has_value = f.value && !f.value->empty();
  const bool pointer = has_value && is_pointer_value(*f.value);
  // An event whose line takes only "Y" carries any other text on its TYPE.
  const bool value_as_type = has_value && !pointer && *f.value != "Y" && !f.event_type && is_occurrence_event(f.tag);
  // A pointer goes out plain because the value writer would double its "@". For an occurrence
  // event, "Y" stays on the line, but "At sea" leaves the line bare and becomes "2 TYPE At sea";
  // if the event already has a type, "At sea" stays on the line.
  if (pointer)
    write_plain_value(w, 1, f.tag, *f.value);
  else if (has_value && !value_as_type)
    escaped(w, 1, f.tag, *f.value);
  else
    write_gedcom_line(w, 1, f.tag, "");
  // At most one TYPE is written, as value_as_type is true only when the event has no type of its
  // own.
  if (f.event_type)
    escaped(w, 2, "TYPE", *f.event_type);
  else if (value_as_type)
    escaped(w, 2, "TYPE", *f.value);
  if (f.date) write_date_lines(w, *f.date);
  if (f.place) escaped(w, 2, "PLAC", *f.place);
  if (f.note) {
    escaped(w, 2, "NOTE", *f.note);
    if (f.extras.note_private) private_mark(w, 3);
  }
  write_media_links(w, 2, f.media);
  write_citations(w, 2, f.citations);
  write_source_extensions(w, 2, f.extras, true, f.extras.exported_identities);
}

void write_source_extensions(GedcomLineWriter& w, unsigned level, const ExchangeExtras& x, bool standard_www,
                             const IdentityMap& identities) {
  for (const GWebLink& link : x.web_links) {
    // Facts and repositories pass true and get the standard WWW; citations, sources and media
    // records pass false and get the extension tag.
    escaped(w, level, standard_www ? "WWW" : "_WWW", link.url);
    if (!link.title.empty()) escaped(w, level + 1, "_QVL_TITLE", link.title);
  }
  const CitingDetails& citing = x.citing.get();
  if (citing.web_address) escaped(w, level, "_QVL_CITATION_WWW", *citing.web_address);
  if (citing.reference_note) escaped(w, level, "_QVL_REFERENCE_NOTE", *citing.reference_note);
  if (citing.full_reference) escaped(w, level, "_QVL_FULL_REFERENCE", *citing.full_reference);
  if (citing.short_reference) escaped(w, level, "_QVL_SHORT_REFERENCE", *citing.short_reference);
  if (citing.native_template_data) escaped(w, level, "_QVL_NATIVE_TEMPLATE", *citing.native_template_data);
  if (citing.citation_guidance) escaped(w, level, "_QVL_CITATION_GUIDANCE", *citing.citation_guidance);
  if (citing.include_web) write_gedcom_line(w, level, "_QVL_INCLUDE_WEB", "Y");
  // Three states: unset writes nothing, so an explicit "N" stays distinct from no choice at all.
  if (citing.include_comment) write_gedcom_line(w, level, "_QVL_INCLUDE_TEXT", *citing.include_comment ? "Y" : "N");
  if (citing.source_template) escaped(w, level, "_QVL_TEMPLATE", *citing.source_template);
  if (!citing.template_values.empty()) {
    json::Writer json;
    json.value(citing.template_values);
    escaped(w, level, "_QVL_FIELDS", json.text());
  }
  for (const Node& line : x.unknown) write_kept_node(w, level, line);
  if (!x.nested_unknown.empty()) merge_nested_into_text(w, level, x.nested_unknown, identities);
}

}  // namespace qvl::gedcom
