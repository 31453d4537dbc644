// The built-in source-template catalogue. The formats are kept verbatim,
// including the opening quotation mark that eleven bibliography formats
// start with and never close: it is part of every text rendered from them.
#include "qvl/core/source_template_catalog.hpp"

#include <initializer_list>
#include <string_view>

namespace qvl::core {

namespace {

struct FieldRow {
  std::string_view key;
  std::string_view label;
  FieldType type;
  bool required;
};

struct TemplateRow {
  std::string_view id;
  std::string_view name;
  std::string_view category;
  std::string_view bibliography_format;
  std::string_view short_format;
  std::initializer_list<FieldRow> fields;
};

// A built-in field belongs to each citation exactly when it holds a locator
// (a page or an address) or the cited text itself.
bool is_citation_specific(const FieldRow& field) {
  return field.type == FieldType::url || field.type == FieldType::page || field.key == "url" ||
         field.key == "page" || field.key == "text" || field.key == "detail";
}

}  // namespace

std::vector<SourceTemplate> builtin_source_templates() {
  static const std::initializer_list<TemplateRow> catalog = {
      {"birth-certificate", "Birth Certificate", "vital-records",
       "\"{person}, birth certificate, {birth_date}, {birth_place}; {registration_district}, entry {registration_number}. Parents: {parents}. {repository}.",
       "Birth cert., {birth_date}, {birth_place}",
       {
           {"person", "Person", FieldType::text, true},
           {"birth_date", "Birth Date", FieldType::date, false},
           {"birth_place", "Birth Place", FieldType::place, true},
           {"registration_district", "Registration District", FieldType::text, false},
           {"registration_number", "Registration Number", FieldType::number, false},
           {"parents", "Parents Named", FieldType::text, false},
           {"repository", "Repository / Archive", FieldType::text, false},
           {"page", "Page / Entry", FieldType::page, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"death-certificate", "Death Certificate", "vital-records",
       "\"{person}, death certificate, {death_date}, {death_place}; {registration_district}, entry {registration_number}. {repository}.",
       "Death cert., {death_date}, {death_place}",
       {
           {"person", "Person", FieldType::text, true},
           {"death_date", "Death Date", FieldType::date, false},
           {"death_place", "Death Place", FieldType::place, false},
           {"age", "Age at Death", FieldType::text, false},
           {"cause", "Cause of Death", FieldType::text, false},
           {"registration_district", "Registration District", FieldType::text, false},
           {"registration_number", "Registration Number", FieldType::number, false},
           {"repository", "Repository / Archive", FieldType::text, false},
           {"page", "Page / Entry", FieldType::page, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"marriage-certificate", "Marriage Certificate", "vital-records",
       "\"{person1} and {person2}, marriage certificate, {marriage_date}, {marriage_place}. {repository}.",
       "Marriage cert., {marriage_date}, {marriage_place}",
       {
           {"person1", "Person 1", FieldType::text, true},
           {"person2", "Person 2", FieldType::text, true},
           {"marriage_date", "Marriage Date", FieldType::date, false},
           {"marriage_place", "Marriage Place", FieldType::place, true},
           {"officiant", "Officiant", FieldType::text, false},
           {"registration_number", "Registration Number", FieldType::number, false},
           {"repository", "Repository / Archive", FieldType::text, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"census-record", "Census Record", "census",
       "\"{census_year} census, {census_place}, {household}; page {page}, dwelling {dwelling}, family {family_number}. {repository}.",
       "{census_year} census, {census_place}",
       {
           {"household", "Household / Family", FieldType::text, false},
           {"census_year", "Census Year", FieldType::date, true},
           {"census_place", "Census Place", FieldType::place, false},
           {"enumeration_district", "Enumeration District", FieldType::text, false},
           {"page", "Page / Sheet", FieldType::page, false},
           {"dwelling", "Dwelling Number", FieldType::number, false},
           {"family_number", "Family Number", FieldType::number, false},
           {"occupation", "Occupation Listed", FieldType::text, false},
           {"repository", "Repository", FieldType::text, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"newspaper-notice", "Newspaper Notice / Obituary", "newspapers",
       "\"{person}, {notice_type}, {newspaper_name} ({newspaper_place}), {notice_date}, p. {page}.",
       "{newspaper_name}, {notice_date}",
       {
           {"person", "Person", FieldType::text, true},
           {"notice_type", "Notice Type", FieldType::text, false},
           {"notice_date", "Publication Date", FieldType::date, false},
           {"newspaper_name", "Newspaper Name", FieldType::text, true},
           {"newspaper_place", "Newspaper Place", FieldType::place, false},
           {"page", "Page / Column", FieldType::page, false},
           {"url", "URL (if online)", FieldType::url, false},
       }},
      {"book", "Book / Monograph", "compiled",
       "{author}. \"{title}.\"{editor} {publisher}, {publisher_place}, {published_date}, vol. {volume}, p. {page}.",
       "{author}, \"{title}\"",
       {
           {"author", "Author", FieldType::text, true},
           {"title", "Title", FieldType::text, true},
           {"editor", "Editor", FieldType::text, false},
           {"publisher", "Publisher", FieldType::text, false},
           {"publisher_place", "Place of Publication", FieldType::place, false},
           {"published_date", "Year of Publication", FieldType::date, false},
           {"volume", "Volume", FieldType::volume, false},
           {"page", "Page(s) Cited", FieldType::page, false},
           {"isbn", "ISBN", FieldType::text, false},
           {"repository", "Repository", FieldType::text, false},
       }},
      {"journal-article", "Journal Article", "compiled",
       "{author}. \"{title}.\" {journal} {journal_volume} ({journal_date}): {page}.",
       "{author}, \"{title},\" {journal}",
       {
           {"author", "Author", FieldType::text, true},
           {"title", "Article Title", FieldType::text, true},
           {"journal", "Journal Name", FieldType::text, true},
           {"journal_volume", "Volume", FieldType::volume, false},
           {"journal_issue", "Issue", FieldType::number, false},
           {"journal_date", "Publication Date", FieldType::date, false},
           {"page", "Page(s)", FieldType::page, false},
           {"url", "URL / DOI", FieldType::url, false},
       }},
      {"church-record", "Church Record", "church",
       "\"{person}, {event_type}, {church_name} ({church_place}), {event_date}; {record_book}, p. {page}. {repository}.",
       "{church_name}, {event_date}",
       {
           {"person", "Person", FieldType::text, true},
           {"event_type", "Event Type (baptism, marriage, burial…)", FieldType::text, false},
           {"event_date", "Event Date", FieldType::date, false},
           {"church_name", "Church Name", FieldType::text, true},
           {"church_place", "Church Location", FieldType::place, false},
           {"denomination", "Denomination", FieldType::text, false},
           {"record_book", "Record Book / Register", FieldType::text, false},
           {"page", "Page / Entry", FieldType::page, false},
           {"repository", "Repository / Archive", FieldType::text, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"military-record", "Military Record", "military",
       "\"{person}, {record_type}, {service_branch}, {conflict}; {rank}, {unit}, {enlistment_date}–{discharge_date}. {repository}.",
       "{record_type}, {conflict}",
       {
           {"person", "Person", FieldType::text, true},
           {"conflict", "Conflict / War", FieldType::text, false},
           {"service_branch", "Service Branch", FieldType::text, false},
           {"rank", "Rank", FieldType::text, false},
           {"unit", "Unit / Regiment", FieldType::text, false},
           {"enlistment_date", "Enlistment Date", FieldType::date, false},
           {"discharge_date", "Discharge Date", FieldType::date, false},
           {"record_type", "Record Type", FieldType::text, false},
           {"repository", "Repository / Archive", FieldType::text, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"immigration-record", "Passenger List / Immigration Record", "immigration",
       "\"{person}, passenger list, {ship_name}, {departure_port} to {arrival_port}, {arrival_date}, line {manifest_line}. {repository}.",
       "Passenger list, {ship_name}, {arrival_date}",
       {
           {"person", "Person", FieldType::text, true},
           {"arrival_date", "Arrival Date", FieldType::date, false},
           {"arrival_port", "Port of Arrival", FieldType::place, false},
           {"departure_port", "Port of Departure", FieldType::place, false},
           {"ship_name", "Ship Name", FieldType::text, false},
           {"origin_country", "Country of Origin", FieldType::text, false},
           {"manifest_line", "Manifest Line Number", FieldType::number, false},
           {"repository", "Repository", FieldType::text, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"will-probate", "Will / Probate Record", "legal",
       "\"{person}, {record_type}, {record_date}, {court} ({court_place}), file {file_number}. {repository}.",
       "{record_type}, {record_date}, {court}",
       {
           {"person", "Person", FieldType::text, true},
           {"record_type", "Record Type (will, probate, administration…)", FieldType::text, false},
           {"record_date", "Record Date", FieldType::date, false},
           {"court", "Court", FieldType::text, false},
           {"court_place", "Court Location", FieldType::place, false},
           {"file_number", "File Number", FieldType::number, false},
           {"executor", "Executor / Administrator", FieldType::text, false},
           {"beneficiaries", "Beneficiaries", FieldType::text, false},
           {"repository", "Repository / Archive", FieldType::text, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"dna-test", "DNA Test Result", "genetic",
       "\"{person}, {test_type} DNA test, {test_company}, {test_date}, kit {kit_number}.",
       "DNA test, {test_company}",
       {
           {"person", "Person Tested", FieldType::text, true},
           {"test_company", "Testing Company", FieldType::text, false},
           {"test_type", "Test Type (autosomal, Y-DNA, mtDNA…)", FieldType::text, false},
           {"test_date", "Test Date", FieldType::date, false},
           {"kit_number", "Kit Number", FieldType::text, false},
           {"matches", "Key Matches", FieldType::text, false},
           {"url", "URL", FieldType::url, false},
       }},
      {"grave-marker", "Gravestone / Cemetery Record", "cemetery",
       "\"{person}, gravestone inscription, {cemetery_name}, {cemetery_place}, {section}. {repository}.",
       "Gravestone, {cemetery_name}",
       {
           {"person", "Person", FieldType::text, true},
           {"inscription", "Inscription", FieldType::text, false},
           {"cemetery_name", "Cemetery Name", FieldType::text, false},
           {"cemetery_place", "Cemetery Location", FieldType::place, true},
           {"section", "Section / Plot", FieldType::text, false},
           {"row", "Row", FieldType::number, false},
           {"stone_photo_url", "Photo URL", FieldType::url, false},
           {"repository", "Recording Source", FieldType::text, false},
       }},
      {"online-database", "Online Database / Website", "digital",
       "{database_publisher}, \"{record_title},\" {database_name} (accessed {access_date}), {url}.",
       "{database_name}, {url}",
       {
           {"database_name", "Database / Site Name", FieldType::text, true},
           {"database_publisher", "Publisher", FieldType::text, false},
           {"record_title", "Record Title", FieldType::text, false},
           {"person", "Person", FieldType::text, false},
           {"access_date", "Access Date", FieldType::date, false},
           {"url", "URL", FieldType::url, true},
           {"citation_note", "Citation Note", FieldType::text, false},
       }},
  };
  std::vector<SourceTemplate> templates;
  templates.reserve(catalog.size());
  for (const TemplateRow& row : catalog) {
    SourceTemplate& t = templates.emplace_back();
    t.id = row.id;
    t.name = row.name;
    t.category = row.category;
    t.bibliography_format = row.bibliography_format;
    t.short_format = std::string(row.short_format);
    for (const FieldRow& field : row.fields) {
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
