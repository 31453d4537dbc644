// The spelling scan: list statements per area, then per row the lookups
// that build its location sentence. Lookups never fail the scan: a record
// that cannot be named is shown by a fixed fallback text, because the user
// still wants to see the misspelling. The list statements run once per scan
// and are compiled afresh; the per-row lookups go through the statement cache.
#include "qvl/store/tools/spelling_scan.hpp"

#include <array>
#include <bitset>
#include <cctype>

#include <fmt/format.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/note_markup.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/tools/spelling_json.hpp"

namespace qvl::json {

using store::tools::SpellArea;
using store::tools::SpellField;

// These names repeat area_names, so a renamed or added area has to be changed in both places. The
// table is built on the first call and lives until the program ends, which keeps the returned
// reference valid.
const Enumeration<SpellArea>& Describe<SpellArea>::enumeration() {
  static const Enumeration<SpellArea> e{{"facts", SpellArea::Facts},
                                        {"notes", SpellArea::Notes},
                                        {"media", SpellArea::Media},
                                        {"tasks", SpellArea::Tasks},
                                        {"sources", SpellArea::Sources}};
  return e;
}

// The same names as in field_names, which spell_field_name and parse_spell_field use; the two
// lists must agree.
const Enumeration<SpellField>& Describe<SpellField>::enumeration() {
  static const Enumeration<SpellField> e{{"fact_description", SpellField::FactDescription},
                                         {"note", SpellField::Note},
                                         {"record_note", SpellField::RecordNote},
                                         {"media_caption", SpellField::MediaCaption},
                                         {"media_description", SpellField::MediaDescription},
                                         {"task", SpellField::Task},
                                         {"citation_detail", SpellField::CitationDetail},
                                         {"citation_text", SpellField::CitationText}};
  return e;
}

}  // namespace qvl::json

namespace qvl::store::tools {

namespace {

// Indexed by the numeric value of SpellArea, and parse_spell_area casts the index back. The order
// must therefore follow the enumeration, as must the order of the scans in
// collect_spell_check_texts.
constexpr std::array<std::string_view, 5> area_names = {"facts", "notes", "media", "tasks", "sources"};

// Indexed by the numeric value of SpellField in both directions, so the order must follow the
// enumeration.
constexpr std::array<std::string_view, 8> field_names = {
    "fact_description",  "note", "record_note",     "media_caption",
    "media_description", "task", "citation_detail", "citation_text"};

// Where each field is stored, in the same order as field_names. apply_spelling_change reads and
// writes through this table, so a row out of place would send a correction to another column. The
// scans below must select the same columns for the fields they report.
constexpr std::array<SpellFieldColumn, 8> field_columns = {{
    {"fact", "description", SpellArea::Facts},
    {"note", "text", SpellArea::Notes},
    {"record_note", "text", SpellArea::Notes},
    {"media_item", "caption", SpellArea::Media},
    {"media_item", "description", SpellArea::Media},
    {"task", "text", SpellArea::Tasks},
    {"citation", "page_number", SpellArea::Sources},
    {"citation", "comment", SpellArea::Sources},
}};

// A tag without a named fact type is shown as the tag itself. No row comes back only when the fact
// is missing, and then fact_type_name falls back to "unknown".
constexpr std::string_view fact_type_name_sql =
    "SELECT COALESCE((SELECT name FROM fact_type ft WHERE ft.tag=f.tag), f.tag) FROM fact f WHERE f.id=?1";
// A caption that is empty or only spaces becomes NULL through NULLIF, so the file name is used in
// its place.
constexpr std::string_view media_name_sql =
    "SELECT COALESCE(NULLIF(trim(caption), ''), file_name) FROM media_item WHERE id=?1";
// The id is that of the citation, not of the source. The inner join gives no row when the source
// is missing, which leads to the caller's fallback.
constexpr std::string_view citation_title_sql =
    "SELECT s.title FROM citation c JOIN master_source s ON s.id=c.master_source_id WHERE c.id=?1";
constexpr std::string_view source_title_sql = "SELECT title FROM master_source WHERE id=?1";
constexpr std::string_view repository_name_sql = "SELECT name FROM repository WHERE id=?1";

constexpr std::string_view unknown_record = "an unknown record";
constexpr std::string_view untitled_source = "an untitled source";
constexpr std::string_view untitled_media = "an untitled media item";

bool is_blank(std::string_view text) { return core::trim_white_space(text).empty(); }

// Column 0 of the first row of a cached lookup with the id as ?1; nothing
// when it cannot run, finds no row, reads NULL or reads no text.
std::optional<std::string> lookup_text(TreeDocument& doc, std::string_view sql, std::int64_t id) {
  auto text = query_optional_text(doc, sql, {id});
  if (!text) return std::nullopt;
  return std::move(*text);
}

// The fallback stands in for a missing text only; an empty string that is stored comes back as it
// is.
std::string lookup_or(TreeDocument& doc, std::string_view sql, std::int64_t id, std::string_view fallback) {
  auto text = lookup_text(doc, sql, id);
  return text ? std::move(*text) : std::string(fallback);
}

std::string fact_type_name(TreeDocument& doc, std::int64_t fact_id) {
  return lookup_or(doc, fact_type_name_sql, fact_id, "unknown");
}

// Each partner is looked up by a statement of its own, so a missing or unnamed one drops out
// without losing the other. One join over both would find no row when either person is missing.
std::string relationship_description(TreeDocument& doc, std::int64_t id) {
  std::vector<std::string> names;
  for (std::string_view sql :
       {"SELECT p.display_name FROM relationship r JOIN person p ON p.id=r.person1_id WHERE r.id=?1",
        "SELECT p.display_name FROM relationship r JOIN person p ON p.id=r.person2_id WHERE r.id=?1"}) {
    auto name = lookup_text(doc, sql, id);
    // A blank name counts as no name, so the sentence never reads "of  and" with a gap in it.
    if (name && !is_blank(*name)) names.push_back(std::move(*name));
  }
  if (names.size() == 2) return fmt::format("the relationship of {} and {}", names[0], names[1]);
  if (names.size() == 1) return fmt::format("the relationship of {}", names[0]);
  return "a relationship";
}

struct FactOwner {
  std::string kind;
  std::int64_t id = 0;
};

// Follows a fact to the record it belongs to and describes that record. For a fact of a person,
// the person's id therefore comes back too.
SpellOwner fact_owner_description(TreeDocument& doc, std::int64_t fact_id) {
  auto owner = query_first_row<FactOwner>(
      doc, "SELECT target_kind, target_id FROM fact WHERE id=?1", {fact_id},
      [](const Row& row) -> std::expected<FactOwner, StoreError> {
        QVL_TRY(kind, row.get_text(0));
        QVL_TRY(id, row.get_i64(1));
        return FactOwner{std::move(kind), id};
      },
      StatementSource::Plain);
  // The query failed, the fact does not exist, or its owner is itself a fact. The last case must
  // stop here: spell_record_description sends facts back to this function, and a fact pointing at
  // itself would recurse without end.
  if (!owner || !*owner || (*owner)->kind == "fact") return {std::string(unknown_record), std::nullopt};
  return spell_record_description(doc, (*owner)->kind, (*owner)->id);
}

// The person of a fact's owner with the years of birth and death, so the
// user can tell two persons of one name apart.
std::string person_description(TreeDocument& doc, std::int64_t person_id) {
  std::string name = spell_person_name(doc, person_id);
  const std::string birth = person_fact_year(doc, person_id, "BIRT");
  const std::string death = person_fact_year(doc, person_id, "DEAT");
  // With only one year known the other side stays empty, as in "(1850 - )". The years may carry a
  // qualifier from date_year_text, such as "Bef. 1900".
  if (birth.empty() && death.empty()) return name;
  return fmt::format("{} ({} - {})", name, birth, death);
}

// The last run of three or four ASCII digits, "" when there is none.
std::string year_of(std::string_view text) {
  // Works from the end of the text towards its start, one run of digits at a time.
  std::size_t end = text.size();
  while (end > 0) {
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
    std::size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    // Runs of any other length are passed over: "1750/51" skips "51" and gives "1750", and the day
    // in "12 MAR 1850" is never reached.
    if (end - start == 3 || end - start == 4) return std::string(text.substr(start, end - start));
    // Continues before the rejected run. When no digits are left, start and end are both 0 and the
    // loop ends.
    end = start;
  }
  return {};
}

using TextList = std::vector<SpellText>;

// The statement selects five columns in the order query_spell_rows reads them; NULL fills the one
// that facts do not need.
[[nodiscard]] std::expected<void, StoreError> scan_facts(TreeDocument& doc, TextList& out) {
  QVL_TRY(rows, query_spell_rows(doc,
                                 "SELECT id, description, target_kind, target_id, NULL FROM fact\n"
                                 "WHERE description IS NOT NULL AND trim(description)<>'' ORDER BY id"));
  for (SpellRow& row : rows) {
    SpellOwner owner;
    // Only here does a person get the years of birth and death. Other owners, and persons in the
    // other scans, are described by spell_record_description without them.
    if (row.second == "person") {
      const std::int64_t person_id = row.number.value_or(0);
      owner = {person_description(doc, person_id), person_id};
    } else {
      owner = spell_record_description(doc, row.second.value_or(""), row.number.value_or(0));
    }
    std::string found_in =
        fmt::format("Found in the {} description field for {}", fact_type_name(doc, row.id), owner.description);
    out.push_back({SpellField::FactDescription, row.id, std::move(row.text), std::move(found_in), owner.person_id});
  }
  return {};
}

// The label of a note on a person, couple or fact: "Research", "Person",
// "Relationship" or "<fact type> fact".
std::string note_label(TreeDocument& doc, std::string_view kind, std::string_view category, std::int64_t target_id) {
  // Any kind other than the first two is taken for a fact, with target_id as the fact's id; if no
  // such fact exists the label reads "unknown fact".
  if (kind == "relationship") return "Relationship";
  if (kind == "person") return core::is_research_target(category) ? "Research" : "Person";
  return fmt::format("{} fact", fact_type_name(doc, target_id));
}

// Covers two tables that share the Notes area: note first, then record_note, each in id order.
[[nodiscard]] std::expected<void, StoreError> scan_notes(TreeDocument& doc, TextList& out) {
  // SpellRow has one spare text column, so category and format travel in it together, joined by
  // the unit separator, character 31. In SQL a NULL on either side makes the whole value NULL; the
  // row then counts as having no category and the format "plain".
  QVL_TRY(notes, query_spell_rows(doc,
                                  "SELECT id, text, target_kind, target_id, category || char(31) || format FROM note\n"
                                  "WHERE text IS NOT NULL AND trim(text)<>'' ORDER BY id"));
  for (SpellRow& row : notes) {
    std::string category = row.fourth.value_or("");
    std::string format = "plain";
    if (const std::size_t cut = category.find('\x1F'); cut != std::string::npos) {
      // The format must be copied out before resize cuts it off. A value of "a", character 31, "b"
      // gives category "a" and format "b".
      format = category.substr(cut + 1);
      category.resize(cut);
    }
    const std::string kind = row.second.value_or("");
    const std::int64_t target_id = row.number.value_or(0);
    // The spelling check runs on this masked text, while apply_spelling_change applies the
    // positions found in it to the stored text. The masking must therefore keep every UTF-16
    // position where it was.
    std::string text = core::note_masked_text(row.text, format);
    SpellOwner owner = spell_record_description(doc, kind, target_id);
    std::string found_in =
        fmt::format("Found in the {} note for {}", note_label(doc, kind, category, target_id), owner.description);
    out.push_back({SpellField::Note, row.id, std::move(text), std::move(found_in), owner.person_id});
  }

  // Here the fourth column holds the format alone, so nothing has to be split; a NULL format is
  // passed on as "".
  QVL_TRY(record_notes, query_spell_rows(doc,
                                         "SELECT id, text, target_kind, target_id, format FROM record_note\n"
                                         "WHERE text IS NOT NULL AND trim(text)<>'' ORDER BY id"));
  for (SpellRow& row : record_notes) {
    std::string text = core::note_masked_text(row.text, row.fourth.value_or(""));
    const std::string kind = row.second.value_or("");
    const std::int64_t target_id = row.number.value_or(0);
    // The label and lookup for media apply to every kind not named below, so a new kind of target
    // needs its own branch.
    std::string_view label = "Media";
    std::string name;
    if (kind == "repository") {
      label = "Repository";
      name = lookup_or(doc, repository_name_sql, target_id, "an unnamed repository");
    } else if (kind == "master_source") {
      label = "Source";
      name = lookup_or(doc, source_title_sql, target_id, untitled_source);
    } else if (kind == "citation") {
      label = "Source Citation";
      name = lookup_or(doc, citation_title_sql, target_id, untitled_source);
    } else {
      name = lookup_or(doc, media_name_sql, target_id, untitled_media);
    }
    // The targets of record notes are not persons, so no person id is given.
    out.push_back({SpellField::RecordNote, row.id, std::move(text),
                   fmt::format("Found in the {} note for {}", label, name), std::nullopt});
  }
  return {};
}

// One row can give two entries, caption and description, under the same id; the field tells them
// apart.
[[nodiscard]] std::expected<void, StoreError> scan_media(TreeDocument& doc, TextList& out) {
  // Without a WHERE clause, so an item with only one of the two texts is still read. COALESCE is
  // needed because query_spell_rows reads the second column as a required text; blank texts are
  // left out below.
  QVL_TRY(rows, query_spell_rows(doc,
                                 "SELECT id, COALESCE(caption, ''), description, NULL, NULL FROM media_item "
                                 "ORDER BY id"));
  for (SpellRow& row : rows) {
    const std::string name = lookup_or(doc, media_name_sql, row.id, untitled_media);
    if (!is_blank(row.text))
      out.push_back({SpellField::MediaCaption, row.id, std::move(row.text),
                     fmt::format("Found in the media caption field for {}", name), std::nullopt});
    if (row.second && !is_blank(*row.second))
      out.push_back({SpellField::MediaDescription, row.id, std::move(*row.second),
                     fmt::format("Found in the media description field for {}", name), std::nullopt});
  }
  return {};
}

// A task may have no target; it is then described as belonging to "the tree".
[[nodiscard]] std::expected<void, StoreError> scan_tasks(TreeDocument& doc, TextList& out) {
  QVL_TRY(rows, query_spell_rows(doc,
                                 "SELECT id, text, target_kind, target_id, NULL FROM task\n"
                                 "WHERE text IS NOT NULL AND trim(text)<>'' ORDER BY id"));
  for (SpellRow& row : rows) {
    SpellOwner owner{"the tree", std::nullopt};
    // Both halves of the target are needed for a lookup; with either one NULL the default owner
    // stays.
    if (row.second && row.number) owner = spell_record_description(doc, *row.second, *row.number);
    out.push_back({SpellField::Task, row.id, std::move(row.text),
                   fmt::format("Found in the task description field for {}", owner.description), owner.person_id});
  }
  return {};
}

// Built like scan_media: page_number and comment of one citation become up to two entries, and
// COALESCE keeps a citation that has only a comment.
[[nodiscard]] std::expected<void, StoreError> scan_sources(TreeDocument& doc, TextList& out) {
  QVL_TRY(rows, query_spell_rows(doc,
                                 "SELECT id, COALESCE(page_number, ''), comment, NULL, NULL FROM citation "
                                 "ORDER BY id"));
  for (SpellRow& row : rows) {
    // The row's id is the citation's, which is what this statement expects; the title comes from
    // its source.
    const std::string title = lookup_or(doc, citation_title_sql, row.id, untitled_source);
    if (!is_blank(row.text))
      out.push_back({SpellField::CitationDetail, row.id, std::move(row.text),
                     fmt::format("Found in the citation detail field for {}", title), std::nullopt});
    if (row.second && !is_blank(*row.second))
      out.push_back({SpellField::CitationText, row.id, std::move(*row.second),
                     fmt::format("Found in the citation text field for {}", title), std::nullopt});
  }
  return {};
}

}  // namespace

// The index is not checked, so the value must be one of the declared areas.
std::string_view spell_area_name(SpellArea area) { return area_names[static_cast<std::size_t>(area)]; }

// The reverse of spell_area_name. The match is exact, including case: "notes" is found, "Notes"
// gives nothing.
std::optional<SpellArea> parse_spell_area(std::string_view text) {
  for (std::size_t i = 0; i < area_names.size(); ++i)
    if (area_names[i] == text) return static_cast<SpellArea>(i);
  return std::nullopt;
}

std::string_view spell_field_name(SpellField field) { return field_names[static_cast<std::size_t>(field)]; }

// Exact and case-sensitive, like parse_spell_area.
std::optional<SpellField> parse_spell_field(std::string_view text) {
  for (std::size_t i = 0; i < field_names.size(); ++i)
    if (field_names[i] == text) return static_cast<SpellField>(i);
  return std::nullopt;
}

// The table and column names end up inside SQL text, where they cannot be bound as parameters, so
// they have to come from the fixed table above.
SpellFieldColumn spell_field_column(SpellField field) { return field_columns[static_cast<std::size_t>(field)]; }

// Texts come in the fixed order of the scans, not in the order asked for. No areas give an empty
// list. The first list statement that fails ends the call with its error, and what was collected
// until then is dropped.
std::expected<std::vector<SpellText>, StoreError> collect_spell_check_texts(TreeDocument& doc,
                                                                            std::span<const SpellArea> areas) {
  // A set of flags, so an area named twice is still scanned once.
  std::bitset<area_names.size()> wanted;
  for (SpellArea area : areas) wanted.set(static_cast<std::size_t>(area));
  using Scan = std::expected<void, StoreError> (*)(TreeDocument&, TextList&);
  // Position i must hold the scan of the area whose value is i. A new area needs an entry here as
  // well as in area_names and the enumeration.
  constexpr std::array<Scan, 5> scans = {scan_facts, scan_notes, scan_media, scan_tasks, scan_sources};
  TextList out;
  for (std::size_t i = 0; i < scans.size(); ++i)
    if (wanted.test(i)) QVL_CHECK(scans[i](doc, out));
  return out;
}

// Every statement passed in must select exactly this shape: id, text, optional text, optional
// number, optional text. The first two are read as required, which is why the scans exclude NULL
// texts or replace them with ''.
std::expected<std::vector<SpellRow>, StoreError> query_spell_rows(TreeDocument& doc, std::string_view sql) {
  return collect_rows<SpellRow>(
      doc, sql, {},
      [](const Row& row) -> std::expected<SpellRow, StoreError> {
        QVL_TRY(id, row.get_i64(0));
        QVL_TRY(text, row.get_text(1));
        QVL_TRY(second, row.get_optional_text(2));
        QVL_TRY(number, row.get_optional_i64(3));
        QVL_TRY(fourth, row.get_optional_text(4));
        return SpellRow{id, std::move(text), std::move(second), number, std::move(fourth)};
      },
      StatementSource::Plain);
}

// The person id is filled in for a person, or for a fact that belongs to one; all other kinds
// leave it empty. A kind not listed gets the general text rather than an error, so the scan goes
// on.
SpellOwner spell_record_description(TreeDocument& doc, std::string_view kind, std::int64_t id) {
  if (kind == "person") return {spell_person_name(doc, id), id};
  if (kind == "place") return {lookup_or(doc, "SELECT name FROM place WHERE id=?1", id, "an unnamed place"), {}};
  if (kind == "master_source")
    return {fmt::format("the source {}", lookup_or(doc, source_title_sql, id, "(untitled)")), {}};
  if (kind == "citation")
    return {fmt::format("a citation of {}", lookup_or(doc, citation_title_sql, id, untitled_source)), {}};
  if (kind == "repository")
    return {fmt::format("the repository {}", lookup_or(doc, repository_name_sql, id, "(unnamed)")), {}};
  if (kind == "media_item") return {lookup_or(doc, media_name_sql, id, untitled_media), {}};
  if (kind == "relationship") return {relationship_description(doc, id), {}};
  // Goes one level further at most, since fact_owner_description refuses a fact as the owner of a
  // fact.
  if (kind == "fact") return fact_owner_description(doc, id);
  return {std::string(unknown_record), {}};
}

// Unlike lookup_or, this also replaces a blank name, so the sentence always names somebody.
std::string spell_person_name(TreeDocument& doc, std::int64_t person_id) {
  auto name = lookup_text(doc, "SELECT display_name FROM person WHERE id=?1", person_id);
  if (name && !is_blank(*name)) return std::move(*name);
  return "an unnamed person";
}

// Picks one fact when a person has several with the same tag: preferred ones first, then dated
// before undated, because "IS NULL" sorts as 0 before 1, then the earliest, then the lowest id. A
// failed query gives "", the same as no fact.
std::string person_fact_year(TreeDocument& doc, std::int64_t person_id, std::string_view tag) {
  auto date = query_optional_text(doc,
                                  "SELECT date_text FROM fact WHERE target_kind='person' AND target_id=?1 AND tag=?2\n"
                                  "ORDER BY preferred DESC, date_sort1 IS NULL, date_sort1, id LIMIT 1",
                                  {person_id, tag}, StatementSource::Plain);
  if (!date || !*date) return {};
  return date_year_text(**date);
}

// Shortens a date to its year and keeps a leading qualifier: "bet 1850 and 1860" gives "Bet.
// 1850-1860", "BEF 12 MAR 1900" gives "Bef. 1900", "5 JUN 1875" gives "1875". Upper-casing first
// makes the prefixes match in any case.
std::string date_year_text(std::string_view date_text) {
  const std::string text = core::to_upper(core::trim_white_space(date_text));
  // Views the local copy, so the parts cut from it are valid only inside this function.
  const std::string_view view = text;
  if (view.starts_with("BET ")) {
    const std::string_view rest = view.substr(4);
    // The 5 below is the length of " AND ". A "BET " date without it falls through to the last
    // line and gives its plain year.
    if (const std::size_t cut = rest.find(" AND "); cut != std::string_view::npos)
      return fmt::format("Bet. {}-{}", year_of(rest.substr(0, cut)), year_of(rest.substr(cut + 5)));
  } else if (view.starts_with("BEF ")) {
    return "Bef. " + year_of(view.substr(4));
  } else if (view.starts_with("AFT ")) {
    return "Aft. " + year_of(view.substr(4));
  }
  // Any other prefix is dropped, so "ABT 1850" gives "1850"; with several years in the text the
  // last one counts.
  return year_of(view);
}

}  // namespace qvl::store::tools
