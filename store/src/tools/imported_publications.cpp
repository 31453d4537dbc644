// Reading the imported publication rows. Names and texts are looked up
// without regard to ASCII case, numbers under their exact key only, as the
// importer stored them.
#include "qvl/store/tools/imported_publications.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "qvl/core/unicode.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store::tools {

namespace {

// Turns stored settings into a list of publications and writes each one as JSON.
// list_imported_publications reads the name and value pairs, hands each to
// parse_publication_setting, drops those that give nothing and sorts the rest by ordinal. The
// ordinal comes from the setting's name, all other fields from the JSON object in its value. A
// failing query is an error, while a malformed row is merely skipped.
struct SettingRow {
  std::string name;
  std::string value;
};

// A decimal integer with an optional sign and nothing else. from_chars
// takes a leading "-" but not a "+".
std::optional<std::int64_t> parse_ordinal(std::string_view text) {
  const bool plus = text.starts_with('+');
  std::string_view digits = plus ? text.substr(1) : text;
  // A second sign is refused here, since from_chars would accept the minus left over from "+-5".
  // So "+5" gives 5 and "-5" gives -5, but "++5", "+-5" and "+" give nothing.
  if (digits.empty() || digits.front() == '+' || (plus && digits.front() == '-')) return std::nullopt;
  std::int64_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, value);
  // Both checks are needed: "12a" parses as 12 without an error but stops before the end, while a
  // number beyond 64 bits fills the text and reports an error.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Text of a member, else the decimal text of an integer under the exact key.
std::optional<std::string> text_or_integer(const nlohmann::json& object, const char* key) {
  if (auto text = publication_text_member(object, key)) return text;
  auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  // The unsigned test comes first because is_number_integer is also true for unsigned values.
  // Anything above 9223372036854775807 gives nothing, and so does a fraction such as 2.5, which
  // passes neither test.
  if (found->is_number_unsigned()) {
    const auto number = found->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::to_string(number);
  }
  if (found->is_number_integer()) return std::to_string(found->get<std::int64_t>());
  return std::nullopt;
}

}  // namespace

// The first member whose name matches decides the result. If it is not a string, or is blank after
// trimming, the answer is nothing, even if another spelling of the same name follows.
std::optional<std::string> publication_text_member(const nlohmann::json& object, std::string_view name) {
  for (const auto& [key, value] : object.items()) {
    if (!core::ascii_iequals(key, name)) continue;
    if (!value.is_string()) return std::nullopt;
    std::string_view trimmed = core::trim_white_space(value.get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  }
  return std::nullopt;
}

// Tells whether a member outside the five known columns carries data. Null and blank strings count
// as no data, but 0, false and an empty array or object do count.
bool is_other_publication_column(std::string_view key, const nlohmann::json& value) {
  for (std::string_view known : {"id", "xml", "name", "type", "category"})
    if (core::ascii_iequals(key, known)) return false;
  if (value.is_null()) return false;
  if (value.is_string()) return !core::trim_white_space(value.get_ref<const std::string&>()).empty();
  return true;
}

std::optional<ImportedPublication> parse_publication_setting(std::string_view name, std::string_view value) {
  // The last colon is the one that matters, as the prefix has colons of its own:
  // "ftm:raw:Publication:12" leaves "12" to parse.
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto ordinal = parse_ordinal(name.substr(colon + 1));
  if (!ordinal) return std::nullopt;
  // With exceptions switched off, bad JSON comes back as a discarded value, which the object test
  // below turns away together with arrays and plain values.
  const nlohmann::json object = nlohmann::json::parse(value, nullptr, false);
  if (!object.is_object()) return std::nullopt;

  ImportedPublication publication;
  publication.ordinal = *ordinal;
  // The length is taken from the trimmed text, so white space around the XML is not counted.
  if (auto xml = publication_text_member(object, "Xml")) publication.xml_length = core::scalar_length(*xml);
  for (const auto& [key, member] : object.items())
    if (is_other_publication_column(key, member)) publication.other_columns.push_back(key);
  std::sort(publication.other_columns.begin(), publication.other_columns.end());
  // Category and type may be stored as text or as a number, and both end up as text: 3 and "3"
  // each give "3".
  publication.category = text_or_integer(object, "Category");
  publication.type = text_or_integer(object, "Type");
  publication.name = publication_text_member(object, "Name");
  return publication;
}

std::expected<std::vector<ImportedPublication>, std::string> list_imported_publications(TreeDocument& doc) {
  auto rows = collect_rows<SettingRow>(
      doc, "SELECT name, value FROM setting WHERE name LIKE 'ftm:raw:Publication:%'", {},
      [](const Row& row) -> std::expected<SettingRow, StoreError> {
        auto name = row.get_text(0);
        if (!name) return std::unexpected(name.error());
        auto value = row.get_text(1);
        if (!value) return std::unexpected(value.error());
        return SettingRow{std::move(*name), std::move(*value)};
      },
      StatementSource::Plain);
  if (!rows) return std::unexpected(rows.error().text());
  std::vector<ImportedPublication> publications;
  for (const SettingRow& row : *rows)
    if (auto publication = parse_publication_setting(row.name, row.value))
      publications.push_back(std::move(*publication));
  // Ordinals are compared as numbers, so 2 comes before 10, which a sort on the setting name would
  // reverse. The stable sort leaves rows with equal ordinals in the order the query returned them.
  std::stable_sort(publications.begin(), publications.end(),
                   [](const ImportedPublication& a, const ImportedPublication& b) { return a.ordinal < b.ordinal; });
  return publications;
}

void write_json(json::Writer& writer, const ImportedPublication& publication) {
  writer.begin_object();
  writer.member("ordinal", publication.ordinal);
  writer.member("category", publication.category);
  writer.member("type", publication.type);
  writer.member("name", publication.name);
  writer.member("xml_length", publication.xml_length);
  writer.member("other_columns", publication.other_columns);
  writer.end_object();
}

}  // namespace qvl::store::tools
