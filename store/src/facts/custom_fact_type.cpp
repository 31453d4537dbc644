// Custom fact types made on demand by the GEDCOM import.
#include "qvl/store/facts/custom_fact_type.hpp"

#include <cctype>

#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

// Maps a fact name to a type tag, reusing a stored type before adding one, so a repeated name in
// the same class family gets the same tag back. The lookup spans a family rather than one class:
// "person%" covers both person events and person attributes. Only when it finds nothing is a free
// tag chosen and inserted with the name.
std::optional<std::string_view> fact_class_family_pattern(std::string_view fact_class) {
  if (fact_class == "person_event" || fact_class == "person_attribute") return "person%";
  if (fact_class == "relationship_event" || fact_class == "relationship_attribute") return "relationship%";
  return std::nullopt;
}

// Keeps the first 12 ASCII letters and digits in upper case behind an underscore: "Ship's log"
// gives _SHIPSLOG, then _SHIPSLOG1 if that is taken, up to suffix 999.
std::expected<std::string, StoreError> new_custom_fact_tag(TreeDocument& doc, std::string_view name) {
  std::string base;
  for (char c : core::trim_white_space(name)) {
    auto byte = static_cast<unsigned char>(c);
    // The unsigned byte keeps isalnum defined, and the 0x80 bound drops the bytes of non-ASCII
    // letters.
    if (byte < 0x80 && std::isalnum(byte) && base.size() < 12) base.push_back(static_cast<char>(std::toupper(byte)));
  }
  // A name without ASCII letters or digits still needs a base.
  if (base.empty()) base = "FACT";
  for (int counter = 0; counter < 1000; ++counter) {
    std::string candidate = "_" + base + (counter == 0 ? std::string() : std::to_string(counter));
    QVL_TRY(taken, query_integer(doc, "SELECT EXISTS(SELECT 1 FROM fact_type WHERE tag=?1)", {candidate}));
    if (taken == 0) return candidate;
  }
  return std::unexpected(StoreError::message("Could not choose a tag for the new fact"));
}

std::expected<std::string, StoreError> find_or_add_custom_fact_type(TreeDocument& doc, std::string_view name,
                                                                    std::string_view fact_class) {
  std::string_view trimmed = core::trim_white_space(name);
  if (trimmed.empty()) return std::unexpected(StoreError::message("Enter a fact name"));
  std::optional<std::string_view> pattern = fact_class_family_pattern(fact_class);
  if (!pattern)
    return std::unexpected(StoreError::message("Unknown fact type \u201c" + std::string(fact_class) + "\u201d"));
  // Rows with the lowest custom value win, so a type added below, stored with 1, yields to one
  // stored with 0.
  QVL_TRY(found, query_optional_text(doc,
                                     "SELECT tag FROM fact_type WHERE name=?1 COLLATE NOCASE AND class LIKE ?2\n"
                                     "ORDER BY custom, id LIMIT 1",
                                     {trimmed, *pattern}));
  if (found) return *found;
  QVL_TRY(tag, new_custom_fact_tag(doc, trimmed));
  QVL_CHECK(execute_sql(doc,
                        "INSERT INTO fact_type(tag, name, class, category, sentence_format, custom)\n"
                        "VALUES(?1,?2,?3,'Custom',NULL,1)",
                        {tag, trimmed, fact_class}));
  return tag;
}

}  // namespace qvl::store
