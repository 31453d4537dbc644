// The fact-type tools: the list of every fact type with the number of facts
// that use it, adding custom types, editing names, classes and sentence
// templates under the rules that keep existing facts meaningful, and
// deleting custom types no fact uses. Each change is one workspace history
// step holding the type's row before and after.
//
// The import's lookup by name and the choice of a free custom tag live with
// the store's custom fact types (custom_fact_type.hpp).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! One fact type with its use count, as the fact-type manager lists it.
struct FactTypeUsage {
  std::int64_t id = 0;                         //!< fact_type row id
  std::string tag;                             //!< tag, never changed once set
  std::string name;                            //!< display name
  std::string fact_class;                      //!< `class`
  std::optional<std::string> category;         //!< category; "Custom" for types added here
  std::optional<std::string> sentence_format;  //!< sentence template
  bool custom = false;                         //!< added by a user or an import
  std::int64_t usage = 0;                      //!< facts whose tag is this type's

  bool operator==(const FactTypeUsage&) const = default;
};

//! What the user entered for a fact type.
struct FactTypeInput {
  std::string name;                            //!< display name, trimmed before use
  std::string fact_class;                      //!< `class`: one of the four accepted classes
  std::optional<std::string> sentence_format;  //!< sentence template; blank means none
};

//! Every fact type except NAME and SEX with its use count, ordered by name
//! (ASCII case ignored); the SQLite error otherwise.
[[nodiscard]] std::expected<std::vector<FactTypeUsage>, StoreError> fact_type_usage_rows(TreeDocument& doc);

//! Adds a custom type (no tag) or edits the type with this tag; gives the
//! type's tag. Fails with "Enter a fact name", "Unknown fact type “{class}”",
//! "A fact named “{name}” already exists", "That fact type no longer
//! exists", "Built-in facts keep their name and type; only the sentence can
//! change", "{name} is used by {count} fact(s); it cannot change between
//! individual and shared facts", or an SQLite error (nothing changed then).
[[nodiscard]] std::expected<std::string, StoreError> save_fact_type_row(TreeDocument& doc,
                                                                        const std::optional<std::string>& tag,
                                                                        const FactTypeInput& input);

//! Deletes the custom type with this tag. Fails with "That fact type no
//! longer exists", "{name} is a built-in fact and cannot be deleted", "{name}
//! is used by {count} fact(s). Delete or change those facts first.", or an
//! SQLite error.
[[nodiscard]] std::expected<void, StoreError> delete_fact_type_row(TreeDocument& doc, std::string_view tag);

//! Inserts a custom type with a new tag, category "Custom", as one step
//! labelled `label`; gives the tag. The name and template must already be
//! trimmed and checked. SQLite errors roll the edit back.
[[nodiscard]] std::expected<std::string, StoreError> insert_fact_type_edit(
    TreeDocument& doc, std::string_view label, std::string_view name, std::string_view fact_class,
    const std::optional<std::string>& sentence_format);

//! Writes name, class and template of the type `id` (tag and category
//! stay) as one step labelled `label`; no step when nothing changed. SQLite
//! errors roll the edit back.
[[nodiscard]] std::expected<void, StoreError> update_fact_type_edit(TreeDocument& doc, std::string_view label,
                                                                    std::int64_t id, std::string_view name,
                                                                    std::string_view fact_class,
                                                                    const std::optional<std::string>& sentence_format);

//! Deletes the type `id` as one step labelled `label`. SQLite errors roll
//! the edit back.
[[nodiscard]] std::expected<void, StoreError> delete_fact_type_edit(TreeDocument& doc, std::string_view label,
                                                                    std::int64_t id);

//! Writes the eight members in declaration order ("class" for fact_class);
//! absent texts as null.
void write_json(json::Writer& writer, const FactTypeUsage& usage);

}  // namespace qvl::store::tools
