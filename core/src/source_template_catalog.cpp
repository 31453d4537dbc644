// The built-in source-template catalogue. The formats are kept verbatim,
// including the opening quotation mark that eleven bibliography formats
// start with and never close: it is part of every text rendered from them.
#include "qvl/core/source_template_catalog.hpp"

#include <initializer_list>
#include <string_view>

namespace qvl::core {

namespace {

// One input field of a built-in template, written in the catalogue as a bare braced list. The
// values bind by position, and key and label have the same type, so swapping those two would
// compile and put the label where the key belongs. The views point at string literals, which live
// for the whole run, so a row owns nothing.
struct FieldRow {
  // The name the formats use between braces: render_template_text looks for "{" + key + "}", so
  // the key birth_date fills {birth_date}. It is also the key under which the values map is
  // searched; a renamed key must be renamed in the row's formats too, and values stored under the
  // old one are no longer found.
  std::string_view key;
  // Meant for people and not for matching: check_required_fields puts it in its message, as in
  // required field 'Birth Place' is empty.
  std::string_view label;
  // Also decides, through is_citation_specific, whether the field belongs to each citation, so
  // changing Text to Page or Url changes more than the kind of input.
  FieldType type;
  // A required field must end up with a non-blank text when check_required_fields runs. Rendering
  // does not look at this flag and puts empty text for a missing value.
  bool required;
};

// One built-in template before it is turned into a SourceTemplate. The first five members are all
// string views bound by position, so an order mistake in a row is not caught by the compiler.
// Copying a row copies only the reference to its field list, not the fields, so a row must not
// outlive the catalogue it comes from.
struct TemplateRow {
  std::string_view id;
  std::string_view name;
  std::string_view category;
  // Both formats of a row name fields by key in braces. A placeholder with no matching field and
  // no generic key would stay in the rendered text as written. Fields may go the other way: the
  // death certificate's age and cause are collected but appear in neither of its formats.
  std::string_view bibliography_format;
  std::string_view short_format;
  // The order counts, because rendering fills placeholders field by field: a value for person that
  // holds {birth_place} is itself filled when birth_place has its turn. It also decides which
  // empty required field is reported first.
  std::initializer_list<FieldRow> fields;
};

// A built-in field belongs to each citation exactly when it holds a locator
// (a page or an address) or the cited text itself.
bool is_citation_specific(const FieldRow& field) {
  // Either the type or the key is enough. The grave marker's stone_photo_url passes by its type
  // Url although its key is not listed, the census page passes by type and key alike, and the
  // book's isbn, a Text field with an unlisted key, gives false. A new locator of another type
  // under an unlisted key would need adding here.
  return field.type == FieldType::Url || field.type == FieldType::Page || field.key == "url" || field.key == "page" ||
         field.key == "text" || field.key == "detail";
}

}  // namespace

// Turns the compact rows into SourceTemplate values in catalogue order, fourteen at present. Each
// call builds a new vector, so a caller may change its copy without touching the catalogue or
// another caller's result, at the price of building every template and field again.
std::vector<SourceTemplate> builtin_source_templates() {
  // Adjacent literals in a row are joined with nothing between them, so a format broken over two
  // lines carries its space before the break: "entry " and "{registration_number}" give entry
  // {registration_number}. Empty values leave the punctuation around them: the DNA format with
  // only person P and company C filled renders as "P, DNA test, C, , kit . with the opening
  // quotation mark kept and the doubled space after the first comma collapsed.
  static const std::initializer_list<TemplateRow> catalog = {
      {"birth-certificate",
       "Birth Certificate",
       "vital-records",
       "\"{person}, birth certificate, {birth_date}, {birth_place}; {registration_district}, entry "
       "{registration_number}. Parents: {parents}. {repository}.",
       "Birth cert., {birth_date}, {birth_place}",
       {
           {"person", "Person", FieldType::Text, true},
           {"birth_date", "Birth Date", FieldType::Date, false},
           {"birth_place", "Birth Place", FieldType::Place, true},
           {"registration_district", "Registration District", FieldType::Text, false},
           {"registration_number", "Registration Number", FieldType::Number, false},
           {"parents", "Parents Named", FieldType::Text, false},
           {"repository", "Repository / Archive", FieldType::Text, false},
           {"page", "Page / Entry", FieldType::Page, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"death-certificate",
       "Death Certificate",
       "vital-records",
       "\"{person}, death certificate, {death_date}, {death_place}; {registration_district}, entry "
       "{registration_number}. {repository}.",
       "Death cert., {death_date}, {death_place}",
       {
           {"person", "Person", FieldType::Text, true},
           {"death_date", "Death Date", FieldType::Date, false},
           {"death_place", "Death Place", FieldType::Place, false},
           {"age", "Age at Death", FieldType::Text, false},
           {"cause", "Cause of Death", FieldType::Text, false},
           {"registration_district", "Registration District", FieldType::Text, false},
           {"registration_number", "Registration Number", FieldType::Number, false},
           {"repository", "Repository / Archive", FieldType::Text, false},
           {"page", "Page / Entry", FieldType::Page, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"marriage-certificate",
       "Marriage Certificate",
       "vital-records",
       "\"{person1} and {person2}, marriage certificate, {marriage_date}, {marriage_place}. {repository}.",
       "Marriage cert., {marriage_date}, {marriage_place}",
       {
           {"person1", "Person 1", FieldType::Text, true},
           {"person2", "Person 2", FieldType::Text, true},
           {"marriage_date", "Marriage Date", FieldType::Date, false},
           {"marriage_place", "Marriage Place", FieldType::Place, true},
           {"officiant", "Officiant", FieldType::Text, false},
           {"registration_number", "Registration Number", FieldType::Number, false},
           {"repository", "Repository / Archive", FieldType::Text, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"census-record",
       "Census Record",
       "census",
       "\"{census_year} census, {census_place}, {household}; page {page}, dwelling {dwelling}, family {family_number}. "
       "{repository}.",
       "{census_year} census, {census_place}",
       {
           {"household", "Household / Family", FieldType::Text, false},
           {"census_year", "Census Year", FieldType::Date, true},
           {"census_place", "Census Place", FieldType::Place, false},
           {"enumeration_district", "Enumeration District", FieldType::Text, false},
           {"page", "Page / Sheet", FieldType::Page, false},
           {"dwelling", "Dwelling Number", FieldType::Number, false},
           {"family_number", "Family Number", FieldType::Number, false},
           {"occupation", "Occupation Listed", FieldType::Text, false},
           {"repository", "Repository", FieldType::Text, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"newspaper-notice",
       "Newspaper Notice / Obituary",
       "newspapers",
       "\"{person}, {notice_type}, {newspaper_name} ({newspaper_place}), {notice_date}, p. {page}.",
       "{newspaper_name}, {notice_date}",
       {
           {"person", "Person", FieldType::Text, true},
           {"notice_type", "Notice Type", FieldType::Text, false},
           {"notice_date", "Publication Date", FieldType::Date, false},
           {"newspaper_name", "Newspaper Name", FieldType::Text, true},
           {"newspaper_place", "Newspaper Place", FieldType::Place, false},
           {"page", "Page / Column", FieldType::Page, false},
           {"url", "URL (if online)", FieldType::Url, false},
       }},
      {"book",
       "Book / Monograph",
       "compiled",
       "{author}. \"{title}.\"{editor} {publisher}, {publisher_place}, {published_date}, vol. {volume}, p. {page}.",
       "{author}, \"{title}\"",
       {
           {"author", "Author", FieldType::Text, true},
           {"title", "Title", FieldType::Text, true},
           {"editor", "Editor", FieldType::Text, false},
           {"publisher", "Publisher", FieldType::Text, false},
           {"publisher_place", "Place of Publication", FieldType::Place, false},
           {"published_date", "Year of Publication", FieldType::Date, false},
           {"volume", "Volume", FieldType::Volume, false},
           {"page", "Page(s) Cited", FieldType::Page, false},
           {"isbn", "ISBN", FieldType::Text, false},
           {"repository", "Repository", FieldType::Text, false},
       }},
      {"journal-article",
       "Journal Article",
       "compiled",
       "{author}. \"{title}.\" {journal} {journal_volume} ({journal_date}): {page}.",
       "{author}, \"{title},\" {journal}",
       {
           {"author", "Author", FieldType::Text, true},
           {"title", "Article Title", FieldType::Text, true},
           {"journal", "Journal Name", FieldType::Text, true},
           {"journal_volume", "Volume", FieldType::Volume, false},
           {"journal_issue", "Issue", FieldType::Number, false},
           {"journal_date", "Publication Date", FieldType::Date, false},
           {"page", "Page(s)", FieldType::Page, false},
           {"url", "URL / DOI", FieldType::Url, false},
       }},
      {"church-record",
       "Church Record",
       "church",
       "\"{person}, {event_type}, {church_name} ({church_place}), {event_date}; {record_book}, p. {page}. "
       "{repository}.",
       "{church_name}, {event_date}",
       {
           {"person", "Person", FieldType::Text, true},
           {"event_type", "Event Type (baptism, marriage, burial…)", FieldType::Text, false},
           {"event_date", "Event Date", FieldType::Date, false},
           {"church_name", "Church Name", FieldType::Text, true},
           {"church_place", "Church Location", FieldType::Place, false},
           {"denomination", "Denomination", FieldType::Text, false},
           {"record_book", "Record Book / Register", FieldType::Text, false},
           {"page", "Page / Entry", FieldType::Page, false},
           {"repository", "Repository / Archive", FieldType::Text, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"military-record",
       "Military Record",
       "military",
       "\"{person}, {record_type}, {service_branch}, {conflict}; {rank}, {unit}, {enlistment_date}–{discharge_date}. "
       "{repository}.",
       "{record_type}, {conflict}",
       {
           {"person", "Person", FieldType::Text, true},
           {"conflict", "Conflict / War", FieldType::Text, false},
           {"service_branch", "Service Branch", FieldType::Text, false},
           {"rank", "Rank", FieldType::Text, false},
           {"unit", "Unit / Regiment", FieldType::Text, false},
           {"enlistment_date", "Enlistment Date", FieldType::Date, false},
           {"discharge_date", "Discharge Date", FieldType::Date, false},
           {"record_type", "Record Type", FieldType::Text, false},
           {"repository", "Repository / Archive", FieldType::Text, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"immigration-record",
       "Passenger List / Immigration Record",
       "immigration",
       "\"{person}, passenger list, {ship_name}, {departure_port} to {arrival_port}, {arrival_date}, line "
       "{manifest_line}. {repository}.",
       "Passenger list, {ship_name}, {arrival_date}",
       {
           {"person", "Person", FieldType::Text, true},
           {"arrival_date", "Arrival Date", FieldType::Date, false},
           {"arrival_port", "Port of Arrival", FieldType::Place, false},
           {"departure_port", "Port of Departure", FieldType::Place, false},
           {"ship_name", "Ship Name", FieldType::Text, false},
           {"origin_country", "Country of Origin", FieldType::Text, false},
           {"manifest_line", "Manifest Line Number", FieldType::Number, false},
           {"repository", "Repository", FieldType::Text, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"will-probate",
       "Will / Probate Record",
       "legal",
       "\"{person}, {record_type}, {record_date}, {court} ({court_place}), file {file_number}. {repository}.",
       "{record_type}, {record_date}, {court}",
       {
           {"person", "Person", FieldType::Text, true},
           {"record_type", "Record Type (will, probate, administration…)", FieldType::Text, false},
           {"record_date", "Record Date", FieldType::Date, false},
           {"court", "Court", FieldType::Text, false},
           {"court_place", "Court Location", FieldType::Place, false},
           {"file_number", "File Number", FieldType::Number, false},
           {"executor", "Executor / Administrator", FieldType::Text, false},
           {"beneficiaries", "Beneficiaries", FieldType::Text, false},
           {"repository", "Repository / Archive", FieldType::Text, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"dna-test",
       "DNA Test Result",
       "genetic",
       "\"{person}, {test_type} DNA test, {test_company}, {test_date}, kit {kit_number}.",
       "DNA test, {test_company}",
       {
           {"person", "Person Tested", FieldType::Text, true},
           {"test_company", "Testing Company", FieldType::Text, false},
           {"test_type", "Test Type (autosomal, Y-DNA, mtDNA…)", FieldType::Text, false},
           {"test_date", "Test Date", FieldType::Date, false},
           {"kit_number", "Kit Number", FieldType::Text, false},
           {"matches", "Key Matches", FieldType::Text, false},
           {"url", "URL", FieldType::Url, false},
       }},
      {"grave-marker",
       "Gravestone / Cemetery Record",
       "cemetery",
       "\"{person}, gravestone inscription, {cemetery_name}, {cemetery_place}, {section}. {repository}.",
       "Gravestone, {cemetery_name}",
       {
           {"person", "Person", FieldType::Text, true},
           {"inscription", "Inscription", FieldType::Text, false},
           {"cemetery_name", "Cemetery Name", FieldType::Text, false},
           {"cemetery_place", "Cemetery Location", FieldType::Place, true},
           {"section", "Section / Plot", FieldType::Text, false},
           {"row", "Row", FieldType::Number, false},
           {"stone_photo_url", "Photo URL", FieldType::Url, false},
           {"repository", "Recording Source", FieldType::Text, false},
       }},
      {"online-database",
       "Online Database / Website",
       "digital",
       "{database_publisher}, \"{record_title},\" {database_name} (accessed {access_date}), {url}.",
       "{database_name}, {url}",
       {
           {"database_name", "Database / Site Name", FieldType::Text, true},
           {"database_publisher", "Publisher", FieldType::Text, false},
           {"record_title", "Record Title", FieldType::Text, false},
           {"person", "Person", FieldType::Text, false},
           {"access_date", "Access Date", FieldType::Date, false},
           {"url", "URL", FieldType::Url, true},
           {"citation_note", "Citation Note", FieldType::Text, false},
       }},
  };
  std::vector<SourceTemplate> templates;
  // One allocation is enough for the templates, since the loop adds exactly one per row.
  templates.reserve(catalog.size());
  for (const TemplateRow& row : catalog) {
    // The reference stays valid through the whole pass, because nothing else is added to templates
    // until the next row. full_format is not assigned below; as long as it is empty,
    // render_full_citation falls back to bibliography_format.
    SourceTemplate& t = templates.emplace_back();
    t.id = row.id;
    t.name = row.name;
    t.category = row.category;
    // Passed on unaltered: trimming it or closing the quotation mark here would change the
    // citations rendered from these templates.
    t.bibliography_format = row.bibliography_format;
    // Every built-in has a short format, whereas a template read from JSON may lack one.
    t.short_format = std::string(row.short_format);
    for (const FieldRow& field : row.fields) {
      // The designators must follow the order in which TemplateField declares its members. Key and
      // label become strings of their own, so they do not lean on the catalogue's views.
      // citation_specific is derived here and not written in the rows, so every built-in follows
      // one rule: in the book, page gives true and volume false. With no default value, a field
      // left out of the values renders as empty text and, if required, is refused.
      t.fields.push_back(TemplateField{.key = std::string(field.key),
                                       .label = std::string(field.label),
                                       .field_type = field.type,
                                       .required = field.required,
                                       .citation_specific = is_citation_specific(field),
                                       .default_value = std::nullopt,
                                       .hint = std::nullopt});
    }
  }
  return templates;
}

}  // namespace qvl::core
