// Bibliography and citation-text rendering against a tree. The generated
// state of a citation is tested in SQL: a citation counts as generated only
// while its footnote and abbreviated texts equal those recorded with the
// template that made them. A record that is not valid JSON (damaged, or
// written by another program) marks the citation as edited rather than
// failing the query, so one bad row cannot block every save of its source.
#include "qvl/store/sources/templates/citation_texts.hpp"

#include <algorithm>
#include <utility>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/template_rendering.hpp"
#include "qvl/core/template_value_map.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/sources/templates/source_template_records.hpp"
#include "qvl/store/sources/templates/template_links.hpp"

namespace qvl::store::templates {

namespace {

// Trimmed, then stripped of the full stops at its end; none when nothing
// is left, so "..." counts as missing.
std::optional<std::string> bibliography_part(const core::TemplateValues& values, const std::string& key) {
  // An absent key and a blank value both end as none, so callers have a single case to test.
  auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  // This is a view into the map's text; the stops are cut from the view, and the stored value
  // stays unchanged. "Smith, J. " gives "Smith, J".
  std::string_view part = core::trim_white_space(found->second);
  while (!part.empty() && part.back() == '.') part.remove_suffix(1);
  if (part.empty()) return std::nullopt;
  return std::string(part);
}

// Takes pointers to avoid copying the optionals, so none of them may be null. A separator is added
// only once there is text before it: a publisher without a date gives no trailing comma, and no
// parts at all give an empty string.
std::string join_present(std::initializer_list<const std::optional<std::string>*> parts, std::string_view separator) {
  std::string out;
  for (const std::optional<std::string>* part : parts) {
    if (!*part) continue;
    if (!out.empty()) out += separator;
    out += **part;
  }
  return out;
}

// Holds a copy of the columns needed for rendering, so the query is finished before its rows are
// updated. Page and comment stay optional to tell a NULL column from an empty text.
struct RegeneratedRow {
  std::int64_t id = 0;
  std::string template_values;
  std::optional<std::string> page_number;
  std::optional<std::string> comment;
};

}  // namespace

void write_json(json::Writer& writer, const BibliographyEntry& entry) {
  writer.begin_object();
  writer.member("source_id", entry.source_id);
  writer.member("template_id", entry.template_id);
  writer.member("category", entry.category);
  writer.member("text", entry.text);
  writer.end_object();
}

// Renders author, title and publication, each closed by a stop. Author "Smith, J.", title "Parish
// Records", location "London", publisher "Hill" and date "1901" give "Smith, J. Parish Records.
// London: Hill, 1901." A source with none of these gives empty text.
std::expected<std::string, StoreError> plain_bibliography(TreeDocument& doc, std::int64_t master_source_id) {
  QVL_TRY(values, source_template_values(doc, master_source_id, {}));
  const std::optional<std::string> author = bibliography_part(values, "author");
  const std::optional<std::string> title = bibliography_part(values, "title");
  const std::optional<std::string> publisher = bibliography_part(values, "publisher");
  const std::optional<std::string> location = bibliography_part(values, "publisher_location");
  const std::optional<std::string> date = bibliography_part(values, "published_date");
  std::optional<std::string> publisher_part;
  if (location && publisher)
    publisher_part = *location + ": " + *publisher;
  else if (location || publisher)
    publisher_part = location ? location : publisher;
  std::optional<std::string> publication = join_present({&publisher_part, &date}, ", ");
  // Joining two absent parts gives an empty string, not none. Without this reset the loop below
  // would add a lone stop.
  if (publication->empty()) publication.reset();
  std::string text;
  // The braced list needs one pointer type for its elements. Author and title are const while
  // publication is not, hence as_const.
  for (const std::optional<std::string>* part : {&author, &title, &std::as_const(publication)}) {
    if (!*part) continue;
    if (!text.empty()) text += ' ';
    // Puts back the one stop that bibliography_part removed, so a value already ending in a stop
    // does not get two.
    text += **part + ".";
  }
  return text;
}

// Uses the linked template when there is one and it can be found, and otherwise the plain form. In
// the plain case template_id and category stay at their defaults.
std::expected<BibliographyEntry, StoreError> source_bibliography_entry(TreeDocument& doc,
                                                                       std::int64_t master_source_id) {
  BibliographyEntry entry;
  entry.source_id = master_source_id;
  QVL_TRY(template_id, source_template_id_of(doc, master_source_id));
  if (template_id) {
    QVL_TRY(found, find_source_template(doc, *template_id));
    // A link to a template that is not found falls through to the plain text instead of failing.
    if (found) {
      QVL_TRY(values, source_template_values(doc, master_source_id, {}));
      entry.text = core::render_template_text(found->fields, found->bibliography_format, values);
      entry.template_id = found->id;
      if (!core::is_blank_value(found->category)) entry.category = found->category;
      return entry;
    }
  }
  QVL_TRY(text, plain_bibliography(doc, master_source_id));
  entry.text = std::move(text);
  return entry;
}

// Renders an entry for each source and sorts them by text without regard to case. An error for one
// source ends the whole listing with that error.
std::expected<std::vector<BibliographyEntry>, StoreError> list_source_bibliography(TreeDocument& doc) {
  QVL_TRY(sources, list_master_source_rows(doc));
  std::vector<std::pair<std::string, BibliographyEntry>> keyed;
  keyed.reserve(sources.size());
  for (const MasterSource& source : sources) {
    QVL_TRY(entry, source_bibliography_entry(doc, source.id));
    // Has to be computed before the entry is moved on the next line.
    std::string key = core::to_lower(entry.text);
    keyed.emplace_back(std::move(key), std::move(entry));
  }
  // std::sort does not keep equal elements in order, so the id settles ties: two sources both
  // rendered as "Census." with ids 5 and 2 come out as 2, then 5.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second.source_id < b.second.source_id;
  });
  std::vector<BibliographyEntry> entries;
  entries.reserve(keyed.size());
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
  return entries;
}

// Renders the generated texts again after a source has changed, for one citation if an id is given
// and otherwise for those of the whole source. A source without a template, or whose template is
// not found, is a success with nothing changed.
std::expected<void, StoreError> regenerate_citation_texts(TreeDocument& doc, std::int64_t master_source_id,
                                                          std::optional<std::int64_t> citation_id) {
  QVL_TRY(template_id, source_template_id_of(doc, master_source_id));
  if (!template_id) return {};
  QVL_TRY(found, find_source_template(doc, *template_id));
  if (!found) return {};
  const core::SourceTemplate& source_template = *found;
  // The CASE keeps json_extract away from malformed text, on which it would raise an error; AND
  // alone promises no such order. A NULL record also lands in ELSE 0. The texts are compared with
  // IS, because = would never match when both sides are NULL, as with an abbreviated text from a
  // template that has no short format. The template id must match too, so texts made by another
  // template are left alone.
  QVL_TRY(rows, collect_rows<RegeneratedRow>(
                    doc,
                    "SELECT id,template_values,page_number,comment FROM citation WHERE master_source_id=?1 AND "
                    "(?2 IS NULL OR id=?2) AND CASE WHEN json_valid(template_generated) THEN "
                    "json_extract(template_generated,'$.template_id')=?3 AND footnote IS "
                    "json_extract(template_generated,'$.footnote') AND abbreviated IS "
                    "json_extract(template_generated,'$.abbreviated') ELSE 0 END",
                    {master_source_id, citation_id, source_template.id},
                    [](const Row& row) -> std::expected<RegeneratedRow, StoreError> {
                      QVL_TRY(id, row.get_i64(0));
                      QVL_TRY(values, row.get_text(1));
                      QVL_TRY(page, row.get_optional_text(2));
                      QVL_TRY(comment, row.get_optional_text(3));
                      return RegeneratedRow{id, std::move(values), std::move(page), std::move(comment)};
                    }));
  for (const RegeneratedRow& row : rows) {
    QVL_TRY(values, source_template_values(doc, master_source_id, core::parse_field_values(row.template_values)));
    // Page and comment live in their own columns and replace values parsed under the same keys. A
    // NULL column leaves the parsed value in place.
    if (row.page_number) values["page"] = *row.page_number;
    if (row.comment) values["text"] = *row.comment;
    const std::string footnote = core::render_full_citation(source_template, values);
    // Stays none when the template has no short format, and the update then writes NULL.
    std::optional<std::string> abbreviated;
    if (source_template.short_format)
      abbreviated = core::render_template_text(source_template.fields, *source_template.short_format, values);
    // The texts and the record of them are written in one statement from the same parameters, ?1
    // and ?2, so the two agree and the citation counts as generated next time. Updating a text
    // without its record would make it look edited.
    QVL_CHECK(execute_sql(doc,
                          "UPDATE citation SET footnote=?1,abbreviated=?2,template_generated=json_object('template_id',"
                          "?4,'footnote',?1,'abbreviated',?2) WHERE id=?3",
                          {footnote, abbreviated, row.id, source_template.id}));
  }
  return {};
}

}  // namespace qvl::store::templates
