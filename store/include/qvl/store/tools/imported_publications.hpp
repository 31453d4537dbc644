// The publication definitions (saved reports and charts) that a tree keeps
// from an imported Family Tree Maker file: each one whole, as the setting
// "ftm:raw:Publication:<n>" holding a JSON object of its columns. Nothing
// writes such rows; this only lists what a tree holds, so that the user can
// turn a publication into a local report or chart definition.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! One imported publication.
struct ImportedPublication {
  std::int64_t ordinal = 0;                //!< the number at the end of the setting's name
  std::optional<std::string> category;     //!< trimmed text, or an integer's decimal text
  std::optional<std::string> type;         //!< trimmed text, or an integer's decimal text
  std::optional<std::string> name;         //!< trimmed text
  std::uint64_t xml_length = 0;            //!< characters of the trimmed layout text
  std::vector<std::string> other_columns;  //!< other non-empty members, ascending

  bool operator==(const ImportedPublication&) const = default;
};

//! Every publication row of the tree that can be read, ascending by ordinal
//! (rows of equal ordinal in the order read). Fails with the database's
//! error text, also for a NULL value; unreadable rows are left out.
[[nodiscard]] std::expected<std::vector<ImportedPublication>, std::string> list_imported_publications(
    TreeDocument& doc);

//! The publication of one setting row, or nothing when the name does not
//! end in ":" and a signed 64-bit decimal number, or the value is not a JSON
//! object.
std::optional<ImportedPublication> parse_publication_setting(std::string_view name, std::string_view value);

//! The first member (keys ascending) whose key equals `name` without regard
//! to ASCII case, when it is a string not blank after trimming: that
//! trimmed string; nothing otherwise.
std::optional<std::string> publication_text_member(const nlohmann::json& object, std::string_view name);

//! Whether a member is one of the publication's other columns: not id, xml,
//! name, type or category (any ASCII case), and not null or a blank string.
bool is_other_publication_column(std::string_view key, const nlohmann::json& value);

//! Writes {"ordinal","category","type","name","xml_length","other_columns"}.
void write_json(json::Writer& writer, const ImportedPublication& publication);

}  // namespace qvl::store::tools
