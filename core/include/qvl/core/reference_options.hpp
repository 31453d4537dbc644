// The options of automatic reference numbers: per kind of record (persons,
// relationships) whether numbering is on and how a number is shown, alone
// or with a prefix or suffix. Only the form lives here; the numbers
// themselves are stored per record in the tree, so changing the form never
// renumbers anything.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::core {

//! How a number is shown; travels as "number", "prefix" or "suffix".
enum class RefFormat : std::uint8_t { Number, Prefix, Suffix };

//! The numbering of one kind of record.
struct RefScheme {
  bool enabled = false;                  //!< numbers are given and shown
  RefFormat format = RefFormat::Number;  //!< where the affix goes
  std::string affix;                     //!< the prefix or suffix, used as stored

  bool operator==(const RefScheme&) const = default;
};

//! The numbering of persons and of relationships; the default shows none.
struct ReferenceOptions {
  RefScheme individual;    //!< persons: the Person ID
  RefScheme relationship;  //!< relationships: the Relationship ID

  bool operator==(const ReferenceOptions&) const = default;
};

//! The wire name of a format.
std::string_view ref_format_name(RefFormat format);

//! The shown text of `number` under `scheme`: its decimal digits (a minus
//! sign first when negative), the affix directly before them for prefix,
//! directly after for suffix. Never fails.
std::string reference_number_text(const RefScheme& scheme, std::int64_t number);

//! The compact JSON of the options, members in declaration order. Never
//! fails.
std::string serialize_reference_options(const ReferenceOptions& options);

//! Reads options from JSON text: one object, members in any order, unknown
//! members skipped, missing ones at their defaults; a format may also be an
//! object whose only member is its name with null. Fails with the reader's
//! text on anything else (a member given twice, a wrong type, another
//! format name, trailing text).
[[nodiscard]] std::expected<ReferenceOptions, std::string> parse_reference_options_json(std::string_view text);

//! Writes {"enabled","format","affix"}.
void write_json(json::Writer& writer, const RefScheme& scheme);

//! Writes {"individual","relationship"}.
void write_json(json::Writer& writer, const ReferenceOptions& options);

}  // namespace qvl::core
