// Colour codes: the colours a person, a person's ancestors (in one colour
// or four, by grandparent line) or descendants are painted with. All codes
// of a tree are one JSON list in the setting "color_coding"; every change is
// one undoable step. color_marks.hpp turns the codes into marks.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::store {

class TreeDocument;

//! Whom a code colours; travels as "person", "ancestors", "fourColor",
//! "descendants".
enum class Scheme : std::uint8_t { Person, Ancestors, FourColor, Descendants };

//! One saved colour code.
struct ColorCode {
  std::int64_t person_id = 0;        //!< the coded person
  Scheme scheme = Scheme::Person;    //!< whom it colours
  std::vector<std::string> colors;   //!< colour keys in the order given
  bool include_descendants = false;  //!< ancestors' descendants too (ancestor schemes only)

  bool operator==(const ColorCode&) const = default;
};

//! "Red", "Orange", …, "Violet" for "purple"; "Unknown" for any other text.
std::string_view color_display_name(std::string_view key);

//! The display names of the keys joined with ", ".
std::string color_names_label(const std::vector<std::string>& keys);

//! The wire name of a scheme.
std::string_view scheme_name(Scheme scheme);

//! The compact stored form of a list of codes. Never fails.
std::string color_codes_to_json(const std::vector<ColorCode>& codes);

//! The tree's colour codes in saving order; empty without the row. Fails
//! with "Color coding is unreadable: " and the reader's message, or an
//! SQLite error (a NULL value included).
[[nodiscard]] std::expected<std::vector<ColorCode>, StoreError> read_color_codes(TreeDocument& doc);

//! Validates and saves one person's code for one scheme (an empty colour
//! list clears it); a changed code moves to the end. Answers the list after
//! the change. Fails with the validation messages, "person not found" or an
//! SQLite error, leaving the tree unchanged.
[[nodiscard]] std::expected<std::vector<ColorCode>, StoreError> save_color_code(TreeDocument& doc,
                                                                                std::int64_t person_id, Scheme scheme,
                                                                                std::vector<std::string> colors,
                                                                                bool include_descendants);

//! Removes every code as one step "Clear All Colors"; nothing without codes.
[[nodiscard]] std::expected<void, StoreError> clear_color_codes(TreeDocument& doc);

//! Stores the list as one step labelled `label` (the empty list deletes the
//! row); no step when nothing changed.
[[nodiscard]] std::expected<void, StoreError> write_color_codes(TreeDocument& doc, std::string_view label,
                                                                const std::vector<ColorCode>& codes);

}  // namespace qvl::store
